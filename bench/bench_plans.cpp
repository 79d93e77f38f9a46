// Production plans over a million order lines and 200k plan lines, beside
// the plain statements that do the same work.
//
// Data (generated at start in a temporary SQLite file by recursive CTE
// inserts): 100k goods, 100k orders of ten lines (1M lines in
// sellcontractdetail, a third of them finished), 200k plan lines (every
// fifth order line planned, ten lines to a plan).
//
// - BM_PlanList_Plain / BM_PlansWindow_OpenAndFirstPage: the plan list's
//   statement reading its first page, and TfrmShengchanJihua built with its
//   list grid's first page read through the grid's model (names, colours,
//   units and the order lines' columns).
// - BM_PlanList_PlainWithNames / BM_PlansWindow_FormCreateAndFirstPage: the
//   same page with the names joined in plain SQL, and the window's opening
//   step on a built window (its datasets, no widgets).
//   BM_PlanList_PlainWithNamesGridBatch reads as many rows as the grid
//   fetches at once (256), which is what the window reads when it opens.
// - BM_PlanQuery_Plain / BM_PlanQuery_FirstPage: the plan query's statement
//   (open lines by delivery date) reading its first page, and the query
//   window's 查 询 with its grid's first page.
// - BM_Statistics_Plain / BM_Statistics_Service: the production statistics
//   of the open lines into temp_shenchan, by hand in one transaction, and
//   through ProductionStatistics::run.
#include "bench_support.h"
#include "data/criteria.h"
#include "data/database.h"
#include "production/FormQShenchan.h"
#include "production/FormShengchanJihua.h"
#include "services/production_plans.h"
#include "ui/db_grid.h"

#include <QApplication>
#include <QPushButton>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using namespace lcbench;

void generate(lc::Database& db)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    lcbench::insertColoursAndUnits(q);
    run(q, counting(99999)
               + "INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten, GoodsNum) "
                 "SELECT printf('G%06d', i), 1, '产品' || i, '规格' || (i % 97), 1 + i % 8, 1 + i % 8, 100 FROM n");
    run(q, counting(999999)
               + "INSERT INTO sellcontractdetail (scod_secono, scod_ourserial, scod_state, scod_kaidanriqi, scod_kehuming, "
                 "scod_kdanhao, scod_deadline, scod_dingdannum, scod_goodsnum, scod_xscnum) "
                 "SELECT printf('%06d', i / 10 + 1), printf('G%06d', (i * 7919) % 100000), "
                 "CASE WHEN i % 3 = 0 THEN '完成' ELSE '未完成' END, '2024-03-15', '客户' || ((i / 10) % 500), "
                 "'KD' || (i / 10), date('2024-01-01', '+' || (i % 365) || ' days'), 1 + i % 50, -(1 + i % 50), "
                 "CASE WHEN i % 5 = 0 THEN 1 + i % 50 END FROM n");
    // Every fifth order line planned; the plan number follows the order.
    run(q, "INSERT INTO shengchangoodsinfo (scgi_no, scgi_ourserial, scgi_dingdanid, scgi_dingdanhao, scgi_goodsnum, "
           "scgi_ygoodsnum, scgi_riqi, scgi_deadline, scgi_dengji, scgi_memo) "
           "SELECT printf('%06d', (id - 1) / 50 + 1), scod_ourserial, id, scod_secono, scod_xscnum, id % 7, "
           "'2024-03-16', scod_deadline, '普通', '纸箱' FROM sellcontractdetail WHERE (id - 1) % 5 = 0");
    run(q, "UPDATE Serial SET Seri_Num = 20001 WHERE seri_cata = 'SCJH'");
    lcbench::commitAndAnalyze(c);
}

void BM_PlanList_Plain(benchmark::State& state)
{
    plainFirstPage(state, QStringLiteral("select * from shengchangoodsinfo order by scgi_no desc"));
}
BENCHMARK(BM_PlanList_Plain)->Unit(benchmark::kMillisecond);

void BM_PlansWindow_OpenAndFirstPage(benchmark::State& state)
{
    lcbench::openAndFirstPage<TfrmShengchanJihua>(state);
}
BENCHMARK(BM_PlansWindow_OpenAndFirstPage)->Unit(benchmark::kMillisecond);

