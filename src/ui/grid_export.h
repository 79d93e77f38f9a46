#pragma once
// Export of a grid's rows to a spreadsheet file (.xlsx).
#include <QString>
#include <functional>

namespace lc {

class DbGrid;

// The export button's action: asks for a file name in the save dialog (which
// proposes the window's title as the name) and writes the grid into it, then says "导出EXCEL结束!" under "DBGrid2Excel".
// Nothing happens when the grid's dataset is not open, or when the dialog is
// cancelled or gives an empty name. A file that cannot be written gives a
// message and leaves no file behind (an existing file stays as it was).
// Many rows show a progress dialog.
void DBGrid2Excel(DbGrid* grid);

// Writes the workbook without any dialog:
//  - one sheet; row 1 holds each grid column's field name on a grey pattern,
//    height 20; then one row per dataset row (at least one, empty for an
//    empty dataset), height 16, with each column's field text;
//  - column widths are the grid's pixel widths / 7; every cell uses the
//    grid's font name and size;
//  - text fields are written as text ("000123" keeps its zeros), numbers as
//    numbers, empty numbers as empty cells.
// Rows are read through the grid's dataset (its current query, filter and
// order) without moving its cursor; a pending edit is posted first. The file
// is written under a temporary name beside the target and renamed at the end;
// it gets the permissions of any new file (the user's umask applies).
// `progress(done, total)` is called now and then. Throws lc::DataError with a
// Chinese message when the file cannot be written.
void writeGridXlsx(DbGrid* grid, const QString& fileName,
                   const std::function<void(int done, int total)>& progress = {});

} // namespace lc
