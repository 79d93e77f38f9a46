/*
 * Turns a report layout and its named datasets into a page model. `prepare` resolves and fetches
 * every dataset and checks every field reference; it must run before `paginate`, which reads the
 * row counts and field indexes it caches. Pagination moves a vertical cursor down from each page's
 * top to a limit kept clear for the footer, and records each page's first and last row so headers,
 * footers and background items can print that row's values. Once every page exists, page numbers
 * get the page total and every item's text is fitted. Missing datasets or fields throw
 * `ReportError`.
 */
#include "reports/report_engine.h"
#include "data/dataset.h"
#include "data/field.h"
#include "reports/text_fit.h"
#include <QHash>
#include <cmath>

namespace lc {

namespace {

// Tolerance in millimetres, so a band that fits up to rounding does not start a new page.
constexpr double kEpsilon = 1e-6;

// Native date-times are kept as they are and dates start at midnight. Text is tried against three
// fixed patterns, then ISO with milliseconds, then a bare ISO date (midnight). When none of these
// parses, the result is an invalid date-time.
QDateTime toDateTime(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (dt.isValid())
        return dt;
    const QDate d = QDate::fromString(s, Qt::ISODate);
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    return {};
}

// Keeps references to the layout and the resolver, so both must outlive it. Its state builds up
// during `run`, so each instance serves one run.
class Engine {
public:
    Engine(const ReportLayout& layout, const DatasetResolver& resolve, const QDateTime& now,
           const QPageLayout& page)
        : m_layout(layout), m_resolve(resolve), m_now(now), m_page(page)
    {
    }

    PageModel run()
    {
        prepare();
        m_model.layoutName = m_layout.name;
        m_model.caption = m_layout.caption;
        m_model.pageLayout = m_page;
        paginate();
        return m_model;
    }

private:
    // Per-dataset cache. A closed dataset keeps `rows` at 0, so every cell read from it is empty.
    struct Source {
        Dataset* ds = nullptr;
        bool active = false;
        int rows = 0;
        QHash<QString, int> fields;                  // lower-case name -> index
        QHash<QString, QHash<QString, int>> keys;    // lower-case key field -> text -> first row
    };

    // Never returns. Callers such as `fieldIndex` go on after it as if the check had passed.
    [[noreturn]] void fail(const QString& text) const
    {
        throw ReportError(QStringLiteral("报表 %1（%2）无法生成：%3").arg(m_layout.caption, m_layout.name, text));
    }

    void prepare()
    {
        for (const QString& name : m_layout.datasetNames()) {
            // A missing resolver counts the same as a dataset not found.
            Dataset* ds = m_resolve ? m_resolve(name) : nullptr;
            if (!ds)
                fail(QStringLiteral("找不到数据集 %1").arg(name));
            Source s;
            s.ds = ds;
            // Only open datasets are fetched. A closed one is not an error: its items print blank.
            s.active = ds->isActive();
            if (s.active) {
                // A failure to read the rows is the database's: it goes to
                // the opener as it is, to be said like any other.
                ds->fetchAll();
                s.rows = ds->rowCount();
            }
            m_sources.insert(name, s);
        }
        // Check every field up front, so a layout that does not match its
        // opener fails before anything is printed.
        for (const DatasetFieldRef& r : m_layout.datasetFieldRefs())
            fieldIndex(r.dataset, r.field);
        // Stays 0 when the layout names no main dataset, so no detail band is printed.
        if (!m_layout.dataset.isEmpty())
            m_masterRows = m_sources.value(m_layout.dataset).rows;
    }

    // `operator[]` inserts an empty, inactive `Source` for an unknown name, whose fields then read
    // as -1.
    Source& source(const QString& name) { return m_sources[name]; }

    // -1 when the dataset is closed.
    int fieldIndex(const QString& dataset, const QString& field)
    {
        // A closed dataset returns -1 before its field is looked up, so a wrong field name on it
        // never fails.
        Source& s = source(dataset);
        if (!s.active)
            return -1;
        // Indexes are cached under the lower-case name, so later lookups ignore case.
        const QString key = field.toLower();
        auto it = s.fields.constFind(key);
        if (it != s.fields.constEnd())
            return *it;
        Field* f = s.ds->findField(field);
        if (!f)
            fail(QStringLiteral("数据集 %1 没有字段 %2").arg(dataset, field));
        s.fields.insert(key, f->index());
        return f->index();
    }

