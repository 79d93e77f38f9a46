#pragma once
// The order statistics: ordered quantity and shortfall of the chosen order
// lines, totalled per goods into the work table `temp_dingdan`, which the
// statistics report prints. Customer-order lines and purchase-order lines
// share the line layout, so one run serves both order queries.
//
// One run is one transaction that empties the work table and refills it by
// one grouped statement, serialised against the runs of other users
// (SQLite: the writing transaction; PostgreSQL: a lock on the work table).
// `readBack`, when given, runs inside the same transaction after the rows
// are written, so a caller's dataset reads this run's rows and no other
// user's. On failure the work table keeps the previous run's rows.
//
//     lc::Criteria c(db.dialect());
//     c.condition("catavalue <> -1").text("ourserial", "P-1", true);
//     lc::OrderStatistics::run(db, "sellcontractdetail", c, [&] { q->open(); q->fetchAll(); });
#include "data/criteria.h"
#include "data/database.h"
#include <functional>

namespace lc {

class OrderStatistics {
public:
    // Lines of `lineTable` joined with their goods (a line whose goods is
    // missing counts nowhere) that `criteria` selects; per goods number the
    // sum of `scod_dingdannum` and of `scod_goodsnum`, empty values as 0.
    // Returns the number of goods written. Throws DataError.
    static int run(Database& db, const QString& lineTable, const Criteria& criteria,
                   const std::function<void()>& readBack = {});
};

} // namespace lc
