#pragma once
// Paints a page model with QPainter: on screen (preview), on a printer, into
// a PDF file and into pictures. Coordinates are paper millimetres; the
// painter's device resolution decides the scale, so the same code serves
// every device.
#include "reports/page_model.h"
#include <QFont>
#include <QImage>

class QPainter;
class QPrinter;

namespace lc {

// Texts are laid out on a fine grid of this many dots per inch, whatever
// the device: the font size is a whole number of grid dots, so a text is as
// wide on the page model, on screen, on paper and in a PDF.
constexpr double kReportFontDpi = 1200;

// The font an item prints with: the layout's family, then the installed
// Chinese families as fall-backs; sized in dots of the grid.
QFont reportFont(const ReportFont& f);

// Paints one page (0-based) with the painter's origin at the paper's
// top-left corner; `dotsPerMm` is the device's resolution.
void paintReportPage(QPainter& painter, const PageModel& model, int page, double dotsPerMm);

// The page as a picture at `dpi` dots per inch, on white.
QImage renderReportPage(const PageModel& model, int page, double dpi = 150);

// Writes every page to a PDF file on the model's paper. False with the
// reason in `error` when the file cannot be written.
bool writeReportPdf(const PageModel& model, const QString& path, QString* error = nullptr);

// Prints the pages the printer's range selects (all when none), each drawn
// from the paper's corner as on every other device, so paper shows what the
// export and the preview show. Printed to a PDF file, its text reads back
// as printed, as an export's does.
bool printReport(const PageModel& model, QPrinter* printer, QString* error = nullptr);

// Saves each page as <dir>/<layout>_p<N>.png (N from 1); returns the paths.
QStringList saveReportPages(const PageModel& model, const QString& dir, double dpi = 150);

} // namespace lc
