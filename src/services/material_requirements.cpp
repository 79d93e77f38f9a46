/*
 * Builds the material requirement list. Demands from `caigou_wuliao` are expanded through the
 * per-unit bills from BomExpansion::expandEach and summed per component in memory by compute().
 * run() then replaces the rows of `temp_wuliao` in batches and reads them back joined with
 * `goodsdetail` for stock. Component numbers are cut to the work table's width before they are
 * grouped, so two numbers that agree up to that width share one row.
 */
#include "services/material_requirements.h"

#include "common/number_format.h"
#include "data/errors.h"
#include "data/field.h"
#include "services/amounts.h"
#include "services/bom_expansion.h"

#include <QHash>
#include <QSqlQuery>

namespace lc {

namespace {

// Widths of the work table's text columns (GBK bytes).
constexpr int kComponentWidth = 30;
constexpr int kRemarksWidth = 200;
constexpr int kRatioWidth = 50;
// 100 rows x 4 parameters gives 400 bound parameters per INSERT.
constexpr qsizetype kRowsPerInsert = 100;

// Shapes the text as a Text column of `width` through valueForColumn, so the in-memory rows match
// what the work table stores.
QString cut(const QString& text, int width)
{
    return valueForColumn(text, ColumnType::Text, width).toString();
}

// A missing or null quantity counts 0. A value that the Float column conversion turns into null,
// such as empty text, also counts 0.
double quantityOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0.0;
    const QVariant n = valueForColumn(v, ColumnType::Float, 0);
    return n.isNull() ? 0.0 : n.toDouble();
}

} // namespace

QList<Demand> MaterialRequirements::demandList(Database& db)
{
    QList<Demand> out;
    db.eachRow(QStringLiteral("SELECT ourserial, goodsnum FROM caigou_wuliao ORDER BY id"), {}, [&](const QSqlQuery& q) {
        // A null `goodsnum` stays a null QVariant, which quantityOf later reads as 0. Other values
        // are read as doubles.
        out << Demand{q.value(0).toString(), q.value(1).isNull() ? QVariant() : QVariant(q.value(1).toDouble())};
    });
    return out;
}

QList<RequirementRow> MaterialRequirements::compute(Database& db, const QList<Demand>& demands, bool withRatio)
{
    QList<RequirementRow> rows;
    QHash<QString, qsizetype> rowOf;                     // component -> index in rows
    // Every product's bill, per unit, read at once.
    QStringList products;
    for (const Demand& d : demands)
        products << d.product;
    const QHash<QString, QList<BomComponent>> bills = BomExpansion::expandEach(db, products);
    // expandEach leaves out products without bill rows; this empty list lets their demands add
    // nothing.
    const QList<BomComponent> none;
    for (const Demand& d : demands) {
        const double qty = quantityOf(d.quantity);
        const auto bill = bills.constFind(d.product);
        for (const BomComponent& c : bill == bills.constEnd() ? none : *bill) {
            // Example: P1 x 10 with component C1 at ratio 2 and memo "a", then P2 x 5 with C1 at
            // ratio 3 and memo "b". C1's row starts at 20 with remark "a". It then becomes 35 with
            // remark "ab". Its ratio text stays the first row's "2".
            const double ratio = c.ratio.isNull() ? 0.0 : c.ratio.toDouble();
            const double need = checkedAmount(ratio * qty);
            // The lookup key is the cut number, the same value the work table will hold.
            const QString component = cut(c.component, kComponentWidth);
            const auto at = rowOf.constFind(component);
            if (at == rowOf.constEnd()) {
                RequirementRow r;
                r.component = component;
                r.quantity = need;
                r.remarks = cut(c.memo, kRemarksWidth);
                if (withRatio)
                    r.ratio = cut(formatGeneral(ratio), kRatioWidth);
                rowOf.insert(component, rows.size());
                rows << r;
            } else {
                RequirementRow& r = rows[*at];
                r.quantity = checkedAmount(r.quantity + need);
                if (c.memo != r.remarks)
                    r.remarks = cut(r.remarks + c.memo, kRemarksWidth);
            }
        }
    }
    return rows;
}

QList<RequirementRow> MaterialRequirements::run(Database& db, const QList<Demand>& demands, bool withRatio,
                                                const std::function<void()>& readBack)
{
    Transaction tx(db);
    // One run at a time for the whole database. On SQLite the transaction
    // already holds the write lock from its start; on PostgreSQL a second
    // run waits here until the first has committed, then sees its rows.
    if (db.driver() == Driver::PostgreSQL)
        db.execute(QStringLiteral("LOCK TABLE temp_wuliao IN EXCLUSIVE MODE"));
    // The old rows are removed inside the locked transaction, so on failure they come back with
    // the rollback.
    db.execute(QStringLiteral("DELETE FROM temp_wuliao"));

    // compute() reads the bills inside the same transaction as the writes.
    const QList<RequirementRow> computed = compute(db, demands, withRatio);
    // The rows go in by a hundred per statement (four parameters each stays
    // below SQLite's smallest limit of bound parameters).
    for (qsizetype from = 0; from < computed.size(); from += kRowsPerInsert) {
        QStringList marks;
        QVariantList params;
        // The last batch is shorter: for example, 250 rows go in as 100, 100 and 50.
        for (qsizetype i = from; i < std::min(computed.size(), from + kRowsPerInsert); ++i) {
            const RequirementRow& r = computed.at(i);
            marks << QStringLiteral("(?, ?, ?, ?)");
            params << r.component << r.quantity << r.remarks
                   << (withRatio ? QVariant(r.ratio) : QVariant(QMetaType(QMetaType::QString)));
        }
        db.execute(QStringLiteral("INSERT INTO temp_wuliao (ourserial, goodsnum, beizhu, bili) VALUES ")
                       + marks.join(QLatin1Char(',')),
                   params);
    }

    QList<RequirementRow> result;
    // Rows come back sorted by component, then by work-table id. The LEFT JOIN keeps components
    // that have no goods row.
    db.eachRow(QStringLiteral("SELECT w.ourserial, w.goodsnum, w.beizhu, w.bili, g.GoodsNum, g.id FROM temp_wuliao w "
                              "LEFT JOIN goodsdetail g ON g.ourserial = w.ourserial ORDER BY w.ourserial, w.id"),
               {}, [&](const QSqlQuery& q) {
                   RequirementRow r;
                   r.component = q.value(0).toString();
                   r.quantity = q.value(1).toDouble();
                   r.remarks = q.value(2).toString();
                   r.ratio = q.value(3).toString();
                   // `stock` stays invalid when there is no goods row. It is 0.0 when the goods
                   // row exists but its `GoodsNum` is null.
                   if (!q.value(5).isNull())
                       r.stock = q.value(4).isNull() ? QVariant(0.0) : QVariant(q.value(4).toDouble());
                   result << r;
               });
    // readBack runs before commit, while the lock still keeps other runs from replacing these
    // rows.
    if (readBack)
        readBack();
    tx.commit();
    return result;
}

} // namespace lc
