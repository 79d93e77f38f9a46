/*
 * Builds and runs the settlement queries for one side, customers or suppliers. A side is a line
 * table (kdgd_ columns) plus an order-line table, both joined to goodsdetail by joinedTables.
 * criteria turns a SettlementFilter into a Criteria whose where() and params() are appended after
 * the joined tables by every query here, so parameters bound before them must come first in the
 * list. priceLine and priceAll set price and amount from the stored accepted quantity, and
 * markSettled sets the state of chosen lines. totals and refillWorkTable sum accepted quantity and
 * kdgd_zhtotal per price, party and goods.
 */
#include "services/settlement.h"

#include "data/schema.h"
#include "services/amounts.h"
#include <QSqlQuery>

namespace lc {

namespace {

// Only trailing whitespace goes: "  A1  " becomes "  A1", and all-space text becomes empty.
QString rightTrimmed(const QString& s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}


} // namespace

SettlementSide SettlementSide::customers()
{
    return {QStringLiteral("kaidangoodsdetail"), QStringLiteral("sellcontractdetail")};
}

SettlementSide SettlementSide::suppliers()
{
    return {QStringLiteral("caigourukugoodsinfo"), QStringLiteral("caigoudetail")};
}

QString Settlement::joinedTables(const SettlementSide& s)
{
    // The link holds the order line's id as text: comparing it as text
    // never fails on a link that is not a number.
    return QStringLiteral("%1 join %2 on cast(%2.id as varchar(30)) = %1.kdgd_dingdanid "
                          "join goodsdetail on goodsdetail.ourserial = %2.scod_ourserial")
        .arg(s.lineTable, s.orderTable);
}

Criteria Settlement::criteria(const Database& db, const SettlementSide& s, const SettlementFilter& f)
{
    Criteria c(db.dialect());
    // The party name is trimmed and then passed through storedText, so it is compared as the
    // column stores it.
    if (f.party)
        // A longer name chosen from the party list was stored cut to the
        // column, so it is compared cut as well.
        c.exact(s.orderTable + ".scod_kehuming",
                Schema::global().storedText(s.orderTable, QStringLiteral("scod_kehuming"), f.party->trimmed()));
    // Goods number, name and size are typed: exact matches of typed text.
    if (f.goods)
        c.text(QStringLiteral("goodsdetail.ourserial"), rightTrimmed(*f.goods), true);
    if (f.name)
        c.text(QStringLiteral("goodsdetail.goodsnamecn"), rightTrimmed(*f.name), true);
    if (f.spec)
        c.text(QStringLiteral("goodsdetail.goodsspec"), rightTrimmed(*f.spec), true);
    if (f.category)
        c.equals(QStringLiteral("goodsdetail.catavalue"), *f.category);
    // An open end is passed as a null QDate: with only `from` set, the range runs from that date
    // with no upper bound.
    if (f.from || f.to)
        c.dateRange(s.lineTable + ".kdgd_riqi", f.from.value_or(QDate()), f.to.value_or(QDate()));
    if (f.state)
        c.exact(s.lineTable + ".kdgd_state", f.state->trimmed());
    return c;
}

QString Settlement::listSql(const SettlementSide& s, const Criteria& c)
{
    return QStringLiteral("select %1.*, %2.*, goodsdetail.* from ").arg(s.lineTable, s.orderTable) + joinedTables(s)
           + c.where();
}

bool Settlement::priceLine(Database& db, const SettlementSide& s, qint64 lineId, double price)
{
    // The amount from the quantity as stored, in the same statement; a
    // quantity whose amount would be out of range changes nothing.
    const double largest = largestFactorFor(checkedTyped(price));
    Transaction tx(db);
    // One statement both guards and writes: a NULL or out-of-range quantity makes it match no row.
    const int n = db.execute(QStringLiteral("update %1 set kdgd_price = ?, kdgd_total = kdgd_ssgoodsnum * ? "
                                            "where id = ? and kdgd_ssgoodsnum is not null "
                                            "and kdgd_ssgoodsnum <= ? and kdgd_ssgoodsnum >= ?")
                                 .arg(s.lineTable),
                             {price, price, lineId, largest, -largest});
    // No row changed, yet the line exists with a quantity, so the bound failed and the save is
    // refused. A missing line or an empty quantity just returns false.
    if (n == 0 && db.scalar(QStringLiteral("select count(*) from %1 where id = ? and kdgd_ssgoodsnum is not null")
                                .arg(s.lineTable),
                            {lineId})
                          .toInt()
                      > 0)
        throw StockError(StockError::Reason::OutOfRange, amountOutOfRangeText());
    tx.commit();
    return n == 1;
}

int Settlement::priceAll(Database& db, const SettlementSide& s, const Criteria& c, double price)
{
    const double largest = largestFactorFor(checkedTyped(price));
    const QString listed = QStringLiteral("select %1.id from ").arg(s.lineTable) + joinedTables(s) + c.where();
    Transaction tx(db);
    // Any listed line with an empty quantity makes the whole call return -1 with nothing changed.
    const QString emptyQuantity = QStringLiteral("select count(*) from %1 where id in (%2) and kdgd_ssgoodsnum is null")
                                      .arg(s.lineTable, listed);
    if (db.scalar(emptyQuantity, c.params()).toInt() > 0)
        return -1;
    QVariantList bounds{largest, -largest};
    // The bounds go before c.params() because their placeholders come before the listed subquery
    // in the statement.
    if (db.scalar(QStringLiteral("select count(*) from %1 where not (kdgd_ssgoodsnum <= ? and kdgd_ssgoodsnum >= ?) "
                                 "and id in (%2)")
                      .arg(s.lineTable, listed),
                  bounds + c.params())
            .toInt()
        > 0)
        throw StockError(StockError::Reason::OutOfRange, amountOutOfRangeText());
    // Both price placeholders precede the subquery's criteria parameters.
    QVariantList params{price, price};
    params += c.params();
    const int n = db.execute(
        QStringLiteral("update %1 set kdgd_price = ?, kdgd_total = kdgd_ssgoodsnum * ? where id in (%2)")
            .arg(s.lineTable, listed),
        params);
    tx.commit();
    return n;
}

int Settlement::markSettled(Database& db, const SettlementSide& s, const QList<qint64>& ids)
{
    // Example: 1200 ids run as statements of 500, 500 and 200 ids, each also binding kSettled
    // first.
    constexpr int kChunk = 500;   // bound parameters per statement
    Transaction tx(db);
    int changed = 0;
    for (int at = 0; at < ids.size(); at += kChunk) {
        const int n = std::min<int>(kChunk, int(ids.size()) - at);
        QVariantList params{kSettled};
        QStringList marks;
        for (int i = 0; i < n; ++i) {
            params << ids.at(at + i);
            marks << QStringLiteral("?");
        }
        // The affected-row counts of all chunks are summed; ids that match no line add nothing.
        changed += db.execute(
            QStringLiteral("update %1 set kdgd_state = ? where id in (%2)").arg(s.lineTable, marks.join(',')), params);
    }
    tx.commit();
    return changed;
}

namespace {

QString groupedSelect(const SettlementSide& s, const Criteria& c)
{
    // The price is part of the grouping, so one party's goods sold at two prices give two rows.
    return QStringLiteral("select %2.scod_kehuming, %2.scod_ourserial, sum(coalesce(%1.kdgd_ssgoodsnum, 0)), "
                          "%1.kdgd_price, sum(coalesce(%1.kdgd_zhtotal, 0)) from ")
               .arg(s.lineTable, s.orderTable)
           + Settlement::joinedTables(s) + c.where()
           // The price first: grouped by goods first, SQLite walks the order
           // lines in goods-number order through its index, one random read
           // per line, instead of scanning them once.
           + QStringLiteral(" group by %1.kdgd_price, %2.scod_kehuming, %2.scod_ourserial").arg(s.lineTable, s.orderTable);
}

} // namespace

QList<SettlementTotal> Settlement::totals(Database& db, const SettlementSide& s, const Criteria& c)
{
    QList<SettlementTotal> out;
    // All rows are read inside readingSums, and each summed value passes checkedAmount.
    readingSums([&] {
        db.eachRow(groupedSelect(s, c), c.params(), [&](const QSqlQuery& q) {
            SettlementTotal t;
            t.party = q.value(0).toString();
            t.goods = q.value(1).toString();
            t.quantity = checkedAmount(q.value(2).toDouble());
            // An empty price stays an invalid QVariant rather than becoming 0.
            t.price = q.value(3).isNull() ? QVariant() : QVariant(q.value(3).toDouble());
            t.total = checkedAmount(q.value(4).toDouble());
            out << t;
        });
    });
    return out;
}

int Settlement::refillWorkTable(Database& db, const SettlementSide& s, const Criteria& c,
                                const std::function<void()>& readBack)
{
    Transaction tx(db);
    // Locks the work table so runs by other desks wait; the delete and insert are part of the same
    // transaction.
    if (db.dialect().driver() == Driver::PostgreSQL)
        db.execute(QStringLiteral("LOCK TABLE temp_jiezhang IN EXCLUSIVE MODE"));
    db.execute(QStringLiteral("delete from temp_jiezhang"));
    int written = 0;
    // written is the number of grouped rows inserted, one per price, party and goods.
    storeSums(db, QStringLiteral("temp_jiezhang"), {QStringLiteral("t_goodsnum"), QStringLiteral("t_total")}, [&] {
        written = db.execute(
            QStringLiteral("insert into temp_jiezhang (t_custcomp, t_ourserial, t_goodsnum, t_price, t_total) ")
                + groupedSelect(s, c),
            c.params());
    });
    // Run before the commit so the caller reads this run's rows in the same transaction.
    if (readBack)
        readBack();
    tx.commit();
    return written;
}

} // namespace lc
