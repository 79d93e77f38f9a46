// The stock line query window over a million lines, and the monthly stock
// closing of 100k goods, against plain SQL.
//
// Data (generated at start in a temporary SQLite file): 100k goods (one in
// five of the finished-goods category 1, the others materials), 1M
// materials stock-in lines (crukugoodsinfo) and 100k lines in each of the
// five other movement tables the closing reads, all dated in March 2024.
//
// - BM_LineQuery_PlainFirstPage: the window's statement with nothing ticked
//   in plain QSqlQuery, reading its first page (kPage rows, every column).
// - BM_LineQueryWindow_QueryFirstPage: "查 询" with nothing ticked in the
//   materials stock-in query window, and the first page read through the
//   result grid's model (colour and unit lookups included).
// - BM_Closing_Materials / BM_Closing_Finished: closing March for a half
//   (grouped sums per movement table, merged in memory, inserted in one
//   transaction); the month is deleted again outside the timing.
// - BM_Closing_PlainGroupedSums: the four grouped sums of the materials half
//   alone, in plain QSqlQuery (the reading part of the closing).
// - BM_Closing_PerGoodsLoop/N: the closing done goods by goods, one query
//   per goods and movement table and one insert per goods without a
//   transaction, over the first N materials goods; the counter
//   "extrapolated_s" is the time for all materials goods at that rate.
#include "bench_support.h"
#include "data/database.h"
#include "services/stock_closing.h"
#include "stock/Formqcruku.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using lcbench::goodsNumber;

constexpr int kGoods = 100000;
constexpr int kLines = 1000000;
constexpr int kOtherLines = 100000;
const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);

int materialsGoods()
{
    return kGoods - kGoods / 5;
}

void generate(lc::Database& db)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    lcbench::insertColoursAndUnits(q);
    QSqlQuery goods(c);
    goods.prepare("INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten, GoodsNum) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kGoods; ++i) {
        goods.addBindValue(goodsNumber(i));
        goods.addBindValue(i % 5 == 0 ? lc::kClosingFinishedGoodsCategories[0] : 3);
        goods.addBindValue(QStringLiteral("物品%1").arg(i));
        goods.addBindValue(QStringLiteral("规格%1").arg(i % 97));
        goods.addBindValue(1 + i % 8);
        goods.addBindValue(1 + i % 8);
        goods.addBindValue(i % 7 == 0 ? QVariant() : QVariant(1000.0 + i % 13));
        goods.exec();
    }
    auto lines = [&](const QString& table, int count, int salt) {
        QSqlQuery line(c);
        line.prepare(QStringLiteral("INSERT INTO %1 (goin_no, goin_ourserial, goin_goodsnum, goin_riqi, goin_memo) "
                                    "VALUES (?, ?, ?, ?, ?)")
                         .arg(table));
        for (int n = 0; n < count; ++n) {
            line.addBindValue(QStringLiteral("%1").arg(n / 10 + 1, 6, 10, QLatin1Char('0')));
            line.addBindValue(goodsNumber(int((qint64(n) * 7919 + salt) % kGoods)));
            line.addBindValue(n % 97 == 0 ? QVariant() : QVariant(double(1 + n % 50) + 0.125));
            line.addBindValue(QDate(2024, 3, 1 + n % 31).toString(QStringLiteral("yyyy-MM-dd")));
            line.addBindValue(QStringLiteral("备注%1").arg(n % 100));
            line.exec();
        }
    };
    lines(QStringLiteral("crukugoodsinfo"), kLines, 0);
    const char* others[] = {"brukugoodsinfo", "cchukugoodsinfo", "bchukugoodsinfo", "rukugoodsinfoqt", "chukugoodsinfo"};
    int salt = 1;
    for (const char* t : others)
        lines(QString::fromLatin1(t), kOtherLines, salt++ * 31);
    lcbench::commitAndAnalyze(c);
}

void BM_LineQuery_PlainFirstPage(benchmark::State& state)
{
    lcbench::plainFirstPage(state, QStringLiteral("select * from crukugoodsinfo join goodsdetail on "
                                                  "crukugoodsinfo.goin_ourserial = goodsdetail.ourserial "
                                                  "where (catavalue <> -1) order by goin_no desc"));
}
BENCHMARK(BM_LineQuery_PlainFirstPage)->Unit(benchmark::kMillisecond);

void BM_LineQueryWindow_QueryFirstPage(benchmark::State& state)
{
    TfrmQcruku w;
    lcbench::queryFirstPage(state, w);
}
BENCHMARK(BM_LineQueryWindow_QueryFirstPage)->Unit(benchmark::kMillisecond);

