/*
 * Answers queries over laid-out pages by scanning each page's items in placing order: texts, items
 * by id or band, printed rows, and a text dump of every page.
 */
#include "reports/page_model.h"

namespace lc {

QStringList ReportPage::texts() const
{
    QStringList out;
    for (const PageItem& it : items)
        if (it.isText())
            out << it.text;
    return out;
}

QStringList ReportPage::texts(ReportBandType band) const
{
    QStringList out;
    for (const PageItem& it : items)
        if (it.isText() && it.band == band)
            out << it.text;
    return out;
}

QList<PageItem> ReportPage::itemsById(const QString& id) const
{
    QList<PageItem> out;
    for (const PageItem& it : items)
        if (it.id == id)
            out << it;
    return out;
}

QList<PageItem> ReportPage::itemsOfBand(ReportBandType band) const
{
    QList<PageItem> out;
    for (const PageItem& it : items)
        if (it.band == band)
            out << it;
    return out;
}

QList<int> ReportPage::rows() const
{
    QList<int> out;
    for (const PageItem& it : items)
        if (it.band == ReportBandType::Detail && it.row >= 0 && (out.isEmpty() || out.last() != it.row))
            out << it.row;
    return out;
}

QSizeF PageModel::paperSize() const
{
    // fullRect ignores the margins and follows the orientation, so a landscape A4 page gives 297 ×
    // 210.
    return pageLayout.fullRect(QPageLayout::Millimeter).size();
}

QString PageModel::dump() const
{
    QStringList out;
    for (const ReportPage& p : pages)
        out << QStringLiteral("-- page %1 --\n").arg(p.number) + p.texts().join(QLatin1Char('|'));
    return out.join(QLatin1Char('\n'));
}

} // namespace lc
