/*
 * Turns a layout's JSON into a ReportLayout and answers questions about a parsed layout.
 * ReportLayout::load reads the named file from the compiled-in resources and hands it to fromJson,
 * where a fresh Parser walks the document top-down: page settings, then the default font and main
 * dataset, which every later item inherits. After those come the bands in kBands order, the column
 * shorthand expanded into those bands, and last the background. Every check throws ReportError
 * through Parser::fail, so a layout is either returned whole or not at all; band, datasetFieldRefs
 * and itemsById then work on the parsed lists.
 */
#include "reports/report_layout.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

// The layouts are compiled into this static library; the resource has to be
// registered explicitly because nothing else references its object file.
static void initReportResources()
{
    // The flag limits the registration to the first call; load and availableLayouts both call this
    // before touching the resource directory.
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(report_layouts);
        done = true;
    }
}

namespace lc {

namespace {

// Root that both load and availableLayouts read; a layout named X is the file X.json directly
// under it.
const char* const kResourceDir = ":/reports/layouts";

// Pairs a JSON band key with its type; the table below serves parsing (key to type) and
// bandTypeName (type to key), and its order decides the order of layout.bands.
struct BandName {
    const char* name;
    ReportBandType type;
};
// Printing order of the bands.
const BandName kBands[] = {
    {"title", ReportBandType::Title},
    {"pageHeader", ReportBandType::PageHeader},
    {"columnHeader", ReportBandType::ColumnHeader},
    {"detail", ReportBandType::Detail},
    {"summary", ReportBandType::Summary},
    {"pageFooter", ReportBandType::PageFooter},
};

// Maps each JSON item "type" string to its item type; item() searches it by name and itemTypeName
// by type.
struct ItemName {
    const char* name;
    ReportItemType type;
};
const ItemName kItems[] = {
    {"label", ReportItemType::Label},
    {"field", ReportItemType::Field},
    {"rowCounter", ReportItemType::RowCounter},
    {"sum", ReportItemType::Sum},
    {"printDate", ReportItemType::PrintDate},
    {"printTime", ReportItemType::PrintTime},
    {"printDateTime", ReportItemType::PrintDateTime},
    {"pageNumber", ReportItemType::PageNumber},
    {"line", ReportItemType::Line},
    {"rect", ReportItemType::Rect},
    {"memo", ReportItemType::Memo},
};

// Holds the state one parse needs: the source name for error text, and the main dataset and
// default font, which parse sets before any band is read so that item() and columns() can fall
// back to them. fromJson builds a new one for each call.
class Parser {
public:
    explicit Parser(QString source) : m_source(std::move(source)) {}

    // Every error passes through here, prefixed with the source name, so the message names both
    // the layout and the entry (the where text) that failed.
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("报表格式 %1 有误：%2").arg(m_source, what));
    }

