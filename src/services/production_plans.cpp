/*
 * Saves the production quantity of a customer-order line and makes or updates its plan line in
 * shengchangoodsinfo, and refills the production statistics work table. saveOrderLine locks the
 * counter row, reads the order line through readOrderLine, then either rewrites the line's
 * existing plan line or inserts one. A new plan line takes the order's existing plan number, or
 * for the order's first line a number from takeNumber. takeNumber and the initial lock both use
 * the Serial row of counterCategory(), so takeNumber must run inside saveOrderLine's transaction.
 * ProductionStatistics::run empties temp_shenchan and writes one grouped row per product from
 * planJoin() in one transaction.
 */
#include "services/production_plans.h"

#include "data/field.h"
#include "datamodule/document_counter.h"
#include "services/amounts.h"

#include <QDate>
#include <QSqlQuery>

namespace lc {

namespace {

// Compared exactly with scod_state; an order line in this state gets no plan line, and the save is
// refused with finishedLineText().
const QString kDone = QStringLiteral("完成");
// The grade every newly inserted plan line gets; updates of an existing plan line leave its grade
// alone.
const QString kNormalGrade = QStringLiteral("普通");
// A counter raised by another desk between the read and the matched update
// is read again; this many times before the conflict is reported.
constexpr int kCounterAttempts = 5;

// The order-line columns a save needs, in the order of readOrderLine's SELECT: order number, goods
// number, state, delivery date and the packing text from memon.
struct OrderLine {
    QString order;
    QString goods;
    QString state;
    QVariant deadline;
    QVariant packing;
};

// Throws PlanError when the row is gone, which stops the save before the quantity update further
// on is reached.
OrderLine readOrderLine(Database& db, qint64 id)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT scod_secono, scod_ourserial, scod_state, scod_deadline, memon "
                                         "FROM sellcontractdetail WHERE id = ?"),
                          {id});
    if (!q.next())
        throw PlanError(QStringLiteral("该订单记录已经不存在，请重新打开订单"));
    // Delivery date and packing stay QVariant, so a NULL in the order line is passed on as NULL to
    // the plan line.
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3), q.value(4)};
}

// Takes the next plan number with the matched counter update (inside the
// caller's transaction).
QString takeNumber(Database& db)
{
    // Example: the counter reads 7, so the number is DocumentNumberPadding(7), and the update only
    // matches while Seri_Num is still 7. One affected row means this call owns number 7 and the
    // counter is now 8. Zero rows means another desk raised it meanwhile, so the loop reads the
    // counter again.
    for (int attempt = 0; attempt < kCounterAttempts; ++attempt) {
        const QVariant read = db.scalar(QStringLiteral("SELECT Seri_Num FROM Serial WHERE seri_cata = ?"),
                                        {ProductionPlans::counterCategory()});
        // A missing counter row is not a race and is not retried.
        if (!read.isValid())
            throw DataError(QStringLiteral("没有编号类别 %1 的计数器记录").arg(ProductionPlans::counterCategory()));
        const int value = read.toInt();
        const QString number = DocumentNumberPadding(value);
        // An empty padded number means the value no longer fits the number's digits; further
        // attempts would not help.
        if (number.isEmpty())
            throw CounterError(QStringLiteral("编号已经用完（计数器 %1 超出编号位数），不能新建").arg(value));
        if (db.execute(QStringLiteral("UPDATE Serial SET Seri_Num = ? WHERE seri_cata = ? AND Seri_Num = ?"),
                       {value + 1, ProductionPlans::counterCategory(), value})
            == 1)
            return number;
    }
    // Reached only after kCounterAttempts matched updates have each found the counter already
    // moved.
    throw ConflictError();
}

} // namespace

QString ProductionPlans::finishedLineText()
{
    return QStringLiteral("此记录已经处于完成状态不能开生产计划单");
}

QString ProductionPlans::counterCategory()
{
    return QStringLiteral("SCJH");
}

QString ProductionPlans::planNumberOfOrder(Database& db, const QString& orderNumber)
{
    // ORDER BY id makes the oldest plan line's number the order's plan number. An order with no
    // plan line gives an empty string, which saveOrderLine reads as "take a new number".
    QSqlQuery q = db.exec(QStringLiteral("SELECT scgi_no FROM shengchangoodsinfo WHERE scgi_dingdanhao = ? "
                                         "ORDER BY id"),
                          {orderNumber});
    return q.next() ? q.value(0).toString() : QString();
}

