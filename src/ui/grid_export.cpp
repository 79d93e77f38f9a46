/*
 * Exports the rows of a DbGrid's dataset to an .xlsx spreadsheet with libxlsxwriter. writeGridXlsx
 * posts any pending edit, fetches every row, and writes a title row plus one row per record into a
 * temporary file beside the target. It then closes the workbook and renames the file over the
 * target, throwing DataError on any failure while the guards clean up. DBGrid2Excel asks for the
 * name, shows a modal progress bar for large exports and reports the outcome through Dialogs.
 */
#include "ui/grid_export.h"
#include "data/errors.h"
#include "ui/db_grid.h"
#include "ui/dialogs.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <filesystem>
#include <memory>
#include <system_error>
#include <xlsxwriter.h>

namespace lc {

namespace {

constexpr int kProgressFromRows = 5000;   // smaller exports show no progress
constexpr int kProgressStep = 2000;       // rows between progress updates
constexpr int kMaxCellChars = 32767;      // the most a spreadsheet cell holds

// Builds the text of every write failure, with the path in the platform's separators.
QString cannotWrite(const QString& fileName, const QString& why)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(fileName), why);
}

// Removes the temporary file unless the export got to the rename.
struct TempFileGuard {
    QString path;
    bool keep = false;
    ~TempFileGuard()
    {
        if (!keep && !path.isEmpty())
            QFile::remove(path);
    }
};

struct WorkbookGuard {
    lxw_workbook* wb = nullptr;
    ~WorkbookGuard()
    {
        if (wb)
            workbook_close(wb);   // frees it; the half-written file is removed by TempFileGuard
    }
};

// Turns any libxlsxwriter error code into a DataError that carries the library's own error string.
void check(lxw_error err, const QString& fileName)
{
    if (err != LXW_NO_ERROR)
        throw DataError(cannotWrite(fileName, QString::fromUtf8(lxw_strerror(err))));
}

} // namespace

void writeGridXlsx(DbGrid* grid, const QString& fileName,
                   const std::function<void(int done, int total)>& progress)
{
    if (!grid)
        return;
    Dataset* ds = grid->dataset();
    if (!ds || !ds->isActive())
        return;

    // The rows are read as stored: a pending edit is posted first (a failure
    // stops the export with the data layer's error).
    ds->checkBrowseMode();
    ds->fetchAll();
    const int count = ds->rowCount();
    // At least one data row is written, so an empty dataset still gives a title row and one blank
    // row; the extra 1 counts the title row against the row limit.
    const int dataRows = qMax(count, 1);
    if (dataRows + 1 > LXW_ROW_MAX)
        throw DataError(cannotWrite(fileName, QStringLiteral("行数超过了电子表格的上限（%1 行）。").arg(LXW_ROW_MAX)));

    const QFileInfo target(fileName);
    const QDir dir = target.absoluteDir();
    if (!dir.exists())
        throw DataError(cannotWrite(fileName, QStringLiteral("文件夹不存在。")));

    // Written under a new temporary name beside the target, renamed at the
    // end. It is made as any new file is (read and write for all, less what
    // the user's umask takes away), so that the spreadsheet gets the user's
    // usual permissions, as a PDF does.
    TempFileGuard temp;
    // A name that already exists (the NewOnly open fails but the file is there) is retried with a
    // new random number; any other open failure, or a clash at attempt 100, ends the export.
    for (int attempt = 0; temp.path.isEmpty(); ++attempt) {
        const QString name = QStringLiteral(".%1.%2.tmp")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        QFile reserve(dir.filePath(name));
        constexpr QFile::Permissions anyNewFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
            | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        if (reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly, anyNewFile))
            temp.path = reserve.fileName();
        else if (!reserve.exists() || attempt >= 100)
            throw DataError(cannotWrite(fileName, QStringLiteral("没有写入权限或磁盘已满。")));
    }

    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;   // rows go to disk as they are written
    // Zip64 is asked for only above 500000 data rows; smaller workbooks keep the plain zip format.
    options.use_zip64 = dataRows > 500000 ? LXW_TRUE : LXW_FALSE;
    const QByteArray path = QFile::encodeName(temp.path);
    WorkbookGuard book;
    book.wb = workbook_new_opt(path.constData(), &options);
    if (!book.wb)
        throw DataError(cannotWrite(fileName, QStringLiteral("无法创建文件。")));
    lxw_worksheet* ws = workbook_add_worksheet(book.wb, nullptr);

    const QFont font = grid->font();
    const QByteArray fontName = font.family().toUtf8();
    double fontSize = font.pointSizeF();
    // pointSizeF() is not positive for a font sized in pixels, so 12 px becomes 12 × 0.75 = 9 pt;
    // with neither size set, 9 pt is used.
    if (fontSize <= 0)
        fontSize = font.pixelSize() > 0 ? font.pixelSize() * 0.75 : 9;

    lxw_format* cellFormat = workbook_add_format(book.wb);
    format_set_font_name(cellFormat, fontName.constData());
    format_set_font_size(cellFormat, fontSize);
    lxw_format* titleFormat = workbook_add_format(book.wb);
    format_set_font_name(titleFormat, fontName.constData());
    format_set_font_size(titleFormat, fontSize);
    format_set_pattern(titleFormat, LXW_PATTERN_SOLID);
    format_set_bg_color(titleFormat, 0xC0C0C0);   // the grey of colour index 15

    const int columns = grid->columnCount();
    struct Col {
        int fieldIndex = -1;
        bool numeric = false;
    };
    // For each grid column, this holds the dataset field index (-1 when the column has no field,
    // which gets blank cells) and whether the value is written as a number.
    std::vector<Col> cols(size_t(qMax(columns, 0)));
    for (int i = 0; i < columns; ++i) {
        Field* f = grid->columnField(i);
        cols[size_t(i)] = {f ? f->index() : -1, f && f->isNumeric()};
        // Pixel widths become spreadsheet character widths at seven pixels each, so a 140-pixel
        // column gets 20.
        check(worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), grid->columnWidthPx(i) / 7,
                                   cellFormat),
              fileName);
    }

    // Title row: the field names.
    check(worksheet_set_row(ws, 0, 20, nullptr), fileName);
    for (int i = 0; i < columns; ++i) {
        Field* f = grid->columnField(i);
        const QByteArray name = (f ? f->fieldName() : grid->column(i).fieldName).toUtf8();
        check(worksheet_write_string(ws, 0, lxw_col_t(i), name.constData(), titleFormat), fileName);
    }

    // Data rows: at least one, empty when the dataset is.
    for (int r = 0; r < dataRows; ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        check(worksheet_set_row(ws, row, 16, nullptr), fileName);
        // The dataset is checked again on every row; if it closed or shrank during the export, the
        // remaining rows are written blank.
        const bool hasRow = r < count && ds->isActive() && r < ds->rowCount();
        for (int i = 0; i < columns; ++i) {
            const Col& c = cols[size_t(i)];
            const lxw_col_t col = lxw_col_t(i);
            if (!hasRow || c.fieldIndex < 0) {
                check(worksheet_write_blank(ws, row, col, cellFormat), fileName);
                continue;
            }
            if (c.numeric) {
                const QVariant v = ds->valueAt(r, c.fieldIndex);
                bool ok = false;
                const double d = v.toDouble(&ok);
                // A null or non-numeric value in a numeric field becomes a blank cell rather than
                // 0.
                if (v.isNull() || !ok)
                    check(worksheet_write_blank(ws, row, col, cellFormat), fileName);
                else
                    check(worksheet_write_number(ws, row, col, d, cellFormat), fileName);
                continue;
            }
            QString text = ds->textAt(r, c.fieldIndex);
            if (text.isEmpty()) {
                check(worksheet_write_blank(ws, row, col, cellFormat), fileName);
                continue;
            }
            // Longer texts are cut to the 32767-character cell limit instead of failing the write.
            if (text.size() > kMaxCellChars)
                text.truncate(kMaxCellChars);
            const QByteArray utf8 = text.toUtf8();
            check(worksheet_write_string(ws, row, col, utf8.constData(), cellFormat), fileName);
        }
        // Progress is reported after every 2000 rows, for example at 2000, 4000 and 6000 of 7000;
        // the final report comes after the rename.
        if (progress && (r + 1) % kProgressStep == 0)
            progress(r + 1, dataRows);
    }

    // The workbook is closed before the rename. Its pointer is cleared before check() can throw,
    // so WorkbookGuard does not close it a second time.
    const lxw_error closed = workbook_close(book.wb);
    book.wb = nullptr;
    check(closed, fileName);

    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp.path.toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), ec);
    if (ec) {
        QString why;
        if (ec == std::errc::is_a_directory || ec == std::errc::directory_not_empty)
            why = QStringLiteral("同名的文件夹已存在。");
        else if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
            why = QStringLiteral("没有写入权限，或文件正被别的程序使用。");
        else
            why = QString::fromLocal8Bit(ec.message().c_str());
        throw DataError(cannotWrite(fileName, why));
    }
    // Only now may the temporary file stay; on any earlier throw TempFileGuard removes it and the
    // target is not replaced.
    temp.keep = true;
    if (progress)
        progress(dataRows, dataRows);
}

