#pragma once
// Criteria of a search window turned into one WHERE clause with bound
// parameters. Each ticked criterion adds one condition; they are joined with
// "and" in the order they were added, and the parameters follow the same
// order. User text is always a parameter, never part of the SQL.
//
//     lc::Criteria c(db.dialect());
//     if (chkName->isChecked()) c.contains("goodsnamecn", txtName->text());
//     if (chkDate->isChecked()) c.dateRange("goin_riqi", qi->date(), zhi->date());
//     q->setSql("select * from crukugoodsinfo" + c.where() + " order by goin_no desc", c.params());
//
// Typed text and values taken from rows: text() is the text a user typed in a
// search box, looked for without its control characters, as a field stores
// typed text; contains() is typed text too (Dialect::containsPattern). The
// texts of exact() and anyOf() are looked for as given, so that a value taken
// from a row (a choice from a list) finds that row, also one stored with a
// control character before such characters were dropped.
//
// Match rules:
// - exact(): the column equals the text, case and spaces included. Empty text
//   matches the empty text only; a NULL column never matches.
// - contains(): the column holds the text anywhere; '%', '_' and '\' in the
//   text match themselves. ASCII letters match in either case on both
//   drivers (other letters as the driver's LIKE has it; Chinese has no case).
//   Empty text matches every row whose column holds a value, not a NULL
//   column.
// - A null QString counts as the empty text (a box with nothing typed).
// - equals(): the column equals a key (a lookup table's id); no key (invalid
//   or null) matches nothing.
// - dateRange(): from the first day to the last day, both included, for date
//   and date-time columns alike; a start after the end, or a missing date,
//   matches nothing; a NULL date never matches.
// - month(): the month "yyyy-MM" of a date column is the month of the date.
// - anyOf(): the column equals one of the texts; an empty list matches nothing.
// - condition(): a fixed condition the program writes itself (a hidden
//   category, a join), with parameters of its own.
#include "data/dialect.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace lc {

class Criteria {
public:
    explicit Criteria(const Dialect& dialect) : m_dialect(dialect) {}

    Criteria& exact(const QString& column, const QString& text);
    Criteria& contains(const QString& column, const QString& text);
    // exact() or contains(), as a "精确查找" / "模糊查找" choice says.
    Criteria& text(const QString& column, const QString& text, bool exactMatch);
    Criteria& equals(const QString& column, const QVariant& key);
    Criteria& dateRange(const QString& column, const QDate& from, const QDate& to);
    Criteria& month(const QString& column, const QDate& dayInMonth);
    Criteria& anyOf(const QString& column, const QStringList& texts);
    Criteria& condition(const QString& sql, const QVariantList& params = {});

    bool isEmpty() const { return m_parts.isEmpty(); }
    // "a and b", or "" without criteria.
    QString conditions() const { return m_parts.join(QStringLiteral(" and ")); }
    // " where a and b", or "" without criteria: appended to a SELECT.
    QString where() const;
    QVariantList params() const { return m_params; }

private:
    Criteria& matchNothing();
    Dialect m_dialect;
    QStringList m_parts;
    QVariantList m_params;
};

} // namespace lc
