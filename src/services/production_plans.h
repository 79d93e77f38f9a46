#pragma once
// Production plans made from customer-order lines, and the production
// statistics over plan lines.
//
// A plan is the set of plan lines (`shengchangoodsinfo`) that share one plan
// number; one customer order has at most one plan number. Saving the
// production quantity of an order line stores it on the order line and makes
// or updates the line's plan line, all in one transaction:
//   - the order's first planned line takes a new number from the counter
//     "SCJH" (a matched update of the counter; when another desk raised it
//     meanwhile the counter is read again and the next number taken);
//   - a further line of the order joins the order's plan number;
//   - a line planned before keeps its plan line, whose quantity, order
//     number and remark are written again.
// The counter row is locked first, so two desks planning the same order at
// once never make two plans of it.
//
//     const auto r = lc::ProductionPlans::saveOrderLine(db, lineId, 120.0);
//     // r.number == "000007"; r.newNumber when the order had no plan yet
#include "data/criteria.h"
#include "data/database.h"
#include "data/errors.h"
#include <QString>
#include <QVariant>
#include <functional>

namespace lc {

// A refusal of the plan rules; message() is the text the window shows.
class PlanError : public DataError {
public:
    using DataError::DataError;
};

struct PlanSaveResult {
    QString number;        // the plan number of the order
    qint64 planLineId = -1;
    bool newNumber = false;    // the save took a new number from the counter
    bool newLine = false;      // the save made the plan line
};

class ProductionPlans {
public:
    // "此记录已经处于完成状态不能开生产计划单"
    static QString finishedLineText();
    // The counter category of plan numbers ("SCJH").
    static QString counterCategory();

    // Stores `quantity` as the production quantity (`scod_xscnum`) of the
    // order line `orderLineId` and makes or updates its plan line (see above).
    // A new plan line takes from the order line its goods, delivery date and
    // packing text (`memon`, as remark), the grade "普通" and today's date.
    // Refused with PlanError when the line is "完成" or gone; CounterError
    // (the counter's digits are used up) and DataError leave nothing stored.
    static PlanSaveResult saveOrderLine(Database& db, qint64 orderLineId, double quantity,
                                        const QDate& today = QDate::currentDate());

    // The plan number of order `orderNumber` ("" when it has none).
    static QString planNumberOfOrder(Database& db, const QString& orderNumber);
};

// The production statistics: the plan lines that have an order line, joined
// with it and with the order line's goods, filtered by a condition over that
// join, totalled per product into the work table `temp_shenchan` (planned,
// stocked-in, ordered quantities and shortfalls; an empty value counts 0).
// One grouped statement in one transaction that first empties the work
// table, serialised against the runs of other desks (SQLite: the writing
// transaction; PostgreSQL: a lock on the work table). `readBack`, when given,
// runs inside the same transaction after the rows are written, so that a
// window's dataset reads this run's rows. Throws DataError; then the work
// table keeps the previous run's rows.
class ProductionStatistics {
public:
    // The join the statistics and the plan query read:
    //   shengchangoodsinfo join sellcontractdetail on scgi_dingdanid = sellcontractdetail.id
    //   join goodsdetail on scod_ourserial = ourserial
    static QString planJoin();
    // Returns the number of products written.
    static int run(Database& db, const Criteria& criteria, const std::function<void()>& readBack = {});
};

} // namespace lc