void DBGrid2Excel(DbGrid* grid)
{
    if (!grid || !grid->dataset() || !grid->dataset()->isActive())
        return;
    // The window's title is the proposed name, as a report's caption is for
    // its PDF.
    const QString title = grid->window()->windowTitle().trimmed();
    // The window's trimmed title plus .xlsx is proposed; an untitled window proposes no name.
    QString fileName = Dialogs::instance().saveFileName(QStringLiteral("另存为"), QStringLiteral("Excel 文件 (*.xlsx)"),
                                                        title.isEmpty() ? QString() : title + QStringLiteral(".xlsx"));
    if (fileName.trimmed().isEmpty())
        return;
    // The extension is added only when the name has none, so a name given another extension keeps
    // it.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xlsx");

    std::unique_ptr<QProgressDialog> bar;
    auto progress = [&](int done, int total) {
        // Exports under 5000 rows never create the bar. It is made on the first report, sized to
        // the total, has no cancel button, and appears only if the export seems to take over 300
        // ms.
        if (total < kProgressFromRows)
            return;
        if (!bar) {
            bar = std::make_unique<QProgressDialog>(QStringLiteral("正在导出到 EXCEL……"), QString(), 0,
                                                    total, grid->window());
            bar->setWindowTitle(QStringLiteral("DBGrid2Excel"));
            bar->setCancelButton(nullptr);
            bar->setWindowModality(Qt::ApplicationModal);
            bar->setMinimumDuration(300);
        }
        bar->setValue(done);   // a modal bar repaints here; called every few thousand rows
    };
    try {
        writeGridXlsx(grid, fileName, progress);
    } catch (const DataError& e) {
        // The bar is closed before the message so the modal progress window is not left under the
        // box.
        bar.reset();
        Dialogs::instance().message(e.message(), QStringLiteral("DBGrid2Excel"), MessageIcon::Error, e.details());
        return;
    }
    bar.reset();
    Dialogs::instance().message(QStringLiteral("导出EXCEL结束!"), QStringLiteral("DBGrid2Excel"),
                                MessageIcon::Information);
}

} // namespace lc