// The same page with the goods' and order lines' columns and the unit and
// colour names joined in plain SQL.
const QString kPlanListWithNames = QStringLiteral("select s.*, g.goodsnamecn, g.goodsspec, c.Color_Cn, u.unit_cn, "
                                         "d.scod_dingdannum, d.scod_goodsnum, d.scod_kdanhao, d.scod_state "
                                         "from shengchangoodsinfo s left join goodsdetail g on g.ourserial = "
                                         "s.scgi_ourserial left join color c on c.id = g.goodscolor left join unit u "
                                         "on u.id = g.uniten left join sellcontractdetail d on d.id = s.scgi_dingdanid "
                                         "order by s.scgi_no desc");

void BM_PlanList_PlainWithNames(benchmark::State& state)
{
    plainFirstPage(state, kPlanListWithNames);
}
BENCHMARK(BM_PlanList_PlainWithNames)->Unit(benchmark::kMillisecond);

// The same reading as many rows as a grid fetches at once (256).
void BM_PlanList_PlainWithNamesGridBatch(benchmark::State& state)
{
    plainFirstPage(state, kPlanListWithNames, 256);
}
BENCHMARK(BM_PlanList_PlainWithNamesGridBatch)->Unit(benchmark::kMillisecond);

// The window's own opening step alone (FormCreate on a built window): its
// datasets and the list grid's first page, without building the widgets.
void BM_PlansWindow_FormCreateAndFirstPage(benchmark::State& state)
{
    auto w = std::make_unique<TfrmShengchanJihua>();
    for (auto _ : state) {
        w->FormCreate();
        if (lcbench::readPage(w->DBGrid1->model(), kPage) != kPage)
            state.SkipWithError("the list page has fewer rows than a page");
    }
    w->FormClose();
}
BENCHMARK(BM_PlansWindow_FormCreateAndFirstPage)->Unit(benchmark::kMillisecond);

void BM_PlanQuery_Plain(benchmark::State& state)
{
    plainFirstPage(state, QStringLiteral("select * from ") + lc::ProductionStatistics::planJoin()
                              + QStringLiteral(" where scgi_ourserial <> 'yztj' and scod_state = '未完成' order by "
                                               "case when scod_deadline is null then 1 else 0 end, scod_deadline, "
                                               "scgi_no"));
}
BENCHMARK(BM_PlanQuery_Plain)->Unit(benchmark::kMillisecond);

void BM_PlanQuery_FirstPage(benchmark::State& state)
{
    TfrmQShenchan w;
    lcbench::queryFirstPage(state, w);
}
BENCHMARK(BM_PlanQuery_FirstPage)->Unit(benchmark::kMillisecond);

void BM_Statistics_Plain(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    for (auto _ : state) {
        lc::Transaction tx(db);
        db.execute("DELETE FROM temp_shenchan");
        db.execute("INSERT INTO temp_shenchan (t_ourserial, t_goodsnum, t_ygoodsnum, t_dingdan, t_duanque) "
                   "SELECT scgi_ourserial, SUM(COALESCE(scgi_goodsnum, 0)), SUM(COALESCE(scgi_ygoodsnum, 0)), "
                   "SUM(COALESCE(scod_dingdannum, 0)), SUM(COALESCE(scod_goodsnum, 0)) FROM shengchangoodsinfo, "
                   "sellcontractdetail, goodsdetail WHERE scgi_ourserial <> 'yztj' AND scod_state = '未完成' AND "
                   "scgi_dingdanid = sellcontractdetail.id AND scod_ourserial = ourserial GROUP BY scgi_ourserial");
        tx.commit();
    }
}
BENCHMARK(BM_Statistics_Plain)->Unit(benchmark::kMillisecond);

void BM_Statistics_Service(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    for (auto _ : state) {
        lc::Criteria c(db.dialect());
        c.condition(QStringLiteral("scgi_ourserial <> ?"), {QStringLiteral("yztj")});
        c.exact(QStringLiteral("scod_state"), QStringLiteral("未完成"));
        benchmark::DoNotOptimize(lc::ProductionStatistics::run(db, c));
    }
}
BENCHMARK(BM_Statistics_Service)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    lcbench::offscreenByDefault();
    QApplication app(argc, argv);
    lcbench::BusinessDatabase db(QStringLiteral("bench_plans.sqlite"));
    std::fprintf(stderr, "generating 100k goods, 1M order lines and 200k plan lines...\n");
    generate(db.database());
    return lcbench::runWithDataModule(db, argc, argv);
}
