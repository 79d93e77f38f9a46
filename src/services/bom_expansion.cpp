#include "services/bom_expansion.h"

#include "data/errors.h"
#include "services/amounts.h"

#include <QSqlQuery>

namespace lc {

namespace {

// The bill row the query stands on (columns id, component, ratio, memo from
// `first` on), for `quantity` units of its product.
BomComponent componentAt(const QSqlQuery& q, int first, double quantity)
{
    BomComponent c;
    c.id = q.value(first).toLongLong();
    c.component = q.value(first + 1).toString();
    c.ratio = q.value(first + 2).isNull() ? QVariant() : QVariant(q.value(first + 2).toDouble());
    c.quantity = c.ratio.isNull() ? 0.0 : checkedAmount(c.ratio.toDouble() * quantity);
    c.memo = q.value(first + 3).toString();
    return c;
}

// Products per statement: one bound parameter each, below SQLite's
// smallest limit of bound parameters (999).
constexpr qsizetype kProductsPerRead = 500;

} // namespace

QList<BomComponent> BomExpansion::expand(Database& db, const QString& product, double quantity)
{
    QList<BomComponent> out;
    db.eachRow(QStringLiteral("SELECT id, cpjg_bourserial, cpjg_num, cpjg_memo FROM chanpinjiegou "
                              "WHERE cpjg_ourserial = ? ORDER BY id"),
               {product}, [&](const QSqlQuery& q) { out << componentAt(q, 0, quantity); });
    return out;
}

QHash<QString, QList<BomComponent>> BomExpansion::expandEach(Database& db, const QStringList& products)
{
    QHash<QString, QList<BomComponent>> out;
    QStringList wanted = products;
    wanted.removeDuplicates();
    for (qsizetype from = 0; from < wanted.size(); from += kProductsPerRead) {
        const QStringList part = wanted.mid(from, kProductsPerRead);
        QStringList marks;
        QVariantList params;
        for (const QString& p : part) {
            marks << QStringLiteral("?");
            params << p;
        }
        db.eachRow(QStringLiteral("SELECT cpjg_ourserial, id, cpjg_bourserial, cpjg_num, cpjg_memo "
                                  "FROM chanpinjiegou WHERE cpjg_ourserial IN (%1) ORDER BY id")
                       .arg(marks.join(QLatin1Char(','))),
                   params, [&](const QSqlQuery& q) { out[q.value(0).toString()] << componentAt(q, 1, 1.0); });
    }
    return out;
}

QList<BomIssueLine> BomStockOut::run(Database& db, const StockRule& rule, const BomIssue& issue)
{
    if (issue.number.isEmpty())
        throw DataError(QStringLiteral("请先新建订单，然后再添加商品"));
    checkedTyped(issue.quantity);
    const QString lastLineSql =
        QStringLiteral("SELECT id, COALESCE(%1, 0) FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY id DESC LIMIT 1")
            .arg(rule.qtyField, issue.lineTable, issue.numberColumn, rule.goodsField)
        + db.dialect().forUpdate();
    // A component short of stock keeps its line as it was; its zero change
    // still checks that the goods exists, whatever its stock.
    StockRule keep = rule;
    keep.noNegative = false;

    QList<BomIssueLine> done;
    Transaction tx(db);
    // One need per component, in the order the components first appear.
    QHash<QString, qsizetype> at;
    for (const BomComponent& part : BomExpansion::expand(db, issue.product, issue.quantity)) {
        if (at.contains(part.component)) {
            double& need = done[at.value(part.component)].added;
            need = checkedAmount(need + part.quantity);
            continue;
        }
        at.insert(part.component, done.size());
        done << BomIssueLine{0, part.component, part.quantity, false};
    }
    for (BomIssueLine& line : done) {
        qint64 id = 0;
        double stored = 0.0;
        {
            QSqlQuery q = db.exec(lastLineSql, {issue.number, line.component});
            if (q.next()) {
                id = q.value(0).toLongLong();
                stored = q.value(1).toDouble();
            }
        }
        QVariantMap newLine;
        if (id <= 0) {
            newLine.insert(issue.numberColumn, issue.number);
            if (!issue.dateColumn.isEmpty())
                newLine.insert(issue.dateColumn, issue.date);
        }
        // The service moves the stock by the new quantity against the stored
        // one, that is by this run's need, in one conditional statement: a
        // shortage is what the database finds at that moment.
        const double quantity = checkedAmount(stored + line.added);
        try {
            line.lineId = StockMovement::saveLineRowInTransaction(db, rule, issue.lineTable, id, line.component,
                                                                  quantity, newLine);
        } catch (const StockError& e) {
            if (e.reason() != StockError::Reason::InsufficientStock)
                throw;
            line.added = 0.0;
            line.shortOfStock = true;
            line.lineId = StockMovement::saveLineRowInTransaction(db, keep, issue.lineTable, id, line.component,
                                                                  stored, newLine);
        }
    }
    tx.commit();
    return done;
}

} // namespace lc