    // Rejects any key outside the allowed set, so a misspelt key fails instead of being silently
    // ignored.
    void checkKeys(const QJsonObject& o, const QSet<QString>& allowed, const QString& where) const
    {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!allowed.contains(it.key()))
                fail(QStringLiteral("%1 中有未知的项 \"%2\"").arg(where, it.key()));
    }

    // An absent key gives def; a present key must be a JSON number, so null or a quoted "12" both
    // fail rather than falling back.
    double number(const QJsonObject& o, const char* key, double def, const QString& where) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        if (!v.isDouble())
            fail(QStringLiteral("%1 的 \"%2\" 应为数字").arg(where, QLatin1String(key)));
        return v.toDouble();
    }

    // Same rule as number(): absent gives def and any non-string fails; an explicit empty string
    // comes back as is, so callers that treat "" as unset cannot tell it from absence.
    QString text(const QJsonObject& o, const char* key, const QString& where, const QString& def = {}) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        if (!v.isString())
            fail(QStringLiteral("%1 的 \"%2\" 应为文字").arg(where, QLatin1String(key)));
        return v.toString();
    }

    bool flag(const QJsonObject& o, const char* key, bool def, const QString& where) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        if (!v.isBool())
            fail(QStringLiteral("%1 的 \"%2\" 应为 true 或 false").arg(where, QLatin1String(key)));
        return v.toBool();
    }

    // Each given font key overrides base on its own, so {"bold": true} keeps the base family and
    // size; an absent font returns base unchanged.
    ReportFont font(const QJsonValue& v, const ReportFont& base, const QString& where) const
    {
        if (v.isUndefined())
            return base;
        if (!v.isObject())
            fail(QStringLiteral("%1 的字体应为对象").arg(where));
        const QJsonObject o = v.toObject();
        checkKeys(o, {"family", "size", "bold", "italic", "underline"}, where + QStringLiteral(" 的字体"));
        ReportFont f = base;
        f.family = text(o, "family", where, base.family);
        f.size = number(o, "size", base.size, where);
        // Rejects a size of 0 or below, whether given or inherited from base.
        if (f.size <= 0)
            fail(QStringLiteral("%1 的字号应大于 0").arg(where));
        f.bold = flag(o, "bold", base.bold, where);
        f.italic = flag(o, "italic", base.italic, where);
        f.underline = flag(o, "underline", base.underline, where);
        return f;
    }

    // All three choices also centre vertically; absence or an empty string keeps def, which
    // differs by caller (right for totals, centred for counters and column titles, left
    // otherwise).
    Qt::Alignment align(const QJsonObject& o, Qt::Alignment def, const QString& where) const
    {
        const QString a = text(o, "align", where);
        if (a.isEmpty())
            return def;
        if (a == QLatin1String("left"))
            return Qt::AlignLeft | Qt::AlignVCenter;
        if (a == QLatin1String("center"))
            return Qt::AlignHCenter | Qt::AlignVCenter;
        if (a == QLatin1String("right"))
            return Qt::AlignRight | Qt::AlignVCenter;
        fail(QStringLiteral("%1 的对齐方式 \"%2\" 无效").arg(where, a));
    }

    QString frame(const QJsonObject& o, const QString& def, const QString& where) const
    {
        const QJsonValue v = o.value(QLatin1String("frame"));
        if (v.isUndefined())
            return def;
        // true rules all four sides, false rules none.
        if (v.isBool())
            return v.toBool() ? QStringLiteral("ltrb") : QString();
        if (!v.isString())
            fail(QStringLiteral("%1 的 \"frame\" 应为 true、false 或边的组合").arg(where));
        const QString s = v.toString();
        // Each character is checked alone, so "tb" or even "ll" pass; an empty string means no
        // frame.
        for (QChar c : s)
            if (!QStringLiteral("ltrb").contains(c))
                fail(QStringLiteral("%1 的 \"frame\" 只能由 l、t、r、b 组成").arg(where));
        return s;
    }

    // An empty name falls back to the main dataset, which may itself be empty, so callers check
    // the result; a given name must contain a dot and is returned unchanged.
    QString datasetName(const QString& name, const QString& where) const
    {
        if (name.isEmpty())
            return m_defaultDataset;
        if (!name.contains(QLatin1Char('.')))
            fail(QStringLiteral("%1 的数据集 \"%2\" 应写成 窗口名.数据集名").arg(where, name));
        return name;
    }

    // Builds one item from its object; where names the band and position for error messages.
    ReportItem item(const QJsonValue& v, const QString& where)
    {
        if (!v.isObject())
            fail(QStringLiteral("%1 应为对象").arg(where));
        const QJsonObject o = v.toObject();
        checkKeys(o,
                  {"type", "id", "x", "y", "w", "h", "text", "lines", "dataset", "field", "key",
                   "masterKey", "format", "font", "align", "wrap", "figure", "frame", "lineWidth", "enabled"},
                  where);
        ReportItem it;
        const QString type = text(o, "type", where);
        bool known = false;
        // A missing or empty type matches no entry, so known stays false and the item fails below.
        for (const auto& n : kItems)
            if (type == QLatin1String(n.name)) {
                it.type = n.type;
                known = true;
            }
        if (!known)
            fail(QStringLiteral("%1 的类型 \"%2\" 无效").arg(where, type));
        it.id = text(o, "id", where);
        it.rect = QRectF(number(o, "x", 0, where), number(o, "y", 0, where), number(o, "w", 0, where),
                         number(o, "h", 0, where));
        it.text = text(o, "text", where);
        const QJsonValue lines = o.value(QLatin1String("lines"));
        if (!lines.isUndefined()) {
            if (!lines.isArray())
                fail(QStringLiteral("%1 的 \"lines\" 应为文字列表").arg(where));
            for (const QJsonValue& l : lines.toArray())
                it.lines << l.toString();
        }
        it.field = text(o, "field", where);
        it.keyField = text(o, "key", where);
        it.masterKeyField = text(o, "masterKey", where);
        if (it.keyField.isEmpty() != it.masterKeyField.isEmpty())
            fail(QStringLiteral("%1 的 \"key\" 与 \"masterKey\" 要一起给出").arg(where));
        // Only fields and totals read "dataset"; other types keep an empty dataset, so
        // datasetFieldRefs skips them.
        const bool readsData = it.type == ReportItemType::Field || it.type == ReportItemType::Sum;
        if (readsData) {
            if (it.field.isEmpty())
                fail(QStringLiteral("%1 缺少字段名 \"field\"").arg(where));
            it.dataset = datasetName(text(o, "dataset", where), where);
            if (it.dataset.isEmpty())
                fail(QStringLiteral("%1 没有数据集（报表也没有主数据集）").arg(where));
            // A field without an id takes its field name as id, so itemsById can find it; totals
            // keep an empty id.
            if (it.type == ReportItemType::Field && it.id.isEmpty())
                it.id = it.field;
        }
        // Checked for every type, not only data items, since a lookup matches against the main
        // dataset's row.
        if (!it.keyField.isEmpty() && m_defaultDataset.isEmpty())
            fail(QStringLiteral("%1 按 \"masterKey\" 查找，但报表没有主数据集").arg(where));
        it.format = text(o, "format", where);
        it.font = font(o.value(QLatin1String("font")), m_font, where);
        it.align = align(o, it.type == ReportItemType::Sum ? Qt::AlignRight | Qt::AlignVCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter,
                         where);
        // Memos wrap unless told otherwise; every other type defaults to a single line.
        it.wrap = flag(o, "wrap", it.type == ReportItemType::Memo, where);
        it.figure = flag(o, "figure", false, where);
        it.frame = frame(o, QString(), where);
        it.lineWidth = number(o, "lineWidth", 0.2, where);
        it.enabled = flag(o, "enabled", true, where);
        // Lines and rectangles may have zero width or height (a horizontal line has h 0 and runs
        // from (x, y) to (x + w, y)); every other item needs a box with positive size.
        const bool drawn = it.type == ReportItemType::Line || it.type == ReportItemType::Rect;
        if (!drawn && (it.rect.width() <= 0 || it.rect.height() <= 0))
            fail(QStringLiteral("%1 的宽度和高度应大于 0").arg(where));
        return it;
    }

    QList<ReportItem> items(const QJsonValue& v, const QString& where)
    {
        QList<ReportItem> out;
        if (v.isUndefined())
            return out;
        if (!v.isArray())
            fail(QStringLiteral("%1 应为列表").arg(where));
        const QJsonArray a = v.toArray();
        // The 1-based position goes into where, so an error points at the exact item.
        for (int i = 0; i < a.size(); ++i)
            out << item(a.at(i), QStringLiteral("%1 第 %2 项").arg(where).arg(i + 1));
        return out;
    }

    // Expands the column shorthand into the column header, detail and summary bands.
    void columns(const QJsonValue& v, ReportLayout& layout)
    {
        // Must run after the bands are parsed, since it appends to existing columnHeader, detail
        // and summary bands and never creates them. The band pointers stay valid because only the
        // bands' item lists grow, not layout.bands.
        const QString where = QStringLiteral("columns");
        if (!v.isObject())
            fail(QStringLiteral("columns 应为对象"));
        const QJsonObject o = v.toObject();
        checkKeys(o, {"left", "boxed", "font", "headerFont", "sumTop", "sumHeight", "list"}, where);
        ReportBand* header = layout.band(ReportBandType::ColumnHeader);
        ReportBand* detail = layout.band(ReportBandType::Detail);
        if (!header || !detail)
            fail(QStringLiteral("columns 需要 columnHeader 和 detail 两个栏"));
        ReportBand* summary = layout.band(ReportBandType::Summary);
        const bool boxed = flag(o, "boxed", false, where);
        const ReportFont cellFont = font(o.value(QLatin1String("font")), m_font, where);
        // The header font defaults to the cell font, which defaults to the report font, so one
        // report-level "font" reaches both rows.
        const ReportFont headFont = font(o.value(QLatin1String("headerFont")), cellFont, where);
        const double sumTop = number(o, "sumTop", 0, where);
        // Without sumTop and sumHeight, totals sit at the top of the summary band with the detail
        // row's height.
        const double sumHeight = number(o, "sumHeight", detail->height, where);
        // x is the running left edge: with left 10 and widths 20 and 30, the columns start at 10
        // and 30 and x ends at 60. Each column's header label, cell and total share that x and
        // width.
        double x = number(o, "left", 0, where);
        const QJsonValue list = o.value(QLatin1String("list"));
        if (!list.isArray() || list.toArray().isEmpty())
            fail(QStringLiteral("columns 缺少 \"list\""));
        const QJsonArray cols = list.toArray();
        for (int i = 0; i < cols.size(); ++i) {
            const QString cw = QStringLiteral("columns 第 %1 列").arg(i + 1);
            if (!cols.at(i).isObject())
                fail(QStringLiteral("%1 应为对象").arg(cw));
            const QJsonObject c = cols.at(i).toObject();
            checkKeys(c,
                      {"title", "width", "field", "dataset", "key", "masterKey", "counter", "sum", "id",
                       "align", "headerAlign", "format", "wrap", "figure", "font"},
                      cw);
            const double w = number(c, "width", 0, cw);
            if (w <= 0)
                fail(QStringLiteral("%1 的宽度应大于 0").arg(cw));
            // boxed rules every side of the header label, the cell and the total alike.
            const QString frameSides = boxed ? QStringLiteral("ltrb") : QString();

            ReportItem title;
            title.type = ReportItemType::Label;
            title.rect = QRectF(x, 0, w, header->height);
            title.text = text(c, "title", cw);
            title.font = headFont;
            title.align = Qt::AlignHCenter | Qt::AlignVCenter;
            // headerAlign is wrapped in a throwaway object so align() applies the same names,
            // default and error to it.
            const QString ha = text(c, "headerAlign", cw);
            if (!ha.isEmpty()) {
                QJsonObject tmp;
                tmp.insert(QStringLiteral("align"), ha);
                title.align = align(tmp, title.align, cw);
            }
            title.frame = frameSides;
            header->items << title;

            const QString field = text(c, "field", cw);
            const bool counter = flag(c, "counter", false, cw);
            if (counter && !field.isEmpty())
                fail(QStringLiteral("%1 不能同时是序号和字段").arg(cw));
            ReportItem cell;
            cell.rect = QRectF(x, 0, w, detail->height);
            cell.font = font(c.value(QLatin1String("font")), cellFont, cw);
            cell.frame = frameSides;
            cell.format = text(c, "format", cw);
            cell.wrap = flag(c, "wrap", false, cw);
            cell.figure = flag(c, "figure", false, cw);
            cell.id = text(c, "id", cw);
            // The cell is a counter, a field or a blank label; the header label above is made in
            // all three cases.
            if (counter) {
                cell.type = ReportItemType::RowCounter;
                cell.align = align(c, Qt::AlignHCenter | Qt::AlignVCenter, cw);
            } else if (!field.isEmpty()) {
                cell.type = ReportItemType::Field;
                cell.field = field;
                cell.dataset = datasetName(text(c, "dataset", cw), cw);
                if (cell.dataset.isEmpty())
                    fail(QStringLiteral("%1 没有数据集（报表也没有主数据集）").arg(cw));
                cell.keyField = text(c, "key", cw);
                cell.masterKeyField = text(c, "masterKey", cw);
                if (cell.keyField.isEmpty() != cell.masterKeyField.isEmpty())
                    fail(QStringLiteral("%1 的 \"key\" 与 \"masterKey\" 要一起给出").arg(cw));
                if (cell.id.isEmpty())
                    cell.id = field;
                cell.align = align(c, Qt::AlignLeft | Qt::AlignVCenter, cw);
            } else {
                // A ruled empty cell (a column to write on by hand).
                cell.type = ReportItemType::Label;
                cell.align = align(c, Qt::AlignLeft | Qt::AlignVCenter, cw);
            }
            detail->items << cell;

            // Only a field column can total, so a counter or blank column with "sum" fails here.
            if (flag(c, "sum", false, cw)) {
                if (field.isEmpty())
                    fail(QStringLiteral("%1 没有字段，不能合计").arg(cw));
                if (!summary)
                    fail(QStringLiteral("%1 要合计，但报表没有 summary 栏").arg(cw));
                // The total copies the cell, keeping font, format, frame, dataset and field; it
                // drops the id so a lookup by the cell's id does not also return the total, and
                // drops the lookup keys so it sums its own dataset.
                ReportItem sum = cell;
                sum.type = ReportItemType::Sum;
                sum.id.clear();
                sum.keyField.clear();
                sum.masterKeyField.clear();
                sum.rect = QRectF(x, sumTop, w, sumHeight);
                // A column's "align" applies to the total too, but without one the total defaults
                // to right while the field cell defaults to left.
                sum.align = align(c, Qt::AlignRight | Qt::AlignVCenter, cw);
                summary->items << sum;
            }
            x += w;
        }
    }

    // The order below matters: the report font and main dataset must be stored before any band or
    // column is parsed, and columns must follow the bands.
    ReportLayout parse(const QByteArray& json)
    {
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
        if (err.error != QJsonParseError::NoError)
            fail(QStringLiteral("JSON 错误（位置 %1）：%2").arg(err.offset).arg(err.errorString()));
        if (!doc.isObject())
            fail(QStringLiteral("应为 JSON 对象"));
        const QJsonObject o = doc.object();
        const QString top = QStringLiteral("报表");
        checkKeys(o, {"name", "caption", "page", "font", "dataset", "bands", "columns", "background"}, top);

        ReportLayout layout;
        layout.name = text(o, "name", top);
        if (layout.name.isEmpty())
            fail(QStringLiteral("缺少名称 \"name\""));
        // A layout parsed without a source name takes its own name, so later errors still say
        // which layout failed.
        if (m_source.isEmpty())
            m_source = layout.name;
        layout.caption = text(o, "caption", top);

        // An absent page entry yields an empty object, giving A4, portrait and zero margins.
        const QJsonObject page = o.value(QLatin1String("page")).toObject();
        checkKeys(page, {"size", "orientation", "margins"}, QStringLiteral("page"));
        const QString size = text(page, "size", QStringLiteral("page"), QStringLiteral("A4"));
        if (size == QLatin1String("A4"))
            layout.pageSize = QPageSize(QPageSize::A4);
        else if (size == QLatin1String("Quarto"))
            // A custom size: the printers' own "Quarto" is 215.9 x 275.1 mm.
            layout.pageSize = QPageSize(QSizeF(215, 275), QPageSize::Millimeter, QStringLiteral("Quarto"),
                                        QPageSize::ExactMatch);
        else if (size == QLatin1String("Env9"))
            layout.pageSize = QPageSize(QSizeF(98.4, 225.4), QPageSize::Millimeter, QStringLiteral("Env9"),
                                        QPageSize::ExactMatch);
        else
            fail(QStringLiteral("纸张 \"%1\" 无效（可用 A4、Quarto、Env9）").arg(size));
        const QString orient = text(page, "orientation", QStringLiteral("page"), QStringLiteral("portrait"));
        if (orient == QLatin1String("portrait"))
            layout.orientation = QPageLayout::Portrait;
        else if (orient == QLatin1String("landscape"))
            layout.orientation = QPageLayout::Landscape;
        else
            fail(QStringLiteral("纸张方向 \"%1\" 无效").arg(orient));
        const QJsonValue margins = page.value(QLatin1String("margins"));
        if (!margins.isUndefined()) {
            // Written top, bottom, left, right, while QMarginsF takes left, top, right, bottom:
            // [10, 15, 20, 25] becomes left 20, top 10, right 25, bottom 15.
            const QJsonArray m = margins.toArray();
            if (m.size() != 4)
                fail(QStringLiteral("页边距应为 [上, 下, 左, 右] 四个数"));
            // top / bottom / left / right, as the layouts are written down
            layout.margins = QMarginsF(m.at(2).toDouble(), m.at(0).toDouble(), m.at(3).toDouble(),
                                       m.at(1).toDouble());
        }

        layout.font = font(o.value(QLatin1String("font")), ReportFont{}, top);
        // Stored in the parser because every item parsed after this line inherits it as its base
        // font.
        m_font = layout.font;
        layout.dataset = text(o, "dataset", top);
        if (!layout.dataset.isEmpty() && !layout.dataset.contains(QLatin1Char('.')))
            fail(QStringLiteral("主数据集 \"%1\" 应写成 窗口名.数据集名").arg(layout.dataset));
        m_defaultDataset = layout.dataset;

        const QJsonValue bandsValue = o.value(QLatin1String("bands"));
        if (!bandsValue.isUndefined() && !bandsValue.isObject())
            fail(QStringLiteral("bands 应为对象"));
        const QJsonObject bands = bandsValue.toObject();
        QSet<QString> bandKeys;
        for (const auto& b : kBands)
            bandKeys << QLatin1String(b.name);
        checkKeys(bands, bandKeys, QStringLiteral("bands"));
        // Bands are appended in kBands order, whatever order the JSON gives, so layout.bands is in
        // printing order.
        for (const auto& b : kBands) {
            const QJsonValue bv = bands.value(QLatin1String(b.name));
            if (bv.isUndefined())
                continue;
            const QString where = QLatin1String(b.name);
            if (!bv.isObject())
                fail(QStringLiteral("%1 栏应为对象").arg(where));
            const QJsonObject bo = bv.toObject();
            checkKeys(bo, {"height", "items"}, where);
            ReportBand band;
            band.type = b.type;
            band.height = number(bo, "height", 0, where);
            if (band.height <= 0)
                fail(QStringLiteral("%1 栏的高度应大于 0").arg(where));
            band.items = items(bo.value(QLatin1String("items")), where);
            layout.bands << band;
        }
        // The detail band runs over the main dataset's rows, so it cannot exist without one.
        if (layout.band(ReportBandType::Detail) && layout.dataset.isEmpty())
            fail(QStringLiteral("有 detail 栏但没有主数据集 \"dataset\""));
        if (o.contains(QLatin1String("columns")))
            columns(o.value(QLatin1String("columns")), layout);
        layout.background = items(o.value(QLatin1String("background")), QStringLiteral("background"));
        return layout;
    }

