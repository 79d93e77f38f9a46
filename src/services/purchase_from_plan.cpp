/*
 * Adds the components of one production plan to a purchase order in a single transaction. It reads
 * the plan's products and quantities, expands them all through one BomExpansion::expandEach call,
 * and sums the need per component in first-seen order. Each component then either raises its
 * existing caigoudetail line of the order or gets a new line. The result is the number of distinct
 * components handled.
 */
#include "services/purchase_from_plan.h"

#include "services/amounts.h"
#include "services/bom_expansion.h"

#include <QMap>
#include <QSqlQuery>
#include <QStringList>

namespace lc {

int PurchaseFromPlan::add(Database& db, const PurchaseHeader& header, const QString& plan, const QDate& deadline)
{
    Transaction tx(db);
    QList<QPair<QString, double>> products;
    {
        // Plan lines in id order, so components are visited in the order the plan lists its
        // products; an empty quantity counts 0.
        db.eachRow(QStringLiteral("SELECT scgi_ourserial, COALESCE(scgi_goodsnum, 0) FROM shengchangoodsinfo "
                                  "WHERE scgi_no = ? ORDER BY id"),
                   {plan}, [&](const QSqlQuery& q) {
                       products << qMakePair(q.value(0).toString(), q.value(1).toDouble());
                   });
    }
    // Needs per component, in the order they first appear.
    QStringList order;
    QMap<QString, double> need;
    QStringList names;
    for (const auto& product : std::as_const(products))
        names << product.first;
    // One expansion call for every product name; a product planned twice is looked up from the
    // same result.
    const QHash<QString, QList<BomComponent>> bills = BomExpansion::expandEach(db, names);
    for (const auto& [product, qty] : products) {
        for (const BomComponent& c : bills.value(product)) {
            if (!need.contains(c.component))
                order << c.component;
            // Example: product A planned 10 with component X at 2, and product B planned 5 with X
            // at 3, give X a need of 20 + 15 = 35. Each product and the running sum pass
            // checkedAmount.
            need[c.component] = checkedAmount(need.value(c.component) + checkedAmount(c.quantity * qty));
        }
    }
    const QDate today = QDate::currentDate();
    for (const QString& goods : std::as_const(order)) {
        const double n = need.value(goods);
        const QVariant existing = db.scalar(QStringLiteral("SELECT MIN(id) FROM caigoudetail WHERE scod_secono = ? AND "
                                                           "scod_ourserial = ?"),
                                            {header.number, goods});
        if (existing.isValid()) {
            // Ordered quantity rises by the need and shortfall falls by it. A line received in
            // full (shortfall 0) given 35 more drops to -35 and is "未完成" again. The last list
            // gives updateInRange the resulting expressions to check.
            updateInRange(db, QStringLiteral("caigoudetail"),
                          QStringLiteral("scod_dingdannum = COALESCE(scod_dingdannum, 0) + ?, "
                                         "scod_goodsnum = COALESCE(scod_goodsnum, 0) - ?, "
                                         "scod_state = CASE WHEN COALESCE(scod_goodsnum, 0) - ? >= 0 THEN '完成' "
                                         "ELSE '未完成' END"),
                          {n, n, n}, QStringLiteral("id = ?"), {existing},
                          {{QStringLiteral("COALESCE(scod_dingdannum, 0)"), n},
                           {QStringLiteral("COALESCE(scod_goodsnum, 0)"), -n}});
            continue;
        }
        // A component with no goodsdetail row gets price 0 through the test below.
        const QVariant price =
            db.scalar(QStringLiteral("SELECT COALESCE(goodsprice, 0) FROM goodsdetail WHERE ourserial = ?"), {goods});
        // A new line starts with shortfall -n, that is the whole need still to receive, and state
        // "未完成".
        db.execute(QStringLiteral("INSERT INTO caigoudetail (scod_secono, scod_kaidanriqi, scod_deadline, scod_addr, "
                                  "scod_price, scod_kdanhao, scod_kehuming, scod_shengchandan, scod_ourserial, "
                                  "scod_dingdannum, scod_goodsnum, scod_state) "
                                  "VALUES (?, ?, ?, '送货上门', ?, ?, ?, ?, ?, ?, ?, '未完成')"),
                   {header.number, today, deadline, price.isValid() ? price.toDouble() : 0.0,
                    header.supplierOrder, header.supplier, plan, goods, n, -n});
    }
    tx.commit();
    // Each component counted once, whether its line was inserted or raised.
    return int(order.size());
}

} // namespace lc