void closingBench(benchmark::State& state, lc::ClosingHalf half)
{
    lc::Database& db = lc::Database::instance();
    for (auto _ : state) {
        const lc::ClosingResult r = lc::StockClosing::close(db, half, kFrom, kTo);
        state.PauseTiming();
        if (r.alreadyClosed || r.rows == 0)
            state.SkipWithError("nothing closed");
        lc::StockClosing::remove(db, half, lc::StockClosing::monthKey(kFrom));
        state.ResumeTiming();
    }
}

void BM_Closing_Materials(benchmark::State& state)
{
    closingBench(state, lc::ClosingHalf::MaterialsAndSemiFinished);
}
BENCHMARK(BM_Closing_Materials)->Unit(benchmark::kMillisecond);

void BM_Closing_Finished(benchmark::State& state)
{
    closingBench(state, lc::ClosingHalf::FinishedGoods);
}
BENCHMARK(BM_Closing_Finished)->Unit(benchmark::kMillisecond);

void BM_Closing_PlainGroupedSums(benchmark::State& state)
{
    QSqlDatabase c = lc::Database::instance().connection();
    const char* tables[] = {"crukugoodsinfo", "brukugoodsinfo", "cchukugoodsinfo", "bchukugoodsinfo"};
    for (auto _ : state) {
        for (const char* t : tables) {
            QSqlQuery q(c);
            q.setForwardOnly(true);
            q.exec(QStringLiteral("select goin_ourserial, sum(goin_goodsnum) from %1 where goin_riqi >= '2024-03-01' "
                                  "and goin_riqi < '2024-04-01' group by goin_ourserial")
                       .arg(QString::fromLatin1(t)));
            int rows = 0;
            while (q.next()) {
                benchmark::DoNotOptimize(q.value(1));
                ++rows;
            }
            benchmark::DoNotOptimize(rows);
        }
    }
}
BENCHMARK(BM_Closing_PlainGroupedSums)->Unit(benchmark::kMillisecond);

// The closing as one query per goods and movement table, and one insert per
// goods outside any transaction.
void BM_Closing_PerGoodsLoop(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    const int n = int(state.range(0));
    const QString from = kFrom.toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = kTo.toString(QStringLiteral("yyyy-MM-dd"));
    const char* tables[] = {"brukugoodsinfo", "crukugoodsinfo", "bchukugoodsinfo", "cchukugoodsinfo"};
    QElapsedTimer clock;
    qint64 spentNs = 0;
    for (auto _ : state) {
        clock.start();
        QSqlQuery goods = db.exec(QStringLiteral("select * from goodsdetail where catavalue not in (1, 32)"));
        int done = 0;
        QStringList numbers;
        QList<double> stock;
        while (done < n && goods.next()) {
            numbers << goods.value(QStringLiteral("ourserial")).toString();
            stock << goods.value(QStringLiteral("GoodsNum")).toDouble();
            ++done;
        }
        goods.finish();
        for (int i = 0; i < numbers.size(); ++i) {
            double sums[4] = {0, 0, 0, 0};
            for (int t = 0; t < 4; ++t) {
                QSqlQuery q = db.exec(QStringLiteral("select * from %1 where goin_ourserial = ? and goin_riqi between ? and ?")
                                          .arg(QString::fromLatin1(tables[t])),
                                      {numbers.at(i), from, to});
                while (q.next())
                    if (!q.value(QStringLiteral("goin_goodsnum")).isNull())
                        sums[t] += q.value(QStringLiteral("goin_goodsnum")).toDouble();
            }
            QList<double> round;
            for (double s : sums)
                round << lc::roundClosingFigure(s);
            const double k = lc::roundClosingFigure(stock.at(i));
            db.execute(QStringLiteral("insert into temp_ccrknum (ourserial, ruku_num, chuku_num, skucun_num, bkucun_num, "
                                      "cz_month) values (?, ?, ?, ?, ?, ?)"),
                       {numbers.at(i), round[1] + round[0], round[3] + round[2], (round[3] + round[2] + k) - (round[1] + round[0]),
                        k, QStringLiteral("loop")});
        }
        spentNs += clock.nsecsElapsed();
        state.PauseTiming();
        db.execute(QStringLiteral("delete from temp_ccrknum where cz_month = 'loop'"));
        state.ResumeTiming();
    }
    const double perGoodsS = double(spentNs) / 1e9 / double(state.iterations()) / double(n);
    state.counters["extrapolated_s"] = perGoodsS * double(materialsGoods());
}
BENCHMARK(BM_Closing_PerGoodsLoop)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    lcbench::offscreenByDefault();
    QApplication app(argc, argv);
    lcbench::BusinessDatabase db(QStringLiteral("bench_stock_query.sqlite"));
    std::fprintf(stderr, "generating %d goods, %d + 5 x %d movement lines...\n", kGoods, kLines, kOtherLines);
    generate(db.database());
    return lcbench::runWithDataModule(db, argc, argv);
}
