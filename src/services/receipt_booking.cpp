/*
 * Books purchase receipt lines and keeps the goods' stock and the purchase-order line's shortfall
 * in step with them. Each save reads the stored line with a row lock, then book moves stock by the
 * change in accepted quantity and shortfall by the change in received quantity before the line
 * itself is written, all in one transaction. saveLine does this for a Dataset in edit or insert
 * state, and saveLineRow does it with plain statements. deleteLine removes only lines whose
 * quantities are zero or empty. book takes its differences from readStored's locked values, so the
 * two must run in that order within one transaction.
 */
#include "services/receipt_booking.h"

#include "data/errors.h"
#include "data/field.h"
#include "services/amounts.h"
#include "services/typed_line.h"

#include <QDate>
#include <cmath>

namespace lc {

namespace {

const QString kMissing = QStringLiteral("数据库中没有此产品号");
const QString kLineMissing = QStringLiteral("此记录已被其他用户删除，请重新打开单据");

// The stored state of a line: received and accepted quantities (NULL read as 0) and its link text.
// A new line keeps both quantities at 0.
struct Stored {
    double received = 0.0;
    double accepted = 0.0;
    QVariant orderLine;
};

Stored readStored(Database& db, qint64 id)
{
    // The FOR UPDATE lock makes a second desk saving the same line wait, so its differences are
    // taken from this save's result.
    QSqlQuery q = db.exec(QStringLiteral("SELECT COALESCE(kdgd_goodsnum, 0), COALESCE(kdgd_ssgoodsnum, 0), "
                                         "kdgd_dingdanid FROM caigourukugoodsinfo WHERE id = ?")
                              + db.dialect().forUpdate(),
                          {id});
    if (!q.next())
        throw StockError(StockError::Reason::LineMissing, kLineMissing);
    return {q.value(0).toDouble(), q.value(1).toDouble(), q.value(2)};
}

// Moves stock and order line from `stored` to the new quantities; both by
// relative updates.
void book(Database& db, const Stored& stored, const QVariant& orderLineText, double received, double accepted)
{
    // A link that is empty or not a whole number is refused as missing goods.
    const qint64 orderLine = ReceiptBooking::orderLineId(orderLineText);
    if (orderLine < 0)
        throw StockError(StockError::Reason::MissingGoods, kMissing);
    const QVariant goods =
        db.scalar(QStringLiteral("SELECT scod_ourserial FROM caigoudetail WHERE id = ?"), {orderLine});
    // The goods come from the order line; a deleted order line gives an invalid scalar.
    if (!goods.isValid())
        throw StockError(StockError::Reason::MissingGoods, kMissing);
    // A line moved to another order line (only by hand in the database) gives
    // its quantity back to the old one first.
    const qint64 oldLine = ReceiptBooking::orderLineId(stored.orderLine);
    double shortfallDelta = received - stored.received;
    if (oldLine >= 0 && oldLine != orderLine && stored.received != 0.0) {
        updateInRange(db, QStringLiteral("caigoudetail"),
                      QStringLiteral("scod_goodsnum = COALESCE(scod_goodsnum, 0) - ?, "
                                     "scod_state = CASE WHEN COALESCE(scod_goodsnum, 0) - ? >= 0 THEN '完成' "
                                     "ELSE '未完成' END"),
                      {stored.received, stored.received}, QStringLiteral("id = ?"), {oldLine},
                      {{QStringLiteral("COALESCE(scod_goodsnum, 0)"), -stored.received}});
        shortfallDelta = received;
    }
    // Example: stored accepted 5, now 7, so stock rises by 2; a lower value lowers stock with no
    // floor, per rule().
    StockMovement::moveStock(db, ReceiptBooking::rule(), goods.toString(), accepted - stored.accepted);
    // The state is taken from the shortfall after the change: 0 or more gives "完成", else "未完成".
    updateInRange(db, QStringLiteral("caigoudetail"),
                  QStringLiteral("scod_goodsnum = COALESCE(scod_goodsnum, 0) + ?, "
                                 "scod_state = CASE WHEN COALESCE(scod_goodsnum, 0) + ? >= 0 THEN '完成' "
                                 "ELSE '未完成' END"),
                  {shortfallDelta, shortfallDelta}, QStringLiteral("id = ?"), {orderLine},
                  {{QStringLiteral("COALESCE(scod_goodsnum, 0)"), shortfallDelta}});
}

// NaN or infinity from the field is refused, with the typed text shown in the message.
double finiteOrThrow(double v, const QString& text)
{
    if (!std::isfinite(v))
        throw StockError(StockError::Reason::InvalidValue, QStringLiteral("数量“%1”不是有效的数字").arg(text));
    return v;
}

} // namespace

StockRule ReceiptBooking::rule()
{
    // Starts from the stock-in rule. The goods field is cleared because a receipt line's goods
    // come from its order line. The quantity is the accepted one, with no lower limit.
    StockRule r = StockRule::stockIn();
    r.goodsField = QString();
    r.qtyField = QStringLiteral("kdgd_ssgoodsnum");
    r.noNegative = false;
    return r;
}

qint64 ReceiptBooking::orderLineId(const QVariant& text)
{
    if (!text.isValid() || text.isNull())
        return -1;
    bool ok = false;
    // Surrounding spaces are ignored: " 42 " gives 42, while "abc" and "-3" give -1.
    const qint64 id = text.toString().trimmed().toLongLong(&ok);
    return ok && id >= 0 ? id : -1;
}

bool ReceiptBooking::deleteLine(Database& db, qint64 id)
{
    Transaction tx(db);
    // The zero test and the delete happen in one statement, so a line given a quantity meanwhile
    // is not removed.
    const int n = db.execute(QStringLiteral("DELETE FROM caigourukugoodsinfo WHERE id = ? AND COALESCE(kdgd_goodsnum, 0) = 0 "
                                            "AND COALESCE(kdgd_ssgoodsnum, 0) = 0"),
                             {id});
    // No row deleted means either a non-zero line (refused) or a line already gone (false);
    // nothing was written in either case.
    if (n == 0) {
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM caigourukugoodsinfo WHERE id = ?"), {id}).toInt() > 0)
            throw StockError(StockError::Reason::NotDeletable, notDeletableText());
        return false;
    }
    tx.commit();
    return true;
}

QString ReceiptBooking::referencedText()
{
    return QStringLiteral("送货单中有该订单，所以不能删除");
}

void ReceiptBooking::saveLine(Dataset& line)
{
    if (!line.isEditing())
        return;
    emit line.updateRecord();
    Field* acceptedField = line.fieldByName(QStringLiteral("kdgd_ssgoodsnum"));
    Database& db = line.database();
    // The typed values are kept before anything is stored, to put back into the line if the
    // database fails.
    const TypedLine typed = TypedLine::of(line);
    try {
        // Only the accepted quantity is refused when empty.
        if (acceptedField->isNull())
            throw StockError(StockError::Reason::EmptyQuantity, emptyQuantityText());
        const double accepted = checkedTyped(finiteOrThrow(acceptedField->asFloat(), acceptedField->asString()));
        Field* receivedField = line.fieldByName(QStringLiteral("kdgd_goodsnum"));
        const double received = checkedTyped(finiteOrThrow(receivedField->asFloat(), receivedField->asString()));
        const double price = checkedTyped(line.fieldByName(QStringLiteral("kdgd_price"))->asFloat());
        // The amount is set on the field, so post() stores it with the line.
        line.fieldByName(QStringLiteral("kdgd_total"))->setValue(checkedAmount(price * received));

        Transaction tx(db);
        // An inserted line has no stored row: its quantities count as 0 and its stored link equals
        // the new one, so book does not take the moved-line branch.
        const bool isNew = line.state() == DatasetState::Insert;
        Stored stored;
        if (!isNew)
            stored = readStored(db, line.fieldByName(QStringLiteral("id"))->asLargeInt());
        else
            stored.orderLine = line.fieldByName(QStringLiteral("kdgd_dingdanid"))->value();
        // Stock and order line are moved before post() writes the line, all inside tx.
        book(db, stored, line.fieldByName(QStringLiteral("kdgd_dingdanid"))->value(), received, accepted);
        line.post();
        tx.commit();
    } catch (const DatabaseError&) {
        // The database failed (busy, the connection lost, ...) and rolled the
        // save back: the line keeps what was typed, to be saved again. A post
        // that went through before the commit failed is put back into an edit.
        if (!line.isEditing()) {
            // Errors while restoring are swallowed so the original database error is the one
            // rethrown.
            try {
                typed.restore(line);
            } catch (...) {
            }
        }
        throw;
    } catch (...) {
        // Nothing was stored: give the edit up and show the stored line.
        try {
            if (line.isEditing())
                line.cancel();
            // Re-reads the stored line so the window shows what the database holds after the
            // refusal.
            line.refresh();
        } catch (...) {
        }
        throw;
    }
}

qint64 ReceiptBooking::saveLineRow(Database& db, qint64 id, const QVariant& received, const QString& number,
                                   qint64 orderLine)
{
    // The same quantity is used as received and as accepted, so stock and shortfall both move by
    // its difference.
    const double qty = checkedTyped(typedQuantity(received));
    Transaction tx(db);
    if (id > 0) {
        const Stored stored = readStored(db, id);
        // The stored link serves as both old and new order line, so this path never moves a line
        // between order lines.
        book(db, stored, stored.orderLine, qty, qty);
        // The amount from the price as stored, refused beyond the range
        // before anything is written.
        const double largest = largestFactorFor(qty);
        // A stored price outside ±largest refuses the save by throwing before tx.commit().
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM caigourukugoodsinfo WHERE id = ? "
                                     "AND NOT (COALESCE(kdgd_price, 0) <= ? AND COALESCE(kdgd_price, 0) >= ?)"),
                      {id, largest, -largest})
                .toInt()
            > 0)
            throw StockError(StockError::Reason::OutOfRange, amountOutOfRangeText());
        // The amount is computed in SQL from the price as stored, with the same quantity bound
        // three times.
        db.execute(QStringLiteral("UPDATE caigourukugoodsinfo SET kdgd_goodsnum = ?, kdgd_ssgoodsnum = ?, "
                                  "kdgd_total = COALESCE(kdgd_price, 0) * ? WHERE id = ?"),
                   {qty, qty, qty, id});
    } else {
        // Without an order line the link is empty, and book refuses it with MissingGoods before
        // the insert.
        const QString ref = orderLine >= 0 ? QString::number(orderLine) : QString();
        Stored none;
        none.orderLine = ref;
        book(db, none, ref, qty, qty);
        const QDate today = QDate::currentDate();
        // A new row starts with price and amount 0, state "未结", and the month as yyyy-MM text of
        // today.
        QSqlQuery q = db.exec(QStringLiteral("INSERT INTO caigourukugoodsinfo (kdgd_kdinno, kdgd_dingdanid, kdgd_goodsnum, "
                                      "kdgd_ssgoodsnum, kdgd_price, kdgd_total, kdgd_riqi, kdgd_memo1, kdgd_state, "
                                      "kdgd_month) VALUES (?, ?, ?, ?, 0, 0, ?, '无', '未结', ?) RETURNING id"),
                              {number, ref, qty, qty, today, today.toString(QStringLiteral("yyyy-MM"))});
        // 0 when the insert returns no row.
        id = q.next() ? q.value(0).toLongLong() : 0;
    }
    tx.commit();
    return id;
}

} // namespace lc