    QString cell(const QString& dataset, int row, const QString& field, const QString& format = {})
    {
        Source& s = source(dataset);
        const int idx = fieldIndex(dataset, field);
        if (idx < 0 || row < 0 || row >= s.rows)
            return {};
        // With a format, a value that converts to a date is formatted. Any other value falls back
        // to the dataset's text and the format is ignored. A null value prints empty.
        if (!format.isEmpty()) {
            // A date pattern: dates may come as date values or as stored text.
            const QVariant v = s.ds->valueAt(row, idx);
            if (v.isNull())
                return {};
            const QDateTime dt = toDateTime(v);
            if (dt.isValid())
                return dt.toString(format);
        }
        return s.ds->textAt(row, idx);
    }

    // On the first use of a key field, an index is built from each text to the first row holding
    // it; later duplicates are ignored. A key text that is absent gives -1, which `cell` prints as
    // empty.
    int lookupRow(const QString& dataset, const QString& keyField, const QString& keyText)
    {
        Source& s = source(dataset);
        const int idx = fieldIndex(dataset, keyField);
        if (idx < 0)
            return -1;
        const QString k = keyField.toLower();
        if (!s.keys.contains(k)) {
            QHash<QString, int> index;
            for (int r = 0; r < s.rows; ++r) {
                const QString t = s.ds->textAt(r, idx);
                if (!index.contains(t))
                    index.insert(t, r);
            }
            s.keys.insert(k, index);
        }
        return s.keys.value(k).value(keyText, -1);
    }

    QString total(const ReportItem& it)
    {
        // The cache key is the dataset and the lower-case field, so each sum is computed once per
        // run, however many pages print it.
        const QString key = it.dataset + QLatin1Char('\n') + it.field.toLower();
        auto found = m_totals.constFind(key);
        if (found != m_totals.constEnd())
            return *found;
        Source& s = source(it.dataset);
        const int idx = fieldIndex(it.dataset, it.field);
        double sum = 0;
        for (int r = 0; idx >= 0 && r < s.rows; ++r) {
            const QVariant v = s.ds->valueAt(r, idx);
            bool ok = false;
            // Null and non-numeric values add nothing. A closed dataset sums to 0.
            const double d = v.isNull() ? 0 : v.toDouble(&ok);
            if (ok)
                sum += d;
        }
        const QString text = formatReportNumber(sum);
        m_totals.insert(key, text);
        return text;
    }

    // Text of an item; `masterRow` is the row of the main dataset it belongs
    // to (-1 for none), `detail` tells whether it is printed for a detail row.
    QString itemText(const ReportItem& it, int masterRow, bool detail)
    {
        switch (it.type) {
        case ReportItemType::Label:
            return it.text;
        case ReportItemType::Memo:
            return it.lines.join(QLatin1Char('\n'));
        case ReportItemType::Field: {
            int row;
            // Lookup item: the main row's `masterKeyField` text picks the row of the other dataset
            // whose `keyField` holds the same text. With no main row the item prints empty.
            if (!it.keyField.isEmpty()) {
                const QString key = cell(m_layout.dataset, masterRow, it.masterKeyField);
                row = masterRow < 0 ? -1 : lookupRow(it.dataset, it.keyField, key);
            } else if (it.dataset == m_layout.dataset) {
                row = masterRow;
            } else {
                Source& s = source(it.dataset);
                row = s.active ? s.ds->currentRow() : -1;
            }
            return cell(it.dataset, row, it.field, it.format);
        }
        case ReportItemType::RowCounter:
            // In a detail band this is the 1-based row number. Elsewhere it is the count printed
            // so far: a footer after 25 rows shows 25.
            return detail ? QString::number(masterRow + 1) : QString::number(m_printed);
        case ReportItemType::Sum:
            return total(it);
        case ReportItemType::PrintDate:
            return m_now.toString(it.format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : it.format);
        case ReportItemType::PrintTime:
            return m_now.toString(it.format.isEmpty() ? QStringLiteral("hh:mm:ss") : it.format);
        case ReportItemType::PrintDateTime:
            return m_now.toString(it.format.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : it.format);
        case ReportItemType::PageNumber:
            // The placeholders are kept here and replaced in `paginate`, once the page count is
            // known.
            return it.format.isEmpty() ? QStringLiteral("%1") : it.format; // filled in at the end
        case ReportItemType::Line:
        case ReportItemType::Rect:
            return {};
        }
        return {};
    }

