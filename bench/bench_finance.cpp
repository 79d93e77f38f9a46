// Settlement over a million delivery lines and a million order lines, beside
// the plain statements that do the same work.
//
// Data (generated at start in a temporary SQLite file): 100k goods, 1M order
// lines of 500 parties, 1M delivery lines each linked to one order line by
// its id written as text. The supplier side runs the same statements over
// tables of the same layout.
//
// - BM_List_Plain / BM_List_Settlement: one party's open lines with their
//   order lines and goods, every row read: a hand-written join against the
//   statement and parameters Settlement builds, through the window's dataset.
// - BM_Statistics_Plain / BM_Statistics_Settlement: the totals per party,
//   goods and price of one party's lines and of all open lines: the grouped
//   SELECT by hand against Settlement::refillWorkTable (delete, insert the
//   groups, one transaction).
// - BM_Settle_Plain / BM_Settle_Settlement: 10k listed lines marked settled:
//   one UPDATE over an id range against Settlement::markSettled with the
//   10k ids, in one transaction.
#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "services/settlement.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace lcbench;

void generate(lc::Database& db)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    run(q, counting(99999)
               + "INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec) "
                 "SELECT printf('G%06d', i), 1 + i % 3, '产品' || i, '规格' || (i % 97) FROM n");
    run(q, counting(999999)
               + "INSERT INTO sellcontractdetail (scod_secono, scod_ourserial, scod_kehuming, scod_kdanhao) "
                 "SELECT printf('%06d', i / 10 + 1), printf('G%06d', (i * 7919) % 100000), '客户' || (i % 500), "
                 "'KD' || (i / 10) FROM n");
    run(q, counting(999999)
               + "INSERT INTO kaidangoodsdetail (kdgd_kdinno, kdgd_dingdanid, kdgd_riqi, kdgd_ssgoodsnum, kdgd_price, "
                 "kdgd_total, kdgd_zhtotal, kdgd_state) "
                 "SELECT printf('20240315-%05d', i / 10), CAST(i + 1 AS TEXT), '2024-03-15', 1 + i % 50, "
                 "1 + i % 7, (1 + i % 50) * (1 + i % 7), 0.17 * (1 + i % 50), '未结' FROM n");
    c.commit();
    run(q, "ANALYZE");
}

lc::SettlementFilter partyFilter()
{
    lc::SettlementFilter f;
    f.party = QStringLiteral("客户7");
    f.state = QStringLiteral("未结");
    return f;
}

const QString kPlainFrom = QStringLiteral(
    " FROM kaidangoodsdetail JOIN sellcontractdetail ON CAST(sellcontractdetail.id AS VARCHAR(30)) = "
    "kaidangoodsdetail.kdgd_dingdanid JOIN goodsdetail ON goodsdetail.ourserial = sellcontractdetail.scod_ourserial ");

void BM_List_Plain(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    for (auto _ : state) {
        QSqlQuery q = db.exec("SELECT kaidangoodsdetail.*, sellcontractdetail.*, goodsdetail.*" + kPlainFrom
                                  + "WHERE sellcontractdetail.scod_kehuming = ? AND kaidangoodsdetail.kdgd_state = ?",
                              {QStringLiteral("客户7"), QStringLiteral("未结")});
        state.counters["rows"] = lcbench::readPage(q, 1 << 30);
        q.finish();
    }
}
BENCHMARK(BM_List_Plain)->Unit(benchmark::kMillisecond);

void BM_List_Settlement(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    const lc::SettlementSide side = lc::SettlementSide::customers();
    for (auto _ : state) {
        const lc::Criteria c = lc::Settlement::criteria(db, side, partyFilter());
        lc::QueryDataset list;
        list.setSql(lc::Settlement::listSql(side, c), c.params());
        list.open();
        list.fetchAll();
        for (int r = 0; r < list.rowCount(); ++r)
            for (int f = 0; f < list.fieldCount(); ++f)
                benchmark::DoNotOptimize(list.valueAt(r, f));
        state.counters["rows"] = list.rowCount();
    }
}
BENCHMARK(BM_List_Settlement)->Unit(benchmark::kMillisecond);

void BM_Statistics_Plain(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    const bool all = state.range(0) != 0;
    for (auto _ : state) {
        QSqlQuery q = db.exec("SELECT sellcontractdetail.scod_kehuming, sellcontractdetail.scod_ourserial, "
                              "kaidangoodsdetail.kdgd_price, sum(kdgd_ssgoodsnum), sum(kdgd_zhtotal)"
                                  + kPlainFrom + "WHERE kaidangoodsdetail.kdgd_state = ?"
                                  + (all ? QString() : QStringLiteral(" AND sellcontractdetail.scod_kehuming = ?"))
                                  + " GROUP BY sellcontractdetail.scod_kehuming, sellcontractdetail.scod_ourserial, "
                                    "kaidangoodsdetail.kdgd_price",
                              all ? QVariantList{QStringLiteral("未结")}
                                  : QVariantList{QStringLiteral("未结"), QStringLiteral("客户7")});
        state.counters["groups"] = lcbench::readPage(q, 1 << 30);
        q.finish();
    }
}
BENCHMARK(BM_Statistics_Plain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Statistics_Settlement(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    const lc::SettlementSide side = lc::SettlementSide::customers();
    lc::SettlementFilter f = partyFilter();
    if (state.range(0) != 0)
        f.party.reset();
    for (auto _ : state) {
        state.counters["groups"] = double(lc::Settlement::refillWorkTable(db, side, lc::Settlement::criteria(db, side, f)));
    }
}
BENCHMARK(BM_Statistics_Settlement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Settle_Plain(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    for (auto _ : state) {
        lc::Transaction tx(db);
        db.execute("UPDATE kaidangoodsdetail SET kdgd_state = ? WHERE id BETWEEN 500001 AND 510000",
                   {QStringLiteral("已结")});
        tx.commit();
    }
}
BENCHMARK(BM_Settle_Plain)->Unit(benchmark::kMillisecond);

void BM_Settle_Settlement(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    QList<qint64> ids;
    for (qint64 id = 500001; id <= 510000; ++id)
        ids << id;
    for (auto _ : state)
        state.counters["lines"] = lc::Settlement::markSettled(db, lc::SettlementSide::customers(), ids);
}
BENCHMARK(BM_Settle_Settlement)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    lcbench::BusinessDatabase db(QStringLiteral("bench_finance.sqlite"));
    std::fprintf(stderr, "generating 100k goods, 1M order lines and 1M delivery lines...\n");
    generate(db.database());
    return lcbench::runBenchmarks(argc, argv);
}
