// Customer orders and delivery notes over a million lines each, beside the
// plain statements that do the same work.
//
// Data (generated at start in a temporary SQLite file by recursive CTE
// inserts): 100k goods, 100k orders of ten lines (1M lines in
// sellcontractdetail), 100k delivery notes of ten lines (1M lines in
// kaidangoodsdetail).
//
// - BM_OrderList_Plain / BM_OrderWindow_OpenAndFirstPage: the order list's
//   statement reading its first page, and TfrmSaleRecord built with its list
//   grid's first page read through the grid's model (names, colours, units).
// - BM_OrderList_PlainWithNames: the order list's page with the names,
//   colours, units and plan numbers joined in plain SQL.
// - BM_*Window_FormCreateAndFirstPage: the window's opening step on a built
//   window (its datasets, no widgets) and the list grid's first page.
// - BM_*Window_FormCreateColdNames: the same with the lookup sources' rows
//   forgotten first (as after a change to the goods), so the names are read.
// - BM_DeliveryList_Plain / BM_DeliveryWindow_OpenAndFirstPage: the same for
//   the delivery list (the last line of every note) and TfrmSale;
//   BM_DeliveryList_PlainByHeader is the statement the window uses (read
//   through the headers), BM_DeliveryList_Plain the grouping one.
// - BM_OrderLineSave_Plain / BM_OrderLineSave_Service: saving a corrected
//   ordered quantity: the shortfall moved by the difference, the line, the
//   open-line sum and the available quantity, in one transaction; plain
//   statements against OrderLines::saveLine on the order's lines.
// - BM_DeliveryLineSave_Plain / BM_DeliveryLineSave_Service: saving a
//   delivery line's quantity with its stock change in one transaction;
//   plain statements against LineBooking::saveLine on the note's lines.
#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "services/line_booking.h"
#include "services/order_lines.h"
#include "trade/Formsale.h"
#include "trade/Formsalerecord.h"
#include "ui/db_grid.h"

#include <QApplication>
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
               + "INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten, GoodsNum, "
                 "goodsprice) SELECT printf('G%06d', i), 1, '产品' || i, '规格' || (i % 97), 1 + i % 8, 1 + i % 8, "
                 "1000000000.0, 2.5 FROM n");
    run(q, counting(99999) + "INSERT INTO sellcontract (seco_no, seco_custcompany, seco_duifangdingdan) "
                             "SELECT printf('%06d', i + 1), '客户' || (i % 500), 'KD' || i FROM n");
    run(q, counting(999999)
               + "INSERT INTO sellcontractdetail (scod_secono, scod_ourserial, scod_state, scod_kaidanriqi, scod_kehuming, "
                 "scod_kdanhao, scod_addr, scod_price, scod_dingdannum, scod_goodsnum) "
                 "SELECT printf('%06d', i / 10 + 1), printf('G%06d', (i * 7919) % 100000), '未完成', '2024-03-15', "
                 "'客户' || ((i / 10) % 500), 'KD' || (i / 10), '送货上门', 2.5, 1 + i % 50, -(1 + i % 50) FROM n");
    run(q, counting(99999) + "INSERT INTO kaidaninfo (kdin_no, kdin_custcomp) "
                             "SELECT printf('20240315-%05d', i), '客户' || (i % 500) FROM n");
    run(q, counting(999999)
               + "INSERT INTO kaidangoodsdetail (kdgd_kdinno, kdgd_ourserial, kdgd_riqi, kdgd_kehuming, kdgd_operator, "
                 "kdgd_month, kdgd_price, kdgd_goodsnum, kdgd_ssgoodsnum, kdgd_total) "
                 "SELECT printf('20240315-%05d', i / 10), printf('G%06d', (i * 7919) % 100000), '2024-03-15', "
                 "'客户' || ((i / 10) % 500), '郜明澈', '2024-03', 2.5, 1 + i % 50, 1 + i % 50, 2.5 * (1 + i % 50) FROM n");
    run(q, "UPDATE Serial SET Seri_Num = 100001 WHERE seri_cata IN ('KHDD', 'XSHT')");
    lcbench::commitAndAnalyze(c);
}

void BM_OrderList_Plain(benchmark::State& state)
{
    plainFirstPage(state, QStringLiteral("select * from sellcontractdetail order by scod_secono desc"));
}
BENCHMARK(BM_OrderList_Plain)->Unit(benchmark::kMillisecond);

