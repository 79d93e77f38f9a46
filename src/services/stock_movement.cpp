#include "services/stock_movement.h"
#include "services/typed_line.h"

#include "data/field.h"
#include "data/schema.h"
#include "services/amounts.h"

#include <QSqlQuery>
#include <cmath>
#include <optional>

namespace lc {

QString emptyQuantityText()
{
    return QStringLiteral("！数量不能为空");
}

QString notDeletableText()
{
    return QStringLiteral("要删除此记录，先要把订单量改为0，再保存，然后猜可以删除");
}

namespace {

const QString kMissingGoods = QStringLiteral("数据库中没有此产品号");
const QString kLineMissing = QStringLiteral("此记录已被其他用户删除，请重新打开单据");
const QString kInvalidValue = QStringLiteral("“%1”不是%2的有效值");
const QString kStockOutOfRange = QStringLiteral("数量太大，库存超出可以保存的范围");

// A value for a column of a line table, converted and cut as the column's
// field would do it. Columns the schema does not describe pass as given.
QVariant columnValue(const QString& table, const QString& column, const QVariant& v)
{
    const Column* c = Schema::global().column(table, column);
    if (!c)
        return v;
    try {
        return valueForColumn(v, c->type, c->width);
    } catch (const DataError&) {
        // Named as the window's column title names it, without its spacing.
        const QString name = QString(c->label.isEmpty() ? c->name : c->label).remove(QLatin1Char(' '));
        throw StockError(StockError::Reason::InvalidValue, kInvalidValue.arg(v.toString(), name));
    }
}

double sign(const StockRule& rule)
{
    return rule.direction == StockDirection::In ? 1.0 : -1.0;
}

// The line as the database holds it.
struct StoredLine {
    bool found = false;
    QString goods;
    QVariant qty;
    double quantity() const { return qty.isNull() ? 0.0 : qty.toDouble(); }
    bool savedAsZero() const { return !qty.isNull() && qty.toDouble() == 0.0; }
};

// On PostgreSQL a read of a stored line locks its row until the transaction
// ends, so that two saves of one line run one after the other and each
// computes its change from what the other stored. (SQLite runs writing
// transactions one at a time already.)
QString lockingRead(Database& db, const QString& select)
{
    return select + db.dialect().forUpdate();
}

// Reads the stored line.
StoredLine readStored(Database& db, const StockRule& rule, const QString& table, qint64 id)
{
    QSqlQuery q = db.exec(
        lockingRead(db, QStringLiteral("SELECT %1, %2 FROM %3 WHERE id = ?").arg(rule.qtyField, rule.goodsField, table)),
        {id});
    StoredLine s;
    if (q.next()) {
        s.found = true;
        s.qty = q.value(0);
        s.goods = q.value(1).toString();
    }
    return s;
}

// The same for a save, where an empty stored quantity counts as 0: the
// common case (the line keeps its goods) is one prepared look-up.
StoredLine readStoredForSave(Database& db, const StockRule& rule, const QString& table, qint64 id,
                             const QString& goods)
{
    const QVariant qty = db.scalar(lockingRead(db, QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE id = ? AND %3 = ?")
                                                       .arg(rule.qtyField, table, rule.goodsField)),
                                   {id, goods});
    if (qty.isValid()) {
        StoredLine s;
        s.found = true;
        s.qty = qty;
        s.goods = goods;
        return s;
    }
    return readStored(db, rule, table, id);   // gone, or moved to other goods
}

// Moves the stock for a line that had `stored` and now has `goods`/`qty`;
// returns the change applied to `goods`.
double applyChange(Database& db, const StockRule& rule, const StoredLine& stored, const QString& goods,
                   double qty)
{
    const double s = sign(rule);
    if (!stored.found || stored.goods == goods) {
        const double delta = s * (qty - stored.quantity());
        // Run even for a zero change: it also checks that the goods exists.
        StockMovement::moveStock(db, rule, goods, delta);
        return delta;
    }
    // The line now names other goods: take its stored effect off the old goods.
    if (stored.quantity() != 0.0)
        StockMovement::moveStock(db, rule, stored.goods, -s * stored.quantity());
    StockMovement::moveStock(db, rule, goods, s * qty);
    return s * qty;
}

// Before a stored line is deleted: puts its quantity back into stock, or
// (without putBack) insists that it was saved as 0. Returns the change.
double takeBackForDelete(Database& db, const StockRule& rule, const StoredLine& stored, bool putBack)
{
    if (!putBack) {
        if (!stored.savedAsZero())
            throw StockError(StockError::Reason::NotDeletable, notDeletableText());
        return 0.0;
    }
    if (stored.quantity() == 0.0)
        return 0.0;   // nothing to put back, even when the goods row is gone
    const double delta = -sign(rule) * stored.quantity();
    StockMovement::moveStock(db, rule, stored.goods, delta);
    return delta;
}

template <typename F>
void quietly(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

qint64 currentId(Dataset& line)
{
    return line.fieldByName(QStringLiteral("id"))->asLargeInt();
}

QString liveTableOf(Dataset& line)
{
    const QString table = line.baseTable();
    if (table.isEmpty())
        throw DataError(QStringLiteral("明细数据集不能写入数据表"));
    return table;
}

} // namespace

StockRule StockRule::stockIn(const QString& goodsTable)
{
    StockRule r;
    r.goodsTable = goodsTable;
    r.direction = StockDirection::In;
    return r;
}

StockRule StockRule::stockOut(const QString& goodsTable)
{
    StockRule r;
    r.goodsTable = goodsTable;
    r.direction = StockDirection::Out;
    return r;
}

QString StockRule::insufficientText() const
{
    if (!negativeMessage.isEmpty())
        return negativeMessage;
    return direction == StockDirection::Out
               ? QStringLiteral("库存已经不足")
               : QStringLiteral("库存为负数，或者检查以前操作是否有错，看看这个货物是否已经开单");
}

void StockMovement::moveStock(Database& db, const StockRule& rule, const QString& goods, double delta)
{
    if (!std::isfinite(delta))
        throw StockError(StockError::Reason::OutOfRange, kStockOutOfRange);
    // The conditions only compare: neither database is asked for a sum it
    // cannot hold (SQLite would store infinity, PostgreSQL fail with its own
    // text). The bounds are a step inside the largest double, so the new
    // stock always fits.
    QString sql = QStringLiteral("UPDATE %1 SET GoodsNum = COALESCE(GoodsNum, 0) + ? WHERE ourserial = ?")
                      .arg(rule.goodsTable);
    QVariantList params{delta, goods};
    if (rule.noNegative) {
        sql += QStringLiteral(" AND COALESCE(GoodsNum, 0) >= ?");
        params << -delta;
    }
    if (delta > 0 || !rule.noNegative) {
        const RangeCondition inRange = sumStaysInRange(QStringLiteral("COALESCE(GoodsNum, 0)"), delta);
        if (!inRange.sql.isEmpty()) {
            sql += QStringLiteral(" AND ") + inRange.sql;
            params += inRange.params;
        }
    }
    if (db.execute(sql, params) > 0)
        return;
    // No row changed: a missing goods, a refused stock, or a sum out of range.
    // Another desk's change of the row may have committed since the update
    // read it: the cause is decided on the row as it stands now, locked until
    // this transaction ends, and when that stock allows the move it is made.
    std::optional<Transaction> own;
    if (!db.inTransaction())
        own.emplace(db);
    const QVariant stock =
        db.scalar(QStringLiteral("SELECT COALESCE(GoodsNum, 0) FROM %1 WHERE ourserial = ?").arg(rule.goodsTable)
                      + db.dialect().forUpdate(),
                  {goods});
    if (!stock.isValid())
        throw StockError(StockError::Reason::MissingGoods, kMissingGoods);
    if (rule.noNegative && !(stock.toDouble() >= -delta))
        throw StockError(StockError::Reason::InsufficientStock, rule.insufficientText());
    // The stock covers the change: only the range can refuse it now.
    if (db.execute(sql, params) == 0)
        throw StockError(StockError::Reason::OutOfRange, kStockOutOfRange);
    if (own)
        own->commit();
}

double StockMovement::saveLine(Dataset& line, const StockRule& rule)
{
    if (!line.isEditing())
        return 0.0;
    // Let bound widgets hand over their pending text first.
    emit line.updateRecord();
    Field* qtyField = line.fieldByName(rule.qtyField);
    if (qtyField->isNull())
        throw StockError(StockError::Reason::EmptyQuantity, emptyQuantityText());
    const double qty = checkedTyped(qtyField->asFloat());
    Field* goodsField = line.fieldByName(rule.goodsField);
    const QString goods = goodsField->asString();
    const QString table = liveTableOf(line);
    const bool isNew = line.state() == DatasetState::Insert;
    Database& db = line.database();
    const TypedLine typed = TypedLine::of(line);

    double delta = 0.0;
    try {
        Transaction tx(db);
        StoredLine stored;
        if (!isNew) {
            stored = readStoredForSave(db, rule, table, currentId(line), goods);
            if (!stored.found)
                throw StockError(StockError::Reason::LineMissing, kLineMissing);
        }
        delta = applyChange(db, rule, stored, goods, qty);
        // The post writes only the columns this window changed. When another
        // desk changed the line's goods or quantity after this window read
        // it, the columns this window left alone would keep the other desk's
        // values while the stock moved to ours: write both with the change.
        const bool readStale = !isNew
            && (stored.goods != goodsField->oldValue().toString()
                || stored.quantity() != qtyField->oldValue().toDouble());
        const qint64 id = isNew ? 0 : currentId(line);
        line.post();
        if (readStale)
            db.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE id = ?")
                           .arg(table, rule.goodsField, rule.qtyField),
                       {goods, qty, id});
        tx.commit();
    } catch (...) {
        // Rolled back. A post that went through before the commit failed left
        // the dataset showing a row the database does not hold: re-read it
        // and put what was typed back into an edit.
        if (!line.isEditing())
            quietly([&] { typed.restore(line); });
        throw;
    }
    return delta;
}

double StockMovement::deleteLine(Dataset& line, const StockRule& rule, bool putBack)
{
    if (line.state() == DatasetState::Insert) {
        line.cancel();   // never stored: no stock effect
        return 0.0;
    }
    if (line.isEditing())
        line.cancel();
    if (line.isEmpty())
        return 0.0;
    const QString table = liveTableOf(line);
    Database& db = line.database();
    double delta = 0.0;
    bool gone = false;
    {
        Transaction tx(db);
        const StoredLine stored = readStored(db, rule, table, currentId(line));
        if (!stored.found) {
            gone = true;   // already deleted elsewhere: nothing to put back
        } else {
            delta = takeBackForDelete(db, rule, stored, putBack);
            line.remove();
        }
        tx.commit();
    }
    if (gone)
        line.refresh();
    return delta;
}

qint64 StockMovement::saveLineRow(Database& db, const StockRule& rule, const QString& lineTable, qint64 id,
                                  const QString& goodsNumber, const QVariant& qty,
                                  const QVariantMap& otherColumns)
{
    checkedTyped(typedQuantity(qty));
    Transaction tx(db);
    id = saveLineRowInTransaction(db, rule, lineTable, id, goodsNumber, qty, otherColumns);
    tx.commit();
    return id;
}

qint64 StockMovement::saveLineRowInTransaction(Database& db, const StockRule& rule, const QString& lineTable,
                                               qint64 id, const QString& goodsNumber, const QVariant& qty,
                                               const QVariantMap& otherColumns)
{
    if (!db.inTransaction())
        throw DataError(QStringLiteral("The line must be saved inside a transaction"));
    const double quantity = typedQuantity(qty);
    const QString goods = columnValue(lineTable, rule.goodsField, goodsNumber).toString();
    QVariantMap others;
    for (auto it = otherColumns.cbegin(); it != otherColumns.cend(); ++it)
        others.insert(it.key(), columnValue(lineTable, it.key(), it.value()));
    StoredLine stored;
    if (id > 0) {
        stored = readStoredForSave(db, rule, lineTable, id, goods);
        if (!stored.found)
            throw StockError(StockError::Reason::LineMissing, kLineMissing);
    }
    applyChange(db, rule, stored, goods, quantity);

    // Write only what changes (the goods number is indexed).
    QStringList columns{rule.qtyField};
    QVariantList values{quantity};
    if (id <= 0 || stored.goods != goods) {
        columns << rule.goodsField;
        values << goods;
    }
    for (auto it = others.cbegin(); it != others.cend(); ++it) {
        columns << it.key();
        values << it.value();
    }
    if (id > 0) {
        QStringList sets;
        for (const QString& c : std::as_const(columns))
            sets << c + QStringLiteral(" = ?");
        values << id;
        db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(lineTable, sets.join(QStringLiteral(", "))),
                   values);
    } else {
        const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        QSqlQuery q = db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING id")
                                  .arg(lineTable, columns.join(QStringLiteral(", ")), marks),
                              values);
        if (!q.next())
            throw DataError(QStringLiteral("新明细的编号读取失败"));
        id = q.value(0).toLongLong();
    }
    return id;
}

double StockMovement::deleteLineRow(Database& db, const StockRule& rule, const QString& lineTable, qint64 id,
                                    bool putBack)
{
    Transaction tx(db);
    const StoredLine stored = readStored(db, rule, lineTable, id);
    if (!stored.found)
        return 0.0;
    const double delta = takeBackForDelete(db, rule, stored, putBack);
    db.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(lineTable), {id});
    tx.commit();
    return delta;
}

} // namespace lc
