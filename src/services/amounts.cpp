/*
 * Enforces the range rule for numbers that services write or sum. Values a user types are
 * converted and checked against the typed limit, and computed products and sums against the stored
 * limit. Guarded SQL updates compare stored values against shifted limits instead of computing
 * sums. readingSums and storeSums catch overflow that the database itself produces, turning
 * PostgreSQL's failure and SQLite's infinity or NULL into the same OutOfRange refusal.
 */
#include "services/amounts.h"

#include "data/errors.h"
#include "data/field.h"

#include <cmath>

namespace lc {

QString amountOutOfRangeText()
{
    return numberTooLargeText();
}

double typedQuantity(const QVariant& qty)
{
    const auto invalid = [&qty] {
        return StockError(StockError::Reason::InvalidValue,
                          QStringLiteral("数量“%1”不是有效的数字").arg(qty.toString().trimmed()));
    };
    QVariant v;
    try {
        // NumberRefused is caught before the general DataError so its own message survives as the
        // OutOfRange cause; any other conversion failure becomes InvalidValue.
        v = valueForColumn(qty, ColumnType::Float, 0);
    } catch (const NumberRefused& e) {
        throw StockError(StockError::Reason::OutOfRange, e.message());
    } catch (const DataError&) {
        throw invalid();
    }
    if (v.isNull())
        throw StockError(StockError::Reason::EmptyQuantity, emptyQuantityText());
    if (v.metaType().id() != QMetaType::Double)   // a date or the like
        throw invalid();
    return v.toDouble();
}

double checkedAmount(double v)
{
    // The comparison uses >=, so a value equal to the limit is refused too; NaN fails isfinite.
    if (!std::isfinite(v) || std::abs(v) >= kStoredSumLimit)
        throw StockError(StockError::Reason::OutOfRange, amountOutOfRangeText());
    return v;
}

double checkedTyped(double v)
{
    if (!std::isfinite(v) || std::abs(v) >= kTypedNumberLimit)
        throw StockError(StockError::Reason::OutOfRange, amountOutOfRangeText());
    return v;
}

double largestFactorFor(double factor)
{
    if (!std::isfinite(factor))
        throw StockError(StockError::Reason::OutOfRange, amountOutOfRangeText());
    // A factor no larger than 1 in size cannot enlarge a stored number, so only the limit itself
    // is excluded. With a limit of 10^15 and a factor of 4, the result is the double just below
    // 2.5e14.
    if (std::abs(factor) <= 1.0)
        return std::nextafter(kStoredSumLimit, 0.0);
    // A step inside, so that the product of the two stays below the limit.
    return std::nextafter(kStoredSumLimit / std::abs(factor), 0.0);
}

RangeCondition sumStaysInRange(const QString& expr, double delta)
{
    if (!std::isfinite(delta))
        throw StockError(StockError::Reason::OutOfRange, amountOutOfRangeText());
    // Compares against a shifted limit rather than computing expr + delta. For delta 5: expr <
    // 10^15 - 5. For delta -3: expr > -10^15 + 3.
    if (delta > 0)
        return {QStringLiteral("%1 < ?").arg(expr), {kStoredSumLimit - delta}};
    if (delta < 0)
        return {QStringLiteral("%1 > ?").arg(expr), {-kStoredSumLimit - delta}};
    return {};
}

int updateInRange(Database& db, const QString& table, const QString& set, const QVariantList& setParams,
                  const QString& where, const QVariantList& whereParams, const QList<QPair<QString, double>>& sums)
{
    QStringList conditions;
    QVariantList conditionParams;
    for (const auto& [expr, delta] : sums) {
        const RangeCondition c = sumStaysInRange(expr, delta);
        if (c.sql.isEmpty())
            continue;
        conditions << c.sql;
        conditionParams += c.params;
    }
    int changed = 0;
    // The stored numbers summed in an expression may themselves add up to
    // more than PostgreSQL holds.
    readingSums([&] {
        if (conditions.isEmpty()) {
            changed = db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, set, where),
                                 setParams + whereParams);
            return;
        }
        const QString inRange = conditions.join(QStringLiteral(" AND "));
        // Refused before anything is written, so that no row of the update
        // changes when one of them would leave the range.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE (%2) AND NOT (%3)").arg(table, where, inRange),
                      whereParams + conditionParams)
                .toInt()
            > 0)
            throw StockError(StockError::Reason::OutOfRange, amountOutOfRangeText());
        changed = db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE (%3) AND %4").arg(table, set, where, inRange),
                             setParams + whereParams + conditionParams);
    });
    return changed;
}

void readingSums(const std::function<void()>& read)
{
    try {
        read();
    } catch (const DatabaseError& e) {
        // PostgreSQL refuses a float result it cannot hold.
        if (e.kind() == DatabaseError::Kind::OutOfRange)
            throw StockError(StockError::Reason::OutOfRange, amountOutOfRangeText());
        // Any other database failure passes through unchanged.
        throw;
    }
}

void storeSums(Database& db, const QString& table, const QStringList& columns, const std::function<void()>& write,
               const QString& where, const QVariantList& whereParams)
{
    readingSums(write);
    QStringList bad;
    QVariantList params;
    for (const QString& c : columns) {
        // A column fails when it is NULL or not strictly between -limit and +limit, which catches
        // infinity. Each column binds its own pair of limits, in column order.
        bad << QStringLiteral("%1 IS NULL OR NOT (%1 < ? AND %1 > ?)").arg(c);
        params << kStoredSumLimit << -kStoredSumLimit;
    }
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE (%2)").arg(table, bad.join(QStringLiteral(" OR ")));
    if (!where.isEmpty()) {
        // The where parameters go after all the column limits, matching the order of the
        // placeholders.
        sql += QStringLiteral(" AND (%1)").arg(where);
        params += whereParams;
    }
    if (db.scalar(sql + QStringLiteral(" LIMIT 1"), params).isValid())
        throw StockError(StockError::Reason::OutOfRange, amountOutOfRangeText());
}

} // namespace lc
