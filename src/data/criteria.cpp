#include "data/criteria.h"

#include "common/plain_text.h"

namespace lc {

namespace {

// Bound as the empty text: a null QString would be bound as NULL, and then
// "nothing typed" would match nothing at all.
QString orEmpty(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

Criteria& Criteria::matchNothing()
{
    m_parts << QStringLiteral("1 = 0");
    return *this;
}

Criteria& Criteria::exact(const QString& column, const QString& text)
{
    m_parts << column + QStringLiteral(" = ?");
    m_params << orEmpty(text);
    return *this;
}

Criteria& Criteria::contains(const QString& column, const QString& text)
{
    m_parts << m_dialect.likeInsensitive(column, QStringLiteral("?"));
    m_params << Dialect::containsPattern(orEmpty(text));
    return *this;
}

Criteria& Criteria::text(const QString& column, const QString& text, bool exactMatch)
{
    // Typed text is looked for as a field stores what is typed: without its
    // control characters.
    const QString typed = withoutControls(text, LineBreaks::Keep);
    return exactMatch ? exact(column, typed) : contains(column, typed);
}

Criteria& Criteria::equals(const QString& column, const QVariant& key)
{
    if (!key.isValid() || key.isNull())
        return matchNothing();
    m_parts << column + QStringLiteral(" = ?");
    m_params << key;
    return *this;
}

Criteria& Criteria::dateRange(const QString& column, const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid() || from > to)
        return matchNothing();
    // Up to the start of the day after the end: a date-time on the last day
    // is in the range too.
    m_parts << QStringLiteral("%1 >= ? and %1 < ?").arg(column);
    m_params << from << to.addDays(1);
    return *this;
}

Criteria& Criteria::month(const QString& column, const QDate& dayInMonth)
{
    if (!dayInMonth.isValid())
        return matchNothing();
    m_parts << m_dialect.monthOf(column) + QStringLiteral(" = ?");
    m_params << dayInMonth.toString(QStringLiteral("yyyy-MM"));
    return *this;
}

Criteria& Criteria::anyOf(const QString& column, const QStringList& texts)
{
    if (texts.isEmpty())
        return matchNothing();
    QStringList marks;
    for (const QString& t : texts) {
        marks << QStringLiteral("?");
        m_params << orEmpty(t);
    }
    m_parts << QStringLiteral("%1 in (%2)").arg(column, marks.join(QStringLiteral(", ")));
    return *this;
}

Criteria& Criteria::condition(const QString& sql, const QVariantList& params)
{
    m_parts << QStringLiteral("(%1)").arg(sql);
    m_params << params;
    return *this;
}

QString Criteria::where() const
{
    return isEmpty() ? QString() : QStringLiteral(" where ") + conditions();
}

} // namespace lc
