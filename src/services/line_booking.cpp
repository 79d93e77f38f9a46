/*
 * Parses the texts of quantity, price, rate and amount entries into numbers, builds the stock-out
 * rule for delivery lines, and saves or deletes `kdgd_` lines. saveLine fills the line's total and
 * then hands the line and its stock change to StockMovement::saveLine. deleteLine removes a line
 * only while its quantity column is 0 or empty, inside its own transaction.
 */
#include "services/line_booking.h"

#include "data/field.h"
#include "services/amounts.h"

#include <cmath>

namespace lc {

namespace {

// Blank text counts as 0, so an unfilled field adds nothing instead of failing. Text that does not
// parse, or parses to a non-finite value, gives nullopt. For example, " 2.5 " gives 2.5, "" gives
// 0 and "abc" gives nullopt.
std::optional<double> numberOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

StockRule LineBooking::deliveryRule()
{
    StockRule r = StockRule::stockOut();
    r.goodsField = QStringLiteral("kdgd_ourserial");
    r.qtyField = QStringLiteral("kdgd_ssgoodsnum");
    r.negativeMessage = QStringLiteral("请注意库存不足，不能开单");
    return r;
}

std::optional<double> LineBooking::amountOf(const QString& quantity, const QString& price)
{
    const auto q = numberOf(quantity);
    const auto p = numberOf(price);
    // Either text failing makes the whole amount unknown. ("3", "") gives 3 x 0 = 0, but ("3",
    // "x") gives nullopt.
    if (!q || !p)
        return std::nullopt;
    return *q * *p;
}

std::optional<double> LineBooking::taxOf(const QString& rate, const QString& amount, bool* ok)
{
    // `ok` starts true, so a rate with no rule (nullopt) reads as accepted. Only an unparseable
    // amount under rate "17" sets it false. The rate is compared as exact text, so "17.0" has no
    // rule.
    if (ok)
        *ok = true;
    const QString r = rate.trimmed();
    if (r == QLatin1String("0"))
        return 0.0;
    if (r != QLatin1String("17"))
        return std::nullopt;
    const auto t = numberOf(amount);
    if (!t) {
        if (ok)
            *ok = false;
        return std::nullopt;
    }
    return *t - *t * 0.854700854700854773;
}

double LineBooking::saveLine(Dataset& line, const StockRule& rule)
{
    // A line in browse state returns 0 and moves no stock.
    if (!line.isEditing())
        return 0.0;
    // Editors push pending input into the fields first, so price and quantity are read as the user
    // typed them.
    emit line.updateRecord();
    const double price = checkedTyped(line.fieldByName(QStringLiteral("kdgd_price"))->asFloat());
    const double shipped = checkedTyped(line.fieldByName(QStringLiteral("kdgd_goodsnum"))->asFloat());
    // The total uses the shipped quantity `kdgd_goodsnum`. The stock change is driven by the
    // rule's own quantity column.
    line.fieldByName(QStringLiteral("kdgd_total"))->setValue(checkedAmount(price * shipped));
    return StockMovement::saveLine(line, rule);
}

bool LineBooking::deleteLine(Database& db, const StockRule& rule, const QString& lineTable, qint64 id)
{
    Transaction tx(db);
    // Checking the quantity and deleting happen in one statement, so a quantity stored meanwhile
    // by another desk keeps the line.
    const int n = db.execute(
        QStringLiteral("DELETE FROM %1 WHERE id = ? AND COALESCE(%2, 0) = 0").arg(lineTable, rule.qtyField), {id});
    // Nothing deleted: the count tells a line with a nonzero quantity (refused) from one already
    // gone (false). Both paths leave before commit.
    if (n == 0) {
        const bool exists =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(lineTable), {id}).toInt() > 0;
        if (exists)
            throw StockError(StockError::Reason::NotDeletable, notDeletableText());
        return false;
    }
    tx.commit();
    return true;
}

} // namespace lc