private:
    QString m_source;
    QString m_defaultDataset;
    ReportFont m_font;
};

// Appends the pair unless already present; the dataset must match exactly but the field ignores
// case, so "Qty" and "QTY" give one entry and the first spelling is kept.
void addRef(QList<DatasetFieldRef>& refs, const QString& dataset, const QString& field)
{
    const DatasetFieldRef r{dataset, field};
    for (const DatasetFieldRef& e : refs)
        if (e.dataset == r.dataset && e.field.compare(r.field, Qt::CaseInsensitive) == 0)
            return;
    refs << r;
}

} // namespace

// Background has no entry in kBands, so it, like any type not listed there, reads back as
// "background".
QString bandTypeName(ReportBandType type)
{
    for (const auto& b : kBands)
        if (b.type == type)
            return QLatin1String(b.name);
    return QStringLiteral("background");
}

// An item type missing from kItems gives an empty string.
QString itemTypeName(ReportItemType type)
{
    for (const auto& n : kItems)
        if (n.type == type)
            return QLatin1String(n.name);
    return {};
}

// Splits at the first dot only: "frm.Q.x" gives ("frm", "Q.x").
QPair<QString, QString> splitDatasetName(const QString& fullName)
{
    const int dot = fullName.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {QString(), fullName};
    return {fullName.left(dot), fullName.mid(dot + 1)};
}

