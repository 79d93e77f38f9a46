// Saving a stock movement line on SQLite: through the stock movement service
// (one transaction: the quantity checked, the stored line read, the relative
// stock update with its no-negative and range conditions, and the line
// write) against the same two writes in plain QSqlQuery.
//
// Data: 100k goods and 10k stock-in lines, generated at start in a temporary
// database file.
#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "services/stock_movement.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using lcbench::goodsNumber;

constexpr int kGoods = 100000;
constexpr int kLines = 10000;

void generate(lc::Database& db)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    lcbench::insertGoods(c, kGoods, 1000000.0);
    QSqlQuery lines(c);
    lines.prepare("INSERT INTO crukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum) VALUES (?, ?, ?)");
    for (int i = 0; i < kLines; ++i) {
        lines.addBindValue(QStringLiteral("%1").arg(i / 10, 6, 10, QLatin1Char('0')));
        lines.addBindValue(goodsNumber((i * 7919) % kGoods));
        lines.addBindValue(5.0);
        lines.exec();
    }
    c.commit();
    // Start every benchmark from a checkpointed file, not behind a long log.
    QSqlQuery(c).exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// Line `id` (1-based) and its goods number, as generated.
QString goodsOfLine(qint64 id)
{
    return goodsNumber(int(((id - 1) * 7919) % kGoods));
}

void BM_SaveLine_ServiceDataset(benchmark::State& state)
{
    // A document window's line dataset: the lines of one document.
    lc::QueryDataset lines;
    lines.setSql(QStringLiteral("SELECT * FROM crukugoodsinfo WHERE goin_no = ?"), {QStringLiteral("000500")});
    lines.open();
    lines.setRecNo(3);
    const lc::StockRule in = lc::StockRule::stockIn();
    int i = 0;
    for (auto _ : state) {
        lines.edit();
        lines.fieldByName("goin_goodsnum")->setValue(double(5 + (++i % 2)));
        benchmark::DoNotOptimize(lc::StockMovement::saveLine(lines, in));
    }
}
BENCHMARK(BM_SaveLine_ServiceDataset);

void BM_SaveLine_ServiceStatements(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    const lc::StockRule in = lc::StockRule::stockIn();
    const qint64 id = kLines / 3;
    const QString goods = goodsOfLine(id);
    int i = 0;
    for (auto _ : state)
        lc::StockMovement::saveLineRow(db, in, "crukugoodsinfo", id, goods, double(5 + (++i % 2)));
}
BENCHMARK(BM_SaveLine_ServiceStatements);

// The baseline: the stock update and the line update in one transaction,
// prepared once, without reading the stored quantity.
void BM_SaveLine_PlainQSqlQuery(benchmark::State& state)
{
    QSqlDatabase c = lc::Database::instance().connection();
    const qint64 id = kLines / 4;
    const QString goods = goodsOfLine(id);
    QSqlQuery stock(c), line(c);
    stock.prepare("UPDATE goodsdetail SET GoodsNum = COALESCE(GoodsNum, 0) + ? WHERE ourserial = ? "
                  "AND COALESCE(GoodsNum, 0) + ? >= 0");
    line.prepare("UPDATE crukugoodsinfo SET goin_goodsnum = ? WHERE id = ?");
    double stored = 5.0;
    int i = 0;
    for (auto _ : state) {
        const double qty = double(5 + (++i % 2));
        const double delta = qty - stored;
        c.transaction();
        stock.addBindValue(delta);
        stock.addBindValue(goods);
        stock.addBindValue(delta);
        stock.exec();
        line.addBindValue(qty);
        line.addBindValue(id);
        line.exec();
        c.commit();
        stored = qty;
    }
}
BENCHMARK(BM_SaveLine_PlainQSqlQuery);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    lcbench::BusinessDatabase db(QStringLiteral("bench_stock.sqlite"));
    generate(db.database());
    return lcbench::runBenchmarks(argc, argv);
}
