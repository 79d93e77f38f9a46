// Purchase orders and purchase receipts over a million lines each, beside
// the plain statements that do the same work.
//
// Data (generated at start in a temporary SQLite file by recursive CTE
// inserts): 100k goods, 100k purchase orders of ten lines (1M lines in
// caigoudetail), 100k receipts of ten lines (1M lines in
// caigourukugoodsinfo, each pointing to one order line).
//
// - BM_PurchaseOrderList_Plain / BM_PurchaseOrderWindow_OpenAndFirstPage: the
//   order list's statement reading its first page, and TfrmCaigouRecord
//   built with its list grid's first page read through the grid's model.
// - BM_ReceiptList_Plain / BM_ReceiptWindow_OpenAndFirstPage: the same for
//   the receipt list and TfrmCaigou, whose list shows goods and supplier
//   through the order line; BM_ReceiptList_PlainWithOrderLine joins those in
//   plain SQL.
// - BM_*Window_FormCreateAndFirstPage: the window's opening step on a built
//   window (its datasets, no widgets) and the list grid's first page.
// - BM_ReceiptLineSave_Plain / BM_ReceiptLineSave_Service: saving a receipt
//   line's quantity: the stored line read, the stock and the order line's
//   shortfall and state moved, the line written, in one transaction; plain
//   statements against ReceiptBooking::saveLine on the receipt's lines.
#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "services/receipt_booking.h"
#include "trade/Formcaigou.h"
#include "trade/Formcaigourecord.h"
#include "ui/db_grid.h"

#include <QApplication>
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
    lcbench::insertColoursAndUnits(q);
    run(q, counting(99999)
               + "INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten, GoodsNum, "
                 "goodsprice) SELECT printf('M%06d', i), 2, '物料' || i, '规格' || (i % 97), 1 + i % 8, 1 + i % 8, "
                 "0, 2.5 FROM n");
    run(q, counting(499) + "INSERT INTO supplier (supp_company, supp_phone, supp_addr) "
                           "SELECT '供应商' || i, '0574-' || (80000000 + i), '地址' || i FROM n");
    run(q, counting(99999) + "INSERT INTO caigou (seco_no, seco_custcompany, seco_duifangdingdan) "
                             "SELECT printf('%06d', i + 1), '供应商' || (i % 500), 'CG' || i FROM n");
    run(q, counting(999999)
               + "INSERT INTO caigoudetail (scod_secono, scod_ourserial, scod_state, scod_kaidanriqi, scod_kehuming, "
                 "scod_kdanhao, scod_addr, scod_price, scod_dingdannum, scod_goodsnum) "
                 "SELECT printf('%06d', i / 10 + 1), printf('M%06d', (i * 7919) % 100000), '未完成', '2024-03-15', "
                 "'供应商' || ((i / 10) % 500), 'CG' || (i / 10), '送货上门', 2.5, 100 + i % 50, -(100 + i % 50) FROM n");
    run(q, counting(99999) + "INSERT INTO caigouruku (kdin_no, kdin_date) SELECT printf('%06d', i + 1), '2024-03-20' FROM n");
    run(q, counting(999999)
               + "INSERT INTO caigourukugoodsinfo (kdgd_kdinno, kdgd_dingdanid, kdgd_riqi, kdgd_operator, kdgd_month, "
                 "kdgd_price, kdgd_goodsnum, kdgd_ssgoodsnum, kdgd_total, kdgd_memo1, kdgd_state) "
                 "SELECT printf('%06d', i / 10 + 1), CAST(i + 1 AS TEXT), '2024-03-20', '郦蕙', '2024-03', 2.5, 0, 0, 0, "
                 "'无', '未结' FROM n");
    run(q, "UPDATE Serial SET Seri_Num = 100001 WHERE seri_cata IN ('CGDD', 'CGRK')");
    lcbench::commitAndAnalyze(c);
}

void BM_PurchaseOrderList_Plain(benchmark::State& state)
{
    plainFirstPage(state, QStringLiteral("select * from caigoudetail order by scod_secono desc"));
}
BENCHMARK(BM_PurchaseOrderList_Plain)->Unit(benchmark::kMillisecond);

void BM_PurchaseOrderWindow_OpenAndFirstPage(benchmark::State& state)
{
    openAndFirstPage<TfrmCaigouRecord>(state);
}
BENCHMARK(BM_PurchaseOrderWindow_OpenAndFirstPage)->Unit(benchmark::kMillisecond);

void BM_PurchaseOrderWindow_FormCreateAndFirstPage(benchmark::State& state)
{
    formCreate<TfrmCaigouRecord>(state);
}
BENCHMARK(BM_PurchaseOrderWindow_FormCreateAndFirstPage)->Unit(benchmark::kMillisecond);