PlanSaveResult ProductionPlans::saveOrderLine(Database& db, qint64 orderLineId, double quantity, const QDate& today)
{
    // The quantity is checked before the transaction opens, so a refused value locks nothing.
    checkedTyped(quantity);
    PlanSaveResult result;
    // Every write below belongs to this transaction and is kept only through the commit at the
    // end.
    Transaction tx(db);
    // The counter row is locked first: a second desk saving a line of the
    // same order waits here and then finds this order's plan number.
    db.scalar(QStringLiteral("SELECT Seri_Num FROM Serial WHERE seri_cata = ?") + db.dialect().forUpdate(),
              {counterCategory()});
    // Read only after the counter lock, so a state or deletion written by a desk that held the
    // lock is seen.
    const OrderLine line = readOrderLine(db, orderLineId);
    if (line.state == kDone)
        throw PlanError(finishedLineText());

    // The order line's quantity is written whether the plan line is then updated or newly made.
    db.execute(QStringLiteral("UPDATE sellcontractdetail SET scod_xscnum = ? WHERE id = ?"), {quantity, orderLineId});

    const QString orderPlan = planNumberOfOrder(db, line.order);
    // MIN over no rows yields one NULL value rather than no row, hence the isNull test below.
    const QVariant planned = db.scalar(
        QStringLiteral("SELECT MIN(id) FROM shengchangoodsinfo WHERE scgi_dingdanid = ?"), {orderLineId});
    if (planned.isValid() && !planned.isNull()) {
        // Planned before: quantity, order number and remark again; delivery
        // date, grade, product and selection stay.
        result.planLineId = planned.toLongLong();
        result.number = orderPlan;
        // scgi_no is set to the order's plan number again, so a plan line carrying another number
        // joins the oldest line's plan.
        db.execute(QStringLiteral("UPDATE shengchangoodsinfo SET scgi_no = ?, scgi_goodsnum = ?, scgi_dingdanhao = ?, "
                                  "scgi_memo = ? WHERE id = ?"),
                   {orderPlan, quantity, line.order, line.packing, result.planLineId});
    } else {
        result.newLine = true;
        if (orderPlan.isEmpty()) {
            // Only an order with no plan line yet draws from the counter; later lines of the order
            // reuse its number.
            result.number = takeNumber(db);
            result.newNumber = true;
        } else {
            result.number = orderPlan;
        }
        // scgi_riqi takes `today` converted as a DateTime column value; delivery date and remark
        // come from the order line.
        db.execute(QStringLiteral("INSERT INTO shengchangoodsinfo (scgi_no, scgi_dingdanid, scgi_dingdanhao, "
                                  "scgi_ourserial, scgi_goodsnum, scgi_riqi, scgi_deadline, scgi_dengji, scgi_memo) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {result.number, orderLineId, line.order, line.goods, quantity,
                    valueForColumn(today, ColumnType::DateTime, 0), line.deadline, kNormalGrade, line.packing});
        // The order line had no plan line before this insert, so the row just inserted is its only
        // one and MAX(id) returns its id.
        result.planLineId = db.scalar(QStringLiteral("SELECT MAX(id) FROM shengchangoodsinfo WHERE scgi_dingdanid = ?"),
                                      {orderLineId})
                                .toLongLong();
    }
    tx.commit();
    return result;
}

QString ProductionStatistics::planJoin()
{
    // Inner joins: plan lines whose order line or goods row is missing drop out of every query
    // built on this join.
    return QStringLiteral("shengchangoodsinfo join sellcontractdetail on shengchangoodsinfo.scgi_dingdanid = "
                          "sellcontractdetail.id join goodsdetail on sellcontractdetail.scod_ourserial = "
                          "goodsdetail.ourserial");
}

int ProductionStatistics::run(Database& db, const Criteria& criteria, const std::function<void()>& readBack)
{
    Transaction tx(db);
    // One run at a time for the whole database (see MaterialRequirements).
    if (db.driver() == Driver::PostgreSQL)
        db.execute(QStringLiteral("LOCK TABLE temp_shenchan IN EXCLUSIVE MODE"));
    // The delete is part of the transaction, so a failed run leaves the previous run's rows in
    // place.
    db.execute(QStringLiteral("DELETE FROM temp_shenchan"));
    int written = 0;
    // The four summed columns are named to storeSums together with the insert that fills them.
    storeSums(db, QStringLiteral("temp_shenchan"),
              {QStringLiteral("t_goodsnum"), QStringLiteral("t_ygoodsnum"), QStringLiteral("t_dingdan"),
               QStringLiteral("t_duanque")},
              [&] {
                  // One row per scgi_ourserial, so the affected-row count is the number of
                  // products returned to the caller.
                  written = db.execute(
                      QStringLiteral("INSERT INTO temp_shenchan (t_ourserial, t_goodsnum, t_ygoodsnum, t_dingdan, "
                                     "t_duanque) SELECT scgi_ourserial, SUM(COALESCE(scgi_goodsnum, 0)), "
                                     "SUM(COALESCE(scgi_ygoodsnum, 0)), SUM(COALESCE(scod_dingdannum, 0)), "
                                     "SUM(COALESCE(scod_goodsnum, 0)) FROM ")
                          + planJoin() + criteria.where() + QStringLiteral(" GROUP BY scgi_ourserial"),
                      criteria.params());
              });
    // Run before the commit so the caller reads this run's rows inside the same transaction.
    if (readBack)
        readBack();
    tx.commit();
    return written;
}

} // namespace lc
