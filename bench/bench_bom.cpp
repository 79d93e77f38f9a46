// The bill-of-materials services on SQLite, each beside the same work done
// by hand-written statements in one transaction:
//  - the material requirement run over a demand list of 1,000 products
//    (emptying the work table, the one-level expansion summed per component,
//    the rows written and read back with each component's stock);
//  - the materials stock-out of a product of 200 components onto one
//    document (each component's last line raised and its stock lowered
//    under the no-negative rule).
//
// Data: 100k goods, 1,000 products of 10 components each (10k bill rows)
// plus one product of 200 components, and the demand list, generated at
// start in a temporary database file.
#include "bench_support.h"
#include "data/database.h"
#include "services/bom_expansion.h"
#include "services/material_requirements.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using lcbench::goodsNumber;

constexpr int kGoods = 100000;
constexpr int kProducts = 1000;
constexpr int kComponentsPerProduct = 10;
constexpr int kBigComponents = 200;
const QString kBig = QStringLiteral("BIG");
const QString kDocument = QStringLiteral("000001");

QString productNumber(int i)
{
    return QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
}

void generate(lc::Database& db)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    lcbench::insertGoods(c, kGoods, 1e12);
    QSqlQuery bom(c);
    bom.prepare("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num, cpjg_memo) VALUES (?, ?, ?, ?)");
    for (int p = 0; p < kProducts; ++p) {
        for (int k = 0; k < kComponentsPerProduct; ++k) {
            bom.addBindValue(productNumber(p));
            // Products share components: 10k rows over about 3,000 components.
            bom.addBindValue(goodsNumber((p * 7 + k * 331) % 3000));
            bom.addBindValue(double(1 + k % 4) / 2.0);
            bom.addBindValue(k % 3 == 0 ? QStringLiteral("外购") : QString());
            bom.exec();
        }
    }
    for (int k = 0; k < kBigComponents; ++k) {
        bom.addBindValue(kBig);
        bom.addBindValue(goodsNumber(50000 + k * 17));
        bom.addBindValue(1.5);
        bom.addBindValue(QString());
        bom.exec();
    }
    QSqlQuery demand(c);
    demand.prepare("INSERT INTO caigou_wuliao (ourserial, goodsnum) VALUES (?, ?)");
    for (int p = 0; p < kProducts; ++p) {
        demand.addBindValue(productNumber(p));
        demand.addBindValue(double(1 + p % 7));
        demand.exec();
    }
    QSqlQuery header(c);
    header.exec(QStringLiteral("INSERT INTO cchukugoods (ckgo_no) VALUES ('%1')").arg(kDocument));
    c.commit();
    QSqlQuery(c).exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

void BM_Requirements_Service(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    for (auto _ : state) {
        const auto demands = lc::MaterialRequirements::demandList(db);
        benchmark::DoNotOptimize(lc::MaterialRequirements::run(db, demands, true));
    }
}
BENCHMARK(BM_Requirements_Service)->Unit(benchmark::kMillisecond);

// The baseline: the same tables, one transaction, the sum done by the
// database in one INSERT ... SELECT ... GROUP BY, and the result read back
// with the stock.
void BM_Requirements_PlainSql(benchmark::State& state)
{
    QSqlDatabase c = lc::Database::instance().connection();
    QSqlQuery clear(c), fill(c), read(c);
    clear.prepare("DELETE FROM temp_wuliao");
    fill.prepare("INSERT INTO temp_wuliao (ourserial, goodsnum, beizhu, bili) "
                 "SELECT b.cpjg_bourserial, SUM(COALESCE(b.cpjg_num, 0) * COALESCE(d.goodsnum, 0)), "
                 "MIN(b.cpjg_memo), MIN(b.cpjg_num) FROM caigou_wuliao d "
                 "JOIN chanpinjiegou b ON b.cpjg_ourserial = d.ourserial "
                 "GROUP BY b.cpjg_bourserial ORDER BY MIN(d.id)");
    read.prepare("SELECT w.ourserial, w.goodsnum, w.beizhu, w.bili, g.GoodsNum FROM temp_wuliao w "
                 "LEFT JOIN goodsdetail g ON g.ourserial = w.ourserial ORDER BY w.ourserial, w.id");
    for (auto _ : state) {
        c.transaction();
        clear.exec();
        fill.exec();
        read.exec();
        int rows = 0;
        while (read.next()) {
            benchmark::DoNotOptimize(read.value(1));
            ++rows;
        }
        c.commit();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_Requirements_PlainSql)->Unit(benchmark::kMillisecond);

void BM_BomStockOut_Service(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    lc::BomIssue issue;
    issue.lineTable = QStringLiteral("cchukugoodsinfo");
    issue.number = kDocument;
    issue.product = kBig;
    issue.quantity = 2.0;
    const lc::StockRule out = lc::StockRule::stockOut();
    for (auto _ : state)
        benchmark::DoNotOptimize(lc::BomStockOut::run(db, out, issue));
}
BENCHMARK(BM_BomStockOut_Service)->Unit(benchmark::kMillisecond);

// The baseline: the bill read, then per component the last line found, the
// stock lowered under the no-negative condition and the line raised (or
// made), all in one transaction with statements prepared once.
void BM_BomStockOut_PlainSql(benchmark::State& state)
{
    QSqlDatabase c = lc::Database::instance().connection();
    QSqlQuery bill(c), last(c), stock(c), raise(c), insert(c);
    bill.prepare("SELECT cpjg_bourserial, cpjg_num FROM chanpinjiegou WHERE cpjg_ourserial = ? ORDER BY id");
    last.prepare("SELECT id FROM cchukugoodsinfo WHERE goin_no = ? AND goin_ourserial = ? ORDER BY id DESC LIMIT 1");
    stock.prepare("UPDATE goodsdetail SET GoodsNum = COALESCE(GoodsNum, 0) - ? WHERE ourserial = ? "
                  "AND COALESCE(GoodsNum, 0) >= ?");
    raise.prepare("UPDATE cchukugoodsinfo SET goin_goodsnum = COALESCE(goin_goodsnum, 0) + ? WHERE id = ?");
    insert.prepare("INSERT INTO cchukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) VALUES (?, ?, ?, ?)");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const double quantity = 2.0;
    for (auto _ : state) {
        c.transaction();
        bill.addBindValue(kBig);
        bill.exec();
        QList<QPair<QString, double>> parts;
        while (bill.next())
            parts << qMakePair(bill.value(0).toString(), bill.value(1).toDouble() * quantity);
        for (const auto& [goods, need] : parts) {
            last.addBindValue(kDocument);
            last.addBindValue(goods);
            last.exec();
            const qint64 id = last.next() ? last.value(0).toLongLong() : 0;
            last.finish();
            stock.addBindValue(need);
            stock.addBindValue(goods);
            stock.addBindValue(need);
            stock.exec();
            if (id > 0) {
                raise.addBindValue(need);
                raise.addBindValue(id);
                raise.exec();
            } else {
                insert.addBindValue(kDocument);
                insert.addBindValue(goods);
                insert.addBindValue(need);
                insert.addBindValue(today);
                insert.exec();
            }
        }
        c.commit();
    }
}
BENCHMARK(BM_BomStockOut_PlainSql)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    lcbench::BusinessDatabase db(QStringLiteral("bench_bom.sqlite"));
    generate(db.database());
    return lcbench::runBenchmarks(argc, argv);
}