void BM_ReceiptWindow_FormCreateAndFirstPage(benchmark::State& state)
{
    formCreate<TfrmCaigou>(state);
}
BENCHMARK(BM_ReceiptWindow_FormCreateAndFirstPage)->Unit(benchmark::kMillisecond);

void BM_ReceiptList_Plain(benchmark::State& state)
{
    plainFirstPage(state, QStringLiteral("select * from caigourukugoodsinfo order by kdgd_kdinno desc"));
}
BENCHMARK(BM_ReceiptList_Plain)->Unit(benchmark::kMillisecond);

// The receipt list's page with what the window shows through the order
// line: goods, supplier, ordered quantity and shortfall, names and units.
void BM_ReceiptList_PlainWithOrderLine(benchmark::State& state)
{
    plainFirstPage(state, QStringLiteral("select l.*, o.scod_ourserial, o.scod_kehuming, o.scod_kdanhao, o.scod_dingdannum, "
                                         "o.scod_goodsnum, g.goodsnamecn, g.goodsspec, c.Color_Cn, u.unit_cn "
                                         "from caigourukugoodsinfo l left join caigoudetail o on o.id = "
                                         "CAST(l.kdgd_dingdanid AS INTEGER) "
                                         "left join goodsdetail g on g.ourserial = o.scod_ourserial "
                                         "left join color c on c.id = g.goodscolor left join unit u on u.id = g.uniten "
                                         "order by l.kdgd_kdinno desc"));
}
BENCHMARK(BM_ReceiptList_PlainWithOrderLine)->Unit(benchmark::kMillisecond);

void BM_ReceiptWindow_OpenAndFirstPage(benchmark::State& state)
{
    openAndFirstPage<TfrmCaigou>(state);
}
BENCHMARK(BM_ReceiptWindow_OpenAndFirstPage)->Unit(benchmark::kMillisecond);

// The receipt line saved over and over; its quantity alternates.
const QString kReceipt = QStringLiteral("050000");

void BM_ReceiptLineSave_Plain(benchmark::State& state)
{
    lc::Database& db = lc::Database::instance();
    const qint64 id = db.scalar("SELECT MIN(id) FROM caigourukugoodsinfo WHERE kdgd_kdinno = ?", {kReceipt}).toLongLong();
    int i = 0;
    for (auto _ : state) {
        const double qty = 10 + (i++ % 2);
        lc::Transaction tx(db);
        QSqlQuery q = db.exec("SELECT COALESCE(kdgd_goodsnum, 0), COALESCE(kdgd_ssgoodsnum, 0), kdgd_dingdanid, "
                              "kdgd_price FROM caigourukugoodsinfo WHERE id = ?",
                              {id});
        q.next();
        const double received = q.value(0).toDouble();
        const double accepted = q.value(1).toDouble();
        const qint64 orderLine = q.value(2).toString().toLongLong();
        const double price = q.value(3).toDouble();
        q = QSqlQuery();
        const QString goods = db.scalar("SELECT scod_ourserial FROM caigoudetail WHERE id = ?", {orderLine}).toString();
        db.execute("UPDATE goodsdetail SET GoodsNum = COALESCE(GoodsNum, 0) + ? WHERE ourserial = ?",
                   {qty - accepted, goods});
        db.execute("UPDATE caigoudetail SET scod_goodsnum = COALESCE(scod_goodsnum, 0) + ?, scod_state = CASE WHEN "
                   "COALESCE(scod_goodsnum, 0) + ? >= 0 THEN '完成' ELSE '未完成' END WHERE id = ?",
                   {qty - received, qty - received, orderLine});
        db.execute("UPDATE caigourukugoodsinfo SET kdgd_goodsnum = ?, kdgd_ssgoodsnum = ?, kdgd_total = ? WHERE id = ?",
                   {qty, qty, qty * price, id});
        tx.commit();
    }
}
BENCHMARK(BM_ReceiptLineSave_Plain)->Unit(benchmark::kMicrosecond);

void BM_ReceiptLineSave_Service(benchmark::State& state)
{
    lc::QueryDataset lines;
    lines.setSql("select * from caigourukugoodsinfo where kdgd_kdinno = ?", {kReceipt});
    lines.open();
    int i = 0;
    for (auto _ : state) {
        const double qty = 10.0 + (i++ % 2);
        lines.first();
        lines.edit();
        lines.fieldByName("kdgd_goodsnum")->setValue(qty);
        lines.fieldByName("kdgd_ssgoodsnum")->setValue(qty);
        lc::ReceiptBooking::saveLine(lines);
    }
}
BENCHMARK(BM_ReceiptLineSave_Service)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    lcbench::offscreenByDefault();
    QApplication app(argc, argv);
    lcbench::BusinessDatabase db(QStringLiteral("bench_purchase.sqlite"));
    std::fprintf(stderr, "generating 100k goods, 1M purchase-order lines and 1M receipt lines...\n");
    generate(db.database());
    return lcbench::runWithDataModule(db, argc, argv);
}
