/*
 * Stores order lines of the `scod_` layout and keeps the shortfall `scod_goodsnum` and the goods'
 * available quantity in step with the ordered quantity `scod_dingdannum`. saveLine works through a
 * dataset and restores the user's edit when the transaction fails after the post. saveQuantity
 * makes the same change with plain statements through moveShortfall. deleteLine refuses lines with
 * an ordered quantity or with references. saveLine and saveQuantity write the line, move the
 * shortfall and call AvailableQuantity::rewrite within one Transaction. copyToLines is a single
 * update that does neither.
 */
#include "services/order_lines.h"

#include "data/field.h"
#include "data/schema.h"
#include "services/amounts.h"
#include "services/available_quantity.h"

#include <QPair>
#include <QSqlQuery>
#include <QStringList>

namespace lc {

namespace {

const QString kShortfall = QStringLiteral("scod_goodsnum");
const QString kOrdered = QStringLiteral("scod_dingdannum");
const QString kGoods = QStringLiteral("scod_ourserial");
const QString kLineMissing = QStringLiteral("此记录已被其他用户删除，请重新打开单据");

QString liveTableOf(Dataset& line)
{
    // A dataset without a base table cannot be written back, so it is refused before any
    // transaction starts.
    const QString table = line.baseTable();
    if (table.isEmpty())
        throw DataError(QStringLiteral("明细数据集不能写入数据表"));
    return table;
}

// The shortfall moves by (stored ordered quantity - new ordered quantity).
void moveShortfall(Database& db, const QString& table, qint64 id, double qty)
{
    // The SET reads the stored ordered quantity, so it must run before that column is overwritten.
    // Example: shortfall -10, stored ordered 10, new quantity 15 gives -10 + 10 - 15 = -15. Zero
    // rows updated means the line is gone.
    const int n = updateInRange(db, table, QStringLiteral("%1 = COALESCE(%1, 0) + COALESCE(%2, 0) - ?").arg(kShortfall, kOrdered),
                                {qty}, QStringLiteral("id = ?"), {id},
                                {{QStringLiteral("COALESCE(%1, 0) + COALESCE(%2, 0)").arg(kShortfall, kOrdered), -qty}});
    if (n == 0)
        throw OrderLineError(OrderLineError::Reason::LineMissing, kLineMissing);
}

// The services' reading of a quantity; an empty or invalid one is refused as
// an order line's empty quantity, with the text of its cause.
double quantityOf(const QVariant& qty)
{
    // An out-of-range value passes through as StockError. Every other refusal becomes an
    // order-line EmptyQuantity. Only a truly empty quantity gets the standard text; the others
    // keep their cause's message.
    try {
        return typedQuantity(qty);
    } catch (const StockError& e) {
        if (e.reason() == StockError::Reason::OutOfRange)
            throw;
        const bool empty = e.reason() == StockError::Reason::EmptyQuantity;
        throw OrderLineError(OrderLineError::Reason::EmptyQuantity,
                             empty ? OrderLines::emptyQuantityText() : e.message());
    }
}

// What the edit changed, to be put back into the line when the transaction
// failed after the post had ended the edit.
QList<QPair<QString, QVariant>> typedValues(Dataset& line)
{
    // Keeps the writable data fields, other than `id`, whose value differs from the value read; a
    // null equals only a null. On an inserted line every non-null value is kept. Example: an
    // ordered quantity changed from 5 to 7 is kept, while an unchanged 5 is not.
    QList<QPair<QString, QVariant>> values;
    const bool isNew = line.state() == DatasetState::Insert;
    for (Field* f : line.fields()) {
        if (f->kind() != FieldKind::Data || f->isReadOnly()
            || f->fieldName().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            continue;
        const QVariant v = f->value();
        const QVariant old = isNew ? QVariant() : f->oldValue();
        const bool same = (v.isNull() && old.isNull()) || (!v.isNull() && !old.isNull() && v == old);
        if (!same)
            values << qMakePair(f->fieldName(), v);
    }
    return values;
}

} // namespace

QString OrderLines::emptyQuantityText()
{
    return QStringLiteral("请输入数量");
}

void OrderLines::saveLine(Dataset& line)
{
    if (!line.isEditing())
        return;
    // Pending editor input reaches the fields before the empty-quantity check, which throws before
    // any transaction.
    emit line.updateRecord();
    Field* qtyField = line.fieldByName(kOrdered);
    if (qtyField->isNull())
        throw OrderLineError(OrderLineError::Reason::EmptyQuantity, emptyQuantityText());
    const double qty = checkedTyped(qtyField->asFloat());
    const QString goods = line.fieldByName(kGoods)->asString();
    const QString table = liveTableOf(line);
    const bool isNew = line.state() == DatasetState::Insert;
    Database& db = line.database();
    // Captured before the post, because the post ends the edit and the typed values would no
    // longer be at hand.
    const auto typed = typedValues(line);
    const qint64 id = isNew ? 0 : line.fieldByName(QStringLiteral("id"))->asLargeInt();
    Field* shortfall = line.fieldByName(kShortfall);

    try {
        Transaction tx(db);
        bool stale = false;
        double stored = 0.0;
        if (isNew) {
            // A new line has nothing fulfilled yet, so ordering 8 starts its shortfall at -8.
            shortfall->setValue(-qty);
        } else {
            // The shortfall moves by the ordered quantity's difference,
            // computed from the line as stored (locked until the commit).
            QSqlQuery q = db.exec(QStringLiteral("SELECT %1, COALESCE(%2, 0) FROM %3 WHERE id = ?")
                                          .arg(kShortfall, kOrdered, table)
                                      + db.dialect().forUpdate(),
                                  {id});
            if (!q.next())
                throw OrderLineError(OrderLineError::Reason::LineMissing, kLineMissing);
            const QVariant current = q.value(0);
            const double currentOrdered = q.value(1).toDouble();
            stored = checkedAmount(current.toDouble() + currentOrdered - qty);
            // The query is released before the post writes the same row.
            q.finish();
            shortfall->setValue(stored);
            // The post writes only what differs from the values this window
            // read: when a new value equals what was read while another desk
            // has changed the stored one, both are written here.
            const QVariant readShortfall = shortfall->oldValue();
            const QVariant readOrdered = qtyField->oldValue();
            // Example: the window read shortfall -12, then another desk made the stored shortfall
            // -10 with ordered 10. The user now saves quantity 12 over 10, so `stored` is -12,
            // equal to what was read, and the post would skip it. The explicit UPDATE writes both
            // columns instead.
            stale = (!readShortfall.isNull() && readShortfall.toDouble() == stored
                     && (current.isNull() || current.toDouble() != stored))
                    || (!readOrdered.isNull() && readOrdered.toDouble() == qty && currentOrdered != qty);
        }
        line.post();
        if (stale)
            db.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE id = ?").arg(table, kShortfall, kOrdered),
                       {stored, qty, id});
        // The rewrite follows the post, so the line's new quantity is counted.
        AvailableQuantity::rewrite(db, table, goods);
        tx.commit();
    } catch (...) {
        // The restore runs only when the post had ended the edit. A new line is appended again,
        // and an existing one is located by id and edited. The captured values are then put back.
        // Errors while restoring are swallowed, so the original exception is the one rethrown.
        if (!line.isEditing()) {
            // The post ended the edit before the failure: the edit comes back
            // with its values (nothing of it was stored).
            try {
                line.refresh();
                if (isNew)
                    line.append();
                else if (line.locate(QStringLiteral("id"), id))
                    line.edit();
                if (line.isEditing())
                    for (const auto& [name, value] : typed)
                        line.fieldByName(name)->setValue(value);
            } catch (...) {
            }
        }
        throw;
    }
}

void OrderLines::saveQuantity(Database& db, const QString& lineTable, qint64 id, const QVariant& qty,
                              const QVariantMap& otherColumns)
{
    // The quantity is refused before the transaction opens, so nothing is locked for an invalid
    // entry.
    const double q = checkedTyped(quantityOf(qty));
    Transaction tx(db);
    moveShortfall(db, lineTable, id, q);
    QStringList sets{kOrdered + QStringLiteral(" = ?")};
    QVariantList values{q};
    for (auto it = otherColumns.cbegin(); it != otherColumns.cend(); ++it) {
        const Column* c = Schema::global().column(lineTable, it.key());
        sets << it.key() + QStringLiteral(" = ?");
        // Values for columns known to the schema are shaped to that column's type and width; other
        // values are passed as given.
        values << (c ? valueForColumn(it.value(), c->type, c->width) : it.value());
    }
    values << id;
    db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(lineTable, sets.join(QStringLiteral(", "))), values);
    // The goods number is read after the update, so it reflects a goods column changed through
    // `otherColumns`.
    const QString goods = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(kGoods, lineTable), {id}).toString();
    AvailableQuantity::rewrite(db, lineTable, goods);
    tx.commit();
}

