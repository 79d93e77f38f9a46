#pragma once
// The laid-out report: pages of positioned items with their final texts, in
// millimetres on the paper. Drawing (preview, printer, PDF, picture) only
// paints this model, so everything a report prints can be checked here.
#include "reports/report_layout.h"
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace lc {

// Text keeps this distance from the sides of a ruled cell.
constexpr double kReportCellPadding = 0.8; // mm

struct PageItem {
    ReportItemType type = ReportItemType::Label;
    ReportBandType band = ReportBandType::Detail;
    QString id;
    QRectF rect;            // mm on the paper; a line runs from topLeft to bottomRight
    QString text;           // final text (empty for lines and rectangles); shortened ends in "…"
    QStringList lines;      // the lines it prints on, when its text is broken to fit; else empty
    ReportFont font;        // as printed (its size may be smaller than the layout's)
    double layoutSize = 0;  // the font size the layout gives the item
    bool figure = false;    // a figure prints whole: it is never shortened
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QString frame;          // sides ruled: "l", "t", "r", "b"
    double lineWidth = 0.2; // mm
    int row = -1;           // row of the main dataset a detail item was printed for

    bool isText() const { return type != ReportItemType::Line && type != ReportItemType::Rect; }
    // The text as printed: its lines one under the other.
    QString printed() const { return lines.isEmpty() ? text : lines.join(QLatin1Char('\n')); }
    // The box the text is printed in: the rectangle less the padding of a ruled cell.
    QRectF textRect() const
    {
        const double pad = frame.isEmpty() ? 0 : kReportCellPadding;
        return rect.adjusted(pad, 0, -pad, 0);
    }
};

struct ReportPage {
    int number = 0;         // 1-based
    QList<PageItem> items;

    // Texts of the text items, in placing order; of one band when given.
    QStringList texts() const;
    QStringList texts(ReportBandType band) const;
    bool hasText(const QString& text) const { return texts().contains(text); }
    // Items with that id (a detail field appears once per printed row).
    QList<PageItem> itemsById(const QString& id) const;
    QList<PageItem> itemsOfBand(ReportBandType band) const;
    // Rows of the main dataset printed on this page, in order.
    QList<int> rows() const;
};

struct PageModel {
    QString layoutName;
    QString caption;
    QPageLayout pageLayout; // paper size, orientation and margins
    QList<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    QSizeF paperSize() const; // mm, oriented
    // All pages' texts, one string per page joined by "\n" (a readable dump).
    QString dump() const;
};

} // namespace lc