void BM_OrderWindow_OpenAndFirstPage(benchmark::State& state)
{
    openAndFirstPage<TfrmSaleRecord>(state);
}
BENCHMARK(BM_OrderWindow_OpenAndFirstPage)->Unit(benchmark::kMillisecond);

// The same page with what the window's list shows beside the line: the
// goods' name, size (规格), colour and unit, and the plan number.
void BM_OrderList_PlainWithNames(benchmark::State& state)
{
    plainFirstPage(state, QStringLiteral("select l.*, g.goodsnamecn, g.goodsspec, c.Color_Cn, u.unit_cn, p.scgi_no "
                                         "from sellcontractdetail l left join goodsdetail g on g.ourserial = l.scod_ourserial "
                                         "left join color c on c.id = g.goodscolor left join unit u on u.id = g.uniten "
                                         "left join shengchangoodsinfo p on p.scgi_dingdanid = l.id "
                                         "order by l.scod_secono desc"));
}
BENCHMARK(BM_OrderList_PlainWithNames)->Unit(benchmark::kMillisecond);

void BM_OrderWindow_FormCreateAndFirstPage(benchmark::State& state)
{
    formCreate<TfrmSaleRecord>(state);
}
BENCHMARK(BM_OrderWindow_FormCreateAndFirstPage)->Unit(benchmark::kMillisecond);

void BM_DeliveryWindow_FormCreateAndFirstPage(benchmark::State& state)
{
    formCreate<TfrmSale>(state);
}
BENCHMARK(BM_DeliveryWindow_FormCreateAndFirstPage)->Unit(benchmark::kMillisecond);

// The same with the names not yet known, as when a window is first opened
// or after the goods were changed: the lookup sources' rows read again.
template <class Window>
void formCreateCold(benchmark::State& state)
{
    auto w = std::make_unique<Window>();
    lc::Database& db = lc::Database::instance();
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* t : {"goodsdetail", "color", "unit", "goodsmark", "shengchangoodsinfo", "customer"})
            db.notifyTableChanged(QString::fromLatin1(t));
        state.ResumeTiming();
        w->FormCreate();
        benchmark::DoNotOptimize(lcbench::readPage(w->DBGrid1->model(), kPage));
    }
    w->FormClose();
}

void BM_OrderWindow_FormCreateColdNames(benchmark::State& state)
{
    formCreateCold<TfrmSaleRecord>(state);
}
BENCHMARK(BM_OrderWindow_FormCreateColdNames)->Unit(benchmark::kMillisecond);

void BM_DeliveryWindow_FormCreateColdNames(benchmark::State& state)
{
    formCreateCold<TfrmSale>(state);
}
BENCHMARK(BM_DeliveryWindow_FormCreateColdNames)->Unit(benchmark::kMillisecond);

void BM_DeliveryList_Plain(benchmark::State& state)
{
    plainFirstPage(state, QStringLiteral("select * from kaidangoodsdetail where id in (select max(id) from "
                                         "kaidangoodsdetail group by kdgd_kdinno) order by kdgd_kdinno desc"));
}
BENCHMARK(BM_DeliveryList_Plain)->Unit(benchmark::kMillisecond);

// The statement the window uses for the same list: through the headers,
// newest first, each note's last line by the index on the note number.
void BM_DeliveryList_PlainByHeader(benchmark::State& state)
{
    plainFirstPage(state, QStringLiteral("select l.* from kaidaninfo h join kaidangoodsdetail l on l.id = "
                                         "(select max(id) from kaidangoodsdetail where kdgd_kdinno = h.kdin_no) "
                                         "order by h.kdin_no desc"));
}
BENCHMARK(BM_DeliveryList_PlainByHeader)->Unit(benchmark::kMillisecond);

void BM_DeliveryWindow_OpenAndFirstPage(benchmark::State& state)
{
    openAndFirstPage<TfrmSale>(state);
}
BENCHMARK(BM_DeliveryWindow_OpenAndFirstPage)->Unit(benchmark::kMillisecond);

// The order line saved over and over; its quantity alternates.
const QString kOrder = QStringLiteral("050000");

qint64 firstLineOf(const QString& table, const QString& column, const QString& number)
{
    return lc::Database::instance()
        .scalar(QStringLiteral("SELECT MIN(id) FROM %1 WHERE %2 = ?").arg(table, column), {number})
        .toLongLong();
}

