#pragma once
// A report layout as data: page, bands with fixed heights, the items in them
// and the items printed at a fixed place on every page. Layouts are JSON files
// in the resources (":/reports/layouts/<name>.json"); the format is described
// at ReportLayout::fromJson.
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace lc {

// A layout that cannot be read, or a layout whose datasets or fields are not
// offered by the window that opened it. The message is meant for the user.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct ReportFont {
    QString family;        // "" = the default Chinese families
    double size = 10;      // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ReportItemType {
    Label,          // static text
    Field,          // display text of one field of a dataset
    RowCounter,     // 1, 2, 3 ... per printed detail row
    Sum,            // total of one field over all rows of its dataset
    PrintDate,      // date / time the report was made (format)
    PrintTime,
    PrintDateTime,
    PageNumber,     // format with %1 = page number, %2 = page count
    Line,           // from (x, y) to (x + w, y + h)
    Rect,
    Memo,           // several lines, word-wrapped in its box
};

enum class ReportBandType { Title, PageHeader, ColumnHeader, Detail, Summary, PageFooter, Background };

QString bandTypeName(ReportBandType type);
QString itemTypeName(ReportItemType type);

struct ReportItem {
    ReportItemType type = ReportItemType::Label;
    QString id;             // the opener addresses items by id; fields default to their field name
    QRectF rect;            // mm, relative to the band (background items: to the paper)
    QString text;           // label text
    QStringList lines;      // memo lines
    QString dataset;        // full name "frmXxx.Q_Xxx" (field, sum, lookup)
    QString field;
    // Field from another dataset matched by key: the row of `dataset` whose
    // `keyField` shows the same text as the master row's `masterKeyField`.
    QString keyField;
    QString masterKeyField;
    QString format;         // date/time pattern; page number pattern
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    // A figure prints whole (its font shrinks instead). Numbers, dates,
    // totals, counters and page numbers are figures anyway; the layout marks
    // the fields whose text is a figure, as document numbers.
    bool figure = false;
    QString frame;          // sides to rule: any of "l", "t", "r", "b"
    double lineWidth = 0.2; // mm: lines, rectangles and frames
    bool enabled = true;    // a field switched off keeps its ruled frame
};

struct ReportBand {
    ReportBandType type = ReportBandType::Detail;
    double height = 0;      // mm
    QList<ReportItem> items;
};

struct DatasetFieldRef {
    QString dataset;        // full name as in the layout
    QString field;
    bool operator==(const DatasetFieldRef& o) const { return dataset == o.dataset && field == o.field; }
};

class ReportLayout {
public:
    // Reads a layout from JSON; throws ReportError naming the layout and the
    // offending entry.
    //
    // {
    //   "name": "TfrmRGoodsprint", "caption": "产品打印",
    //   "page": { "size": "A4" | "Quarto" | "Env9", "orientation": "portrait" | "landscape",
    //             "margins": [top, bottom, left, right] },            (mm)
    //   "font": { "family": "...", "size": 10, "bold": false },       (default for every item)
    //   "dataset": "frmGoods.Q_List",      the main dataset: the detail band runs over its rows,
    //                                      and items without "dataset" read it
    //   "bands": { "title" | "pageHeader" | "columnHeader" | "detail" | "summary" | "pageFooter":
    //              { "height": mm, "items": [ item, ... ] } },
    //   "columns": { "left": mm, "boxed": true, "headerFont": {...}, "sumTop": mm, "sumHeight": mm,
    //                "list": [ { "title": "...", "width": mm, "field": "...", "counter": true,
    //                            "sum": true, "align": "right", ... }, ... ] },
    //   "background": [ item, ... ]         printed at a fixed place (paper coordinates) on every page
    // }
    // item: { "type": "label" | "field" | "rowCounter" | "sum" | "printDate" | "printTime" |
    //                 "printDateTime" | "pageNumber" | "line" | "rect" | "memo",
    //         "id", "x", "y", "w", "h" (mm), "text", "lines", "dataset", "field",
    //         "key" + "masterKey" (lookup), "format", "font", "align": "left" | "center" | "right",
    //         "wrap", "figure", "frame": true | "ltrb", "lineWidth", "enabled" }
    // A column makes a header label in the column header band, a field (or row
    // counter, or an empty cell) in the detail band and, with "sum", a total in
    // the summary band, side by side from "left".
    static ReportLayout fromJson(const QByteArray& json, const QString& sourceName = {});
    // The layout of that name from the resources; ReportError when unknown.
    static ReportLayout load(const QString& name);
    // Names of every layout in the resources, sorted.
    static QStringList availableLayouts();

    QString name;
    QString caption;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins;                 // left, top, right, bottom (mm)
    ReportFont font;
    QString dataset;                   // main dataset, "" when the layout has none
    QList<ReportBand> bands;           // in printing order; only the bands present
    QList<ReportItem> background;

    QPageLayout pageLayout() const;
    const ReportBand* band(ReportBandType type) const;
    ReportBand* band(ReportBandType type);

    // Every (dataset, field) the layout reads, each once, in layout order:
    // fields, totals and lookup keys. The opener must offer each.
    QList<DatasetFieldRef> datasetFieldRefs() const;
    // Every dataset named, each once.
    QStringList datasetNames() const;

    // Items with that id, in every band and the background.
    QList<ReportItem*> itemsById(const QString& id);
};

// Splits "frmOutStock.Q_GoodsInfo" into instance and component name (the
// instance is empty when the name has no dot).
QPair<QString, QString> splitDatasetName(const QString& fullName);

} // namespace lc
