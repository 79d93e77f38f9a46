#include "services/order_statistics.h"

#include "data/database.h"
#include "services/amounts.h"

namespace lc {

int OrderStatistics::run(Database& db, const QString& lineTable, const Criteria& criteria,
                         const std::function<void()>& readBack)
{
    Transaction tx(db);
    // One run at a time for the whole database. On SQLite the transaction
    // holds the write lock from its start; on PostgreSQL a second run waits
    // here until the first has committed.
    if (db.driver() == Driver::PostgreSQL)
        db.execute(QStringLiteral("LOCK TABLE temp_dingdan IN EXCLUSIVE MODE"));
    db.execute(QStringLiteral("DELETE FROM temp_dingdan"));
    int written = 0;
    storeSums(db, QStringLiteral("temp_dingdan"), {QStringLiteral("t_dingdannum"), QStringLiteral("t_goodsnum")}, [&] {
        written = db.execute(
            QStringLiteral("INSERT INTO temp_dingdan (t_ourserial, t_dingdannum, t_goodsnum) "
                           "SELECT %1.scod_ourserial, SUM(COALESCE(%1.scod_dingdannum, 0)), "
                           "SUM(COALESCE(%1.scod_goodsnum, 0)) "
                           "FROM %1 JOIN goodsdetail ON %1.scod_ourserial = goodsdetail.ourserial%2 "
                           "GROUP BY %1.scod_ourserial")
                .arg(lineTable, criteria.where()),
            criteria.params());
    });
    if (readBack)
        readBack();
    tx.commit();
    return written;
}

} // namespace lc