bool OrderLines::deleteLine(Database& db, const QString& lineTable, qint64 id,
                            const QList<OrderLineReference>& references)
{
    Transaction tx(db);
    const QVariant stored = db.scalar(
        QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE id = ?").arg(kOrdered, lineTable) + db.dialect().forUpdate(),
        {id});
    // No row gives an invalid value: the line was already deleted.
    if (!stored.isValid())
        return false;
    if (stored.toDouble() != 0.0)
        throw OrderLineError(OrderLineError::Reason::NotDeletable,
                             QStringLiteral("要删除此记录，先要把订单量改为0，再保存，然后猜可以删除"));
    for (const OrderLineReference& r : references) {
        // Tables that store the id as text are searched with its decimal form, for example "42".
        const QVariant key = r.asText ? QVariant(QString::number(id)) : QVariant(id);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(r.table, r.column), {key}).toInt() > 0)
            throw OrderLineError(OrderLineError::Reason::Referenced, r.refusal);
    }
    db.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(lineTable), {id});
    tx.commit();
    return true;
}

void OrderLines::copyToLines(Database& db, const QString& lineTable, const QString& number,
                             const QVariantMap& columns)
{
    // An empty map runs no statement.
    if (columns.isEmpty())
        return;
    QStringList sets;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        const Column* c = Schema::global().column(lineTable, it.key());
        sets << it.key() + QStringLiteral(" = ?");
        values << (c ? valueForColumn(it.value(), c->type, c->width) : it.value());
    }
    values << number;
    // Every line whose `scod_secono` equals `number` is updated in one statement. The statement
    // runs outside any transaction of its own.
    db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE scod_secono = ?").arg(lineTable, sets.join(QStringLiteral(", "))),
               values);
}

} // namespace lc
