#pragma once
// Lays out a report: reads the rows of the datasets a layout names (through
// the read side of each dataset, never moving its cursor), computes the
// totals first and places the bands page by page.
//
// Pagination: every page starts with the page header; the first page then
// has the title; every page then has the column header. Detail rows follow
// while a whole row fits above the page footer; the summary follows the last
// row (on a new page when it does not fit). The page footer sits at the
// bottom of the content area of every page, and background items at their
// fixed place on every page. A band is never split.
//
// Values: a field in the detail band of the main dataset prints the row being
// printed; a field of the main dataset in another band prints the nearest row
// (title and headers: the first row of the page; summary and footer: the last
// row printed; nothing when the dataset is empty); a field of any other
// dataset prints that dataset's current row, or with "key"/"masterKey" the
// row that matches the main row. Totals run over every row of their dataset,
// whichever items are switched off; a switched-off item keeps its ruled frame.
//
// Last, every text is fitted to its box (text_fit.h), so the model holds the
// size, the lines and any shortening the text prints with.
#include "reports/page_model.h"
#include "reports/report_layout.h"
#include <QDateTime>
#include <functional>

namespace lc {

class Dataset;

// Gives the dataset a layout names ("frmOutStock.Q_GoodsInfo"), or nullptr.
using DatasetResolver = std::function<Dataset*(const QString& fullName)>;

// Throws ReportError when a dataset is not offered or an open dataset lacks
// a field; the DataError of rows that cannot be read is passed on as it is.
// A dataset that is closed prints as empty.
PageModel layoutReport(const ReportLayout& layout, const DatasetResolver& resolve,
                       const QDateTime& printTime, const QPageLayout& page);

// The same on the layout's own page.
inline PageModel layoutReport(const ReportLayout& layout, const DatasetResolver& resolve,
                              const QDateTime& printTime)
{
    return layoutReport(layout, resolve, printTime, layout.pageLayout());
}

// A float in the general form with up to 15 significant digits (as fields show it).
QString formatReportNumber(double v);

} // namespace lc