    // Whether an item prints a figure: marked so in the layout, or what it
    // prints is a number or a date by its kind or its field's type.
    bool isFigure(const ReportItem& it)
    {
        switch (it.type) {
        case ReportItemType::Label:
        case ReportItemType::Memo:
        case ReportItemType::Line:
        case ReportItemType::Rect:
            return it.figure;
        case ReportItemType::Field: {
            if (it.figure || !it.format.isEmpty())
                return true;
            const int idx = fieldIndex(it.dataset, it.field);
            if (idx < 0)
                return false;
            const ColumnType type = source(it.dataset).ds->field(idx)->dataType();
            return type == ColumnType::Integer || type == ColumnType::Float || type == ColumnType::Date
                   || type == ColumnType::DateTime;
        }
        // Counters, sums, dates, times and page numbers always count as figures.
        default:
            return true;
        }
    }

    PageItem place(const ReportItem& it, ReportBandType band, const QPointF& origin, int masterRow, bool detail)
    {
        PageItem p;
        p.type = it.type;
        p.band = band;
        p.id = it.id;
        p.rect = it.rect.translated(origin);
        p.text = itemText(it, masterRow, detail);
        p.font = it.font;
        p.layoutSize = it.font.size;
        p.figure = isFigure(it);
        p.align = it.align;
        p.wrap = it.wrap;
        p.frame = it.frame;
        p.lineWidth = it.lineWidth;
        // -1 marks an item outside a detail row.
        p.row = detail ? masterRow : -1;
        return p;
    }

    // A null band adds no height. Otherwise the cursor moves by the band's height even when the
    // band has no items.
    void placeBand(const ReportBand* band, int masterRow, bool detail = false)
    {
        if (!band)
            return;
        ReportPage& page = m_model.pages.last();
        const QPointF origin(m_left, m_y);
        for (const ReportItem& it : band->items)
            placeItem(page, it, band->type, origin, masterRow, detail);
        m_y += band->height;
    }

    // A switched-off item prints nothing, but a ruled cell keeps its frame:
    // the table's rulings stay whole.
    void placeItem(ReportPage& page, const ReportItem& it, ReportBandType band, const QPointF& origin, int masterRow,
                   bool detail)
    {
        if (it.enabled) {
            page.items << place(it, band, origin, masterRow, detail);
            return;
        }
        // Lines and rects, and items with no frame, vanish when switched off. A framed cell
        // becomes an empty label with the same frame.
        if (it.frame.isEmpty() || it.type == ReportItemType::Line || it.type == ReportItemType::Rect)
            return;
        PageItem frame;
        frame.type = ReportItemType::Label;
        frame.band = band;
        frame.rect = it.rect.translated(origin);
        frame.font = it.font;
        frame.layoutSize = it.font.size;
        frame.frame = it.frame;
        frame.lineWidth = it.lineWidth;
        frame.row = detail ? masterRow : -1;
        page.items << frame;
    }

    void startPage()
    {
        ReportPage page;
        page.number = int(m_model.pages.size()) + 1;
        m_model.pages << page;
        const bool first = page.number == 1;
        m_y = m_top;
        // `next` is the row about to print, or -1 once every row is printed. Headers and the title
        // show this row.
        const int next = m_printed < m_masterRows ? m_printed : -1;
        m_pageFirstRow << next;
        placeBand(m_layout.band(ReportBandType::PageHeader), next);
        if (first)
            placeBand(m_layout.band(ReportBandType::Title), next);
        placeBand(m_layout.band(ReportBandType::ColumnHeader), next);
        // Marks where the page body starts, so `ensureRoom` can tell whether the body is still
        // empty.
        m_bodyStart = m_y;
    }