void BM_OrderLineSave_Plain(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    const qint64 id = firstLineOf("sellcontractdetail", "scod_secono", kOrder);
    const QString goods = db.scalar("SELECT scod_ourserial FROM sellcontractdetail WHERE id = ?", {id}).toString();
    int i = 0;
    for (auto _ : state) {
        const double qty = 10 + (i++ % 2);
        lc::Transaction tx(db);
        db.execute("UPDATE sellcontractdetail SET scod_goodsnum = COALESCE(scod_goodsnum, 0) + "
                   "COALESCE(scod_dingdannum, 0) - ? WHERE id = ?",
                   {qty, id});
        db.execute("UPDATE sellcontractdetail SET scod_dingdannum = ? WHERE id = ?", {qty, id});
        const double s = db.scalar("SELECT COALESCE(SUM(scod_goodsnum), 0) FROM sellcontractdetail "
                                   "WHERE scod_ourserial = ? AND scod_state = ?",
                                   {goods, QStringLiteral("未完成")})
                             .toDouble();
        db.execute("UPDATE goodsdetail SET kygoodsnum = CASE WHEN ? >= COALESCE(GoodsNum, 0) THEN 0 "
                   "ELSE COALESCE(GoodsNum, 0) + ? END WHERE ourserial = ?",
                   {-s, s, goods});
        tx.commit();
    }
}
BENCHMARK(BM_OrderLineSave_Plain)->Unit(benchmark::kMicrosecond);

void BM_OrderLineSave_Service(benchmark::State& state)
{
    lc::QueryDataset lines;
    lines.setSql("select * from sellcontractdetail where scod_secono = ?", {kOrder});
    lines.open();
    int i = 0;
    for (auto _ : state) {
        lines.first();
        lines.edit();
        lines.fieldByName("scod_dingdannum")->setValue(10.0 + (i++ % 2));
        lc::OrderLines::saveLine(lines);
    }
}
BENCHMARK(BM_OrderLineSave_Service)->Unit(benchmark::kMicrosecond);

const QString kNote = QStringLiteral("20240315-50000");

void BM_DeliveryLineSave_Plain(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    const qint64 id = firstLineOf("kaidangoodsdetail", "kdgd_kdinno", kNote);
    int i = 0;
    for (auto _ : state) {
        const double qty = 10 + (i++ % 2);
        lc::Transaction tx(db);
        const QVariantList row = [&] {
            QSqlQuery q = db.exec("SELECT COALESCE(kdgd_ssgoodsnum, 0), kdgd_ourserial, kdgd_price FROM kaidangoodsdetail "
                                  "WHERE id = ?",
                                  {id});
            q.next();
            return QVariantList{q.value(0), q.value(1), q.value(2)};
        }();
        const double delta = -(qty - row[0].toDouble());
        if (db.execute("UPDATE goodsdetail SET GoodsNum = COALESCE(GoodsNum, 0) + ? WHERE ourserial = ? "
                       "AND COALESCE(GoodsNum, 0) >= ?",
                       {delta, row[1], -delta})
            != 1)
            state.SkipWithError("stock refused");
        db.execute("UPDATE kaidangoodsdetail SET kdgd_goodsnum = ?, kdgd_ssgoodsnum = ?, kdgd_total = ? WHERE id = ?",
                   {qty, qty, qty * row[2].toDouble(), id});
        tx.commit();
    }
}
BENCHMARK(BM_DeliveryLineSave_Plain)->Unit(benchmark::kMicrosecond);

void BM_DeliveryLineSave_Service(benchmark::State& state)
{
    lc::QueryDataset lines;
    lines.setSql("select * from kaidangoodsdetail where kdgd_kdinno = ?", {kNote});
    lines.open();
    const lc::StockRule rule = lc::LineBooking::deliveryRule();
    int i = 0;
    for (auto _ : state) {
        const double qty = 10.0 + (i++ % 2);
        lines.first();
        lines.edit();
        lines.fieldByName("kdgd_goodsnum")->setValue(qty);
        lines.fieldByName("kdgd_ssgoodsnum")->setValue(qty);
        lc::LineBooking::saveLine(lines, rule);
    }
}
BENCHMARK(BM_DeliveryLineSave_Service)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    lcbench::offscreenByDefault();
    QApplication app(argc, argv);
    lcbench::BusinessDatabase db(QStringLiteral("bench_trade.sqlite"));
    std::fprintf(stderr, "generating 100k goods, 1M order lines and 1M delivery lines...\n");
    generate(db.database());
    return lcbench::runWithDataModule(db, argc, argv);
}
