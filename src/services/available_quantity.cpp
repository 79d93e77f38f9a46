/*
 * Computes the open shortfall of a goods item from its unfinished order lines, applies the
 * availability rule, and writes the result through a range-guarded update, so the stored stock is
 * read inside the update statement itself.
 */
#include "services/available_quantity.h"

#include "services/amounts.h"

#include <QVariant>

namespace lc {

double AvailableQuantity::openShortfall(Database& db, const QString& lineTable, const QString& goods)
{
    double sum = 0;
    readingSums([&] {
        sum = checkedAmount(db.scalar(QStringLiteral("SELECT COALESCE(SUM(scod_goodsnum), 0) FROM %1 "
                                                     "WHERE scod_ourserial = ? AND scod_state = ?")
                                          .arg(lineTable),
                                      {goods, QStringLiteral("未完成")})
                                .toDouble());
    });
    return sum;
}

double AvailableQuantity::of(double stock, double openShortfall)
{
    // With stock 10: a shortfall of -4 gives 6, and -12 gives 0, since 12 >= 10.
    return -openShortfall >= stock ? 0.0 : stock + openShortfall;
}

void AvailableQuantity::rewrite(Database& db, const QString& lineTable, const QString& goods)
{
    const double s = openShortfall(db, lineTable, goods);
    // The stock is the one stored now, read by the update itself; a sum out
    // of range writes nothing.
    updateInRange(db, QStringLiteral("goodsdetail"),
                  QStringLiteral("kygoodsnum = CASE WHEN ? >= COALESCE(GoodsNum, 0) THEN 0 "
                                 "ELSE COALESCE(GoodsNum, 0) + ? END"),
                  {-s, s}, QStringLiteral("ourserial = ?"), {goods}, {{QStringLiteral("COALESCE(GoodsNum, 0)"), s}});
}

} // namespace lc
