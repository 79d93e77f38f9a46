#pragma once
// The material requirement run: demands for products (goods number and
// quantity) are expanded one level through the bill of materials and summed
// per component into the work table `temp_wuliao`, which the requirement
// list then prints with each component's stock.
//
// One run is one transaction that empties the work table, writes the new
// rows and reads them back, serialised against the runs of other users
// (SQLite: the writing transaction; PostgreSQL: a lock on the work table):
// two users never mix their rows, and a failed run leaves the previous
// result in place.
//
//     const auto demands = lc::MaterialRequirements::demandList(db);
//     const auto rows = lc::MaterialRequirements::run(db, demands, true);
#include "data/database.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace lc {

struct Demand {
    QString product;     // goods number of the product
    QVariant quantity;   // null or empty text counts as 0
};

// One row of the result, as the work table holds it after the run.
struct RequirementRow {
    QString component;   // goods number of the component
    double quantity = 0.0;
    QString remarks;     // the bill rows' remarks, joined
    QString ratio;       // ratio of the first bill row, as text ("" unless asked for)
    QVariant stock;      // the component's stock when the run read it back (invalid: no goods row)
};

class MaterialRequirements {
public:
    // The user's demand list (`caigou_wuliao`) in the order it was entered.
    static QList<Demand> demandList(Database& db);

    // The arithmetic alone, read from the bill of materials: for each demand
    // in order and each of its bill rows in order, the component's quantity
    // grows by ratio x demanded quantity; a component's first bill row makes
    // its row (its remark, and its ratio when `withRatio`); a later remark is
    // appended when it differs from the remarks built so far. Rows come in
    // the order components first appear. Nothing is written.
    static QList<RequirementRow> compute(Database& db, const QList<Demand>& demands, bool withRatio);

    // The run: empties `temp_wuliao`, writes compute()'s rows, reads them back
    // ordered by component (with each component's current stock) and returns
    // them, all in one transaction. `readBack`, when given, runs inside the
    // same transaction after the rows are written, so that a caller's dataset
    // on the work table reads this run's rows. Throws DataError; then the
    // work table keeps the previous run's rows.
    static QList<RequirementRow> run(Database& db, const QList<Demand>& demands, bool withRatio,
                                     const std::function<void()>& readBack = {});
};

} // namespace lc
