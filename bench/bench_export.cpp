// Grid export to .xlsx: 100k goods rows (and a million for scale), read
// through the grid's dataset and written with the grid's columns; and a grid
// opened on a million rows (arg 0: open and paint, arg 1: then go to the end).
#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/schema.h"
#include "ui/db_grid.h"
#include "ui/grid_export.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Fixture {
    QTemporaryDir dir;
    int rows = 0;
};

Fixture& data()
{
    static Fixture f;
    return f;
}

// Fills bench_goods with `n` rows (once per size).
void ensureRows(int n)
{
    Fixture& f = data();
    lc::Database& db = lc::Database::instance();
    if (f.rows == 0) {
        lc::Schema::global().addTable({QStringLiteral("bench_goods"),
                                       {lc::textCol("ourserial", 30), lc::textCol("goodsnamecn", 40),
                                        lc::textCol("goodsspec", 40), lc::floatCol("goodsnum"),
                                        lc::floatCol("price"), lc::dateCol("riqi")},
                                       {},
                                       {}});
        lc::ConnectionSettings s;
        s.driver = lc::Driver::SQLite;
        s.filePath = f.dir.filePath(QStringLiteral("bench.sqlite"));
        db.open(s);
    }
    if (f.rows >= n)
        return;
    lc::Transaction tx(db);
    for (int i = f.rows + 1; i <= n; ++i)
        db.execute(QStringLiteral("insert into bench_goods (ourserial, goodsnamecn, goodsspec, goodsnum, price, riqi) "
                                  "values (?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("不锈钢螺丝%1号").arg(i % 97),
                    QStringLiteral("M%1×%2").arg(i % 12 + 3).arg(i % 50 + 10), double(i % 1000) - 10.0,
                    (i % 500) * 0.25, QStringLiteral("2024-%1-15").arg(i % 12 + 1, 2, 10, QLatin1Char('0'))});
    tx.commit();
    f.rows = n;
}

void BM_ExportGrid(benchmark::State& state)
{
    const int n = int(state.range(0));
    ensureRows(n);
    lc::QueryDataset q;
    q.setSql(QStringLiteral("select * from bench_goods where id <= ? order by id"), {n});
    lc::DbGrid grid;
    grid.setDataSource(&q);
    grid.setColumns({lc::DbGridColumn(QStringLiteral("ourserial"), QStringLiteral("商品编号"), 90),
                     lc::DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("商品名称"), 140),
                     lc::DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规格"), 100),
                     lc::DbGridColumn(QStringLiteral("goodsnum"), QStringLiteral("库存"), 60),
                     lc::DbGridColumn(QStringLiteral("price"), QStringLiteral("单价"), 60),
                     lc::DbGridColumn(QStringLiteral("riqi"), QStringLiteral("日期"), 80)});
    const QString file = data().dir.filePath(QStringLiteral("export.xlsx"));
    for (auto _ : state) {
        // Every round starts from a freshly opened query, as a window's export does.
        state.PauseTiming();
        q.close();
        q.open();
        state.ResumeTiming();
        lc::writeGridXlsx(&grid, file);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes"] = double(QFile(file).size());
}
BENCHMARK(BM_ExportGrid)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A grid over a million rows: opening shows the first rows at once; jumping
// to the last row fetches the rest.
void BM_GridOpenMillion(benchmark::State& state)
{
    const int n = 1000000;
    ensureRows(n);
    lc::QueryDataset q;
    q.setSql(QStringLiteral("select * from bench_goods order by id"));
    lc::DbGrid grid;
    grid.resize(800, 600);
    grid.setDataSource(&q);
    grid.show();
    for (auto _ : state) {
        q.close();
        q.open();
        grid.repaint();
        if (state.range(0) == 1) {
            q.last();
            grid.repaint();
        }
    }
    state.counters["rows_in_view_model"] = grid.model()->rowCount();
}
BENCHMARK(BM_GridOpenMillion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    lcbench::offscreenByDefault();
    QApplication app(argc, argv);
    const int result = lcbench::runBenchmarks(argc, argv);
    lc::Database::instance().close();
    return result;
}