    void finishPage()
    {
        // The footer shows the last row printed and sits at `m_limit`, in the space kept clear
        // above the page bottom.
        const int last = m_printed > 0 ? m_printed - 1 : -1;
        m_pageLastRow << last;
        if (const ReportBand* footer = m_layout.band(ReportBandType::PageFooter)) {
            m_y = m_limit;
            placeBand(footer, last);
        }
    }

    // Starts a new page when a band of that height no longer fits (and the
    // page already holds something below its headers).
    void ensureRoom(double height)
    {
        // The second test stops an endless loop: a band taller than the whole body is placed on a
        // page whose body is still empty and overflows, instead of opening new pages forever.
        if (m_y + height > m_limit + kEpsilon && m_y > m_bodyStart + kEpsilon) {
            finishPage();
            startPage();
        }
    }

    void paginate()
    {
        const QRectF content = m_page.paintRect(QPageLayout::Millimeter);
        m_left = content.left();
        m_top = content.top();
        const ReportBand* footer = m_layout.band(ReportBandType::PageFooter);
        // Example: with the content bottom at 287 mm and a 10 mm footer, the limit is 277. An 8 mm
        // detail band at y 270 would reach 278 and so goes to a new page.
        m_limit = content.bottom() - (footer ? footer->height : 0);

        startPage();
        if (const ReportBand* detail = m_layout.band(ReportBandType::Detail)) {
            for (int r = 0; r < m_masterRows; ++r) {
                ensureRoom(detail->height);
                placeBand(detail, r, true);
                // Updated after the band is placed, so a page started by `ensureRoom` for row r
                // shows r as its first row.
                m_printed = r + 1;
            }
        }
        if (const ReportBand* summary = m_layout.band(ReportBandType::Summary)) {
            ensureRoom(summary->height);
            placeBand(summary, m_printed > 0 ? m_printed - 1 : -1);
        }
        finishPage();

        const int count = int(m_model.pages.size());
        for (int i = 0; i < count; ++i) {
            ReportPage& page = m_model.pages[i];
            // Each page's background uses its first row. A page started after every row is
            // printed, such as one holding only the summary, uses its last row instead.
            const int ctx = m_pageFirstRow.value(i) >= 0 ? m_pageFirstRow.value(i) : m_pageLastRow.value(i);
            for (const ReportItem& it : m_layout.background)
                placeItem(page, it, ReportBandType::Background, QPointF(0, 0), ctx, false);
            for (PageItem& p : page.items) {
                // For example, "Page %1 of %2" on the second of three pages becomes "Page 2 of 3".
                if (p.type == ReportItemType::PageNumber)
                    p.text = p.text.replace(QLatin1String("%1"), QString::number(page.number))
                                 .replace(QLatin1String("%2"), QString::number(count));
                // Runs after page numbers are filled in, so the final text is what gets fitted.
                // Background items are fitted here too.
                fitReportText(p);
            }
        }
    }

    const ReportLayout& m_layout;
    const DatasetResolver& m_resolve;
    QDateTime m_now;
    QPageLayout m_page;
    QHash<QString, Source> m_sources;
    QHash<QString, QString> m_totals;
    int m_masterRows = 0;
    int m_printed = 0;
    PageModel m_model;
    QList<int> m_pageFirstRow;
    QList<int> m_pageLastRow;
    double m_left = 0;
    double m_top = 0;
    double m_limit = 0;
    double m_y = 0;
    double m_bodyStart = 0;
};

} // namespace

QString formatReportNumber(double v)
{
    // Zero and non-finite sums both print "0", so "-0", "inf" and "nan" never appear.
    if (v == 0 || !std::isfinite(v))
        return QStringLiteral("0");
    // Fifteen significant digits hide binary noise: the sum 0.1 + 0.2 prints "0.3".
    return QString::number(v, 'g', 15);
}

PageModel layoutReport(const ReportLayout& layout, const DatasetResolver& resolve, const QDateTime& printTime,
                       const QPageLayout& page)
{
    // A fresh engine for each call, since its caches and cursor are not reset.
    Engine e(layout, resolve, printTime, page);
    return e.run();
}

} // namespace lc