ReportLayout ReportLayout::fromJson(const QByteArray& json, const QString& sourceName)
{
    Parser p(sourceName);
    return p.parse(json);
}

// The requested name must match both the file name and the "name" inside it; a file that parses
// but carries another name is rejected.
ReportLayout ReportLayout::load(const QString& name)
{
    initReportResources();
    QFile f(QStringLiteral("%1/%2.json").arg(QLatin1String(kResourceDir), name));
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("找不到报表格式 %1").arg(name));
    ReportLayout layout = fromJson(f.readAll(), name);
    if (layout.name != name)
        throw ReportError(QStringLiteral("报表格式 %1 的名称写成了 %2").arg(name, layout.name));
    return layout;
}

QStringList ReportLayout::availableLayouts()
{
    initReportResources();
    QStringList names;
    const QStringList files =
        QDir(QLatin1String(kResourceDir)).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        names << f.chopped(5);
    return names;
}

QPageLayout ReportLayout::pageLayout() const
{
    // Paper size, orientation and margins combined, with margins taken in millimetres.
    return QPageLayout(pageSize, orientation, margins, QPageLayout::Millimeter);
}

// Returns the first band of that type; the pointer lasts only until the bands list itself is
// changed.
const ReportBand* ReportLayout::band(ReportBandType type) const
{
    for (const ReportBand& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

ReportBand* ReportLayout::band(ReportBandType type)
{
    for (ReportBand& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

QList<DatasetFieldRef> ReportLayout::datasetFieldRefs() const
{
    QList<DatasetFieldRef> refs;
    // Items lacking a dataset or a field, such as labels, counters and lines, contribute nothing.
    auto visit = [&](const ReportItem& it) {
        if (it.dataset.isEmpty() || it.field.isEmpty())
            return;
        addRef(refs, it.dataset, it.field);
        // A lookup also needs its key in the item's dataset and the master key in the main
        // dataset, so both follow the field in the list.
        if (!it.keyField.isEmpty()) {
            addRef(refs, it.dataset, it.keyField);
            addRef(refs, dataset, it.masterKeyField);
        }
    };
    for (const ReportBand& b : bands)
        for (const ReportItem& it : b.items)
            visit(it);
    for (const ReportItem& it : background)
        visit(it);
    return refs;
}

QStringList ReportLayout::datasetNames() const
{
    // The main dataset comes first even when no item reads it, then the others in the order of
    // their first reference.
    QStringList names;
    if (!dataset.isEmpty())
        names << dataset;
    for (const DatasetFieldRef& r : datasetFieldRefs())
        if (!names.contains(r.dataset))
            names << r.dataset;
    return names;
}

QList<ReportItem*> ReportLayout::itemsById(const QString& id)
{
    QList<ReportItem*> out;
    // Many items, labels among them, have no id, so an empty id matches none of them instead of
    // all.
    if (id.isEmpty())
        return out;
    for (ReportBand& b : bands)
        for (ReportItem& it : b.items)
            if (it.id == id)
                out << &it;
    for (ReportItem& it : background)
        if (it.id == id)
            out << &it;
    return out;
}

} // namespace lc
