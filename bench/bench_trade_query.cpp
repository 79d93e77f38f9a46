// The customer-order and delivery-note query windows over a million lines,
// and the order statistics, against plain SQL.
//
// Data (generated at start in a temporary SQLite file): 100k goods, 1M
// customer-order lines (sellcontractdetail) over all goods, 1M delivery lines
// (kaidangoodsdetail) over all goods and 50 customers.
//
// - BM_OrderQuery_PlainFirstPage: the order query's statement with nothing
//   ticked in plain QSqlQuery, reading its first page (every column).
// - BM_OrderQueryWindow_QueryFirstPage: "查 询" with nothing ticked (the
//   state box unticked) in TfrmQDingdan, the first page read through the
//   result grid's model (colour and unit lookups, overdue colouring).
// - BM_DeliveryQuery_PlainFirstPage / BM_DeliveryQueryWindow_QueryFirstPage:
//   the same for TfrmQKaidan (newest note first, goods and customer joined).
// - BM_OrderStatistics_PlainGroupedSql: the grouped sums per goods by hand,
//   every row read.
// - BM_OrderStatistics_Run: the statistics as the window runs them with
//   nothing ticked: the work table emptied and refilled in one transaction
//   and its rows read back with the goods fields through the window's
//   Q_tempdingdan (the report preview itself left out).
// - BM_PurchaseOrderQuery_PlainFirstPage / BM_PurchaseOrderQueryWindow_...:
//   TfrmQCaigouRecord over 1M purchase-order lines (caigoudetail).
// - BM_ReceiptQuery_PlainFirstPage / BM_ReceiptQueryWindow_QueryFirstPage:
//   TfrmQCaigou over 1M receipt lines (caigourukugoodsinfo), each joined to
//   the purchase-order line it receives.
#include "bench_support.h"
#include "data/database.h"
#include "services/order_statistics.h"
#include "trade/Formqcaigou.h"
#include "trade/Formqcaigourecord.h"
#include "trade/Formqdingdan.h"
#include "trade/Formqkaidan.h"

#include <QApplication>
#include <QCheckBox>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using lcbench::goodsNumber;
using lcbench::plainFirstPage;

// The customer count is also the supplier count: both are numbered 0..49, and the order and
// delivery lines name them with n % kCustomers so every name matches one row.
constexpr int kGoods = 100000;
constexpr int kLines = 1000000;
constexpr int kCustomers = 50;

// Everything is inserted inside the one transaction opened here, then committed, checkpointed and
// analysed by commitAndAnalyze, so each benchmark starts from a settled file with planner
// statistics.
void generate(lc::Database& db)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    lcbench::insertColoursAndUnits(q);
    for (int i = 0; i < kCustomers; ++i)
        q.exec(QStringLiteral("INSERT INTO customer (cust_no, cust_company, cust_addr, cust_phone) "
                              "VALUES ('%1', '客户%1', '地址%1', '电话%1')")
                   .arg(i));
    QSqlQuery goods(c);
    goods.prepare("INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten, GoodsNum) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kGoods; ++i) {
        goods.addBindValue(goodsNumber(i));
        // Every fiftieth goods (i = 0, 50, 100, ...) gets catavalue -1, which the query statements
        // below drop with catavalue <> -1; the rest get 1..3, e.g. i = 51 gives 1 + 0 = 1.
        goods.addBindValue(i % 50 == 0 ? -1 : 1 + i % 3);
        goods.addBindValue(QStringLiteral("物品%1").arg(i));
        goods.addBindValue(QStringLiteral("规格%1").arg(i % 97));
        goods.addBindValue(1 + i % 8);
        goods.addBindValue(1 + i % 8);
        // Stock on hand runs 100..112 by i % 13.
        goods.addBindValue(100.0 + i % 13);
        goods.exec();
    }
    for (int i = 0; i < kCustomers; ++i)
        q.exec(QStringLiteral("INSERT INTO supplier (supp_no, supp_company, supp_addr, supp_phone) "
                              "VALUES ('%1', '供应商%1', '地址%1', '电话%1')")
                   .arg(i));
    // Both order tables take the same scod_ column names, so one prepared statement per table
    // serves both; the purchase flag only switches the counterparty between 供应商 and 客户 names.
    for (const char* table : {"sellcontractdetail", "caigoudetail"}) {
    QSqlQuery order(c);
    order.prepare(QStringLiteral("INSERT INTO %1 (scod_secono, scod_ourserial, scod_kehuming, scod_kdanhao, "
                  "scod_kaidanriqi, scod_deadline, scod_state, scod_dingdannum, scod_goodsnum, memon) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(QString::fromLatin1(table)));
    const bool purchase = QLatin1String(table) == QLatin1String("caigoudetail");
    for (int n = 0; n < kLines; ++n) {
        // Dates cycle through 365 days from 2024-01-01, so n = 365 falls on the same day as n = 0;
        // the deadline is twenty days after that date.
        const QDate day = QDate(2024, 1, 1).addDays(n % 365);
        // Eight lines share an order number: n = 0..7 give 000001, n = 8 gives 000002, and 1M
        // lines make 125000 orders.
        order.addBindValue(QStringLiteral("%1").arg(n / 8 + 1, 6, 10, QLatin1Char('0')));
        // The product n * 7919 overflows int for large n (999999 * 7919 is about 7.9e9), hence
        // qint64. 7919 shares no factor with 100000, so n = 0..99999 reach every goods once and
        // each goods ends up on ten lines.
        order.addBindValue(goodsNumber(int((qint64(n) * 7919) % kGoods)));
        order.addBindValue((purchase ? QStringLiteral("供应商%1") : QStringLiteral("客户%1")).arg(n % kCustomers));
        order.addBindValue(QStringLiteral("KD%1").arg(n / 8));
        order.addBindValue(day.toString(QStringLiteral("yyyy-MM-dd")));
        order.addBindValue(day.addDays(20).toString(QStringLiteral("yyyy-MM-dd")));
        // A third of the lines (n % 3 == 0) are 完成; the rest stay 未完成.
        order.addBindValue(n % 3 == 0 ? QStringLiteral("完成") : QStringLiteral("未完成"));
        order.addBindValue(double(1 + n % 40));
        // Every eleventh line leaves the goods quantity NULL; the others carry the ordered amount
        // negated by n % 40.
        order.addBindValue(n % 11 == 0 ? QVariant() : QVariant(-double(n % 40)));
        order.addBindValue(QStringLiteral("备注%1").arg(n % 100));
        order.exec();
    }
    }
    // Receipt lines, each receiving one purchase-order line (ids 1..kLines).
    QSqlQuery receipt(c);
    // kdgd_dingdanid is bound as text, which is why the receipt statement below casts
    // caigoudetail.id to varchar to join on it.
    receipt.prepare("INSERT INTO caigourukugoodsinfo (kdgd_kdinno, kdgd_dingdanid, kdgd_riqi, kdgd_goodsnum, "
                    "kdgd_ssgoodsnum, kdgd_price, kdgd_total, kdgd_memo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (int n = 0; n < kLines; ++n) {
        const QDate day = QDate(2024, 1, 1).addDays(n % 365);
        // The date prefix follows each line's own day, while the counter changes every five lines,
        // so n = 0 and n = 1 give 20240101-000001 and 20240102-000001.
        receipt.addBindValue(QStringLiteral("%1-%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(n / 5 + 1, 6, 10, QLatin1Char('0')));
        // 4999 shares no factor with 1000000, so 1 + n * 4999 % kLines visits each purchase-order
        // id 1..kLines exactly once and every purchase line is received once.
        receipt.addBindValue(QString::number(1 + int((qint64(n) * 4999) % kLines)));
        receipt.addBindValue(day.toString(QStringLiteral("yyyy-MM-dd")));
        receipt.addBindValue(double(1 + n % 30));
        receipt.addBindValue(double(1 + n % 30));
        receipt.addBindValue(2.5);
        receipt.addBindValue(2.5 * double(1 + n % 30));
        receipt.addBindValue(QStringLiteral("备注%1").arg(n % 100));
        receipt.exec();
    }
    QSqlQuery line(c);
    line.prepare("INSERT INTO kaidangoodsdetail (kdgd_kdinno, kdgd_ourserial, kdgd_kehuming, kdgd_riqi, "
                 "kdgd_goodsnum, kdgd_price, kdgd_total, kdgd_memo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (int n = 0; n < kLines; ++n) {
        const QDate day = QDate(2024, 1, 1).addDays(n % 365);
        line.addBindValue(QStringLiteral("%1-%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(n / 5 + 1, 6, 10, QLatin1Char('0')));
        // The multiplier 6007 is coprime with 100000 as well, so delivery lines also spread
        // evenly, ten per goods.
        line.addBindValue(goodsNumber(int((qint64(n) * 6007) % kGoods)));
        line.addBindValue(QStringLiteral("客户%1").arg(n % kCustomers));
        line.addBindValue(day.toString(QStringLiteral("yyyy-MM-dd")));
        line.addBindValue(double(1 + n % 30));
        line.addBindValue(2.5);
        line.addBindValue(2.5 * double(1 + n % 30));
        line.addBindValue(QStringLiteral("备注%1").arg(n % 100));
        line.exec();
    }
    lcbench::commitAndAnalyze(c);
}

// An inner join with the goods, so lines of catavalue -1 goods drop out; ascending by order
// number. plainFirstPage skips the run if fewer than kPage rows come back.
void BM_OrderQuery_PlainFirstPage(benchmark::State& state)
{
    plainFirstPage(state, QStringLiteral("select * from sellcontractdetail join goodsdetail on "
                                         "sellcontractdetail.scod_ourserial = goodsdetail.ourserial "
                                         "where (catavalue <> -1) order by scod_secono"));
}
BENCHMARK(BM_OrderQuery_PlainFirstPage)->Unit(benchmark::kMillisecond);

void BM_OrderQueryWindow_QueryFirstPage(benchmark::State& state)
{
    TfrmQDingdan w;
    // With the state box unticked the window adds no state condition; passing lc::QueryWindow as
    // the template argument binds w through that base.
    w.checkBox(QStringLiteral("czhuangtai"))->setChecked(false);
    lcbench::queryFirstPage<lc::QueryWindow>(state, w);
}
BENCHMARK(BM_OrderQueryWindow_QueryFirstPage)->Unit(benchmark::kMillisecond);

void BM_DeliveryQuery_PlainFirstPage(benchmark::State& state)
{
    // Left joins keep lines whose goods or customer is missing; the customer's address and phone
    // come back under the aliases dizhi and dianhua.
    plainFirstPage(state, QStringLiteral(
        "select kaidangoodsdetail.*, goodsdetail.goodsnamecn, goodsdetail.goodsspec, goodsdetail.uniten, "
        "customer.cust_addr as dizhi, customer.cust_phone as dianhua from kaidangoodsdetail "
        "left join goodsdetail on goodsdetail.ourserial = kaidangoodsdetail.kdgd_ourserial "
        "left join customer on customer.cust_company = kaidangoodsdetail.kdgd_kehuming "
        "where (kdgd_ourserial <> '-1') order by kdgd_kdinno desc"));
}
BENCHMARK(BM_DeliveryQuery_PlainFirstPage)->Unit(benchmark::kMillisecond);

void BM_DeliveryQueryWindow_QueryFirstPage(benchmark::State& state)
{
    // Run with the window's boxes as it builds them; nothing is unticked here.
    TfrmQKaidan w;
    lcbench::queryFirstPage<lc::QueryWindow>(state, w);
}
BENCHMARK(BM_DeliveryQueryWindow_QueryFirstPage)->Unit(benchmark::kMillisecond);

void BM_PurchaseOrderQuery_PlainFirstPage(benchmark::State& state)
{
    plainFirstPage(state, QStringLiteral("select * from caigoudetail join goodsdetail on "
                                         "caigoudetail.scod_ourserial = goodsdetail.ourserial "
                                         "where (catavalue <> -1) order by scod_secono"));
}
BENCHMARK(BM_PurchaseOrderQuery_PlainFirstPage)->Unit(benchmark::kMillisecond);

void BM_PurchaseOrderQueryWindow_QueryFirstPage(benchmark::State& state)
{
    // The purchase-order window gets the same unticked state box as the customer-order one, so the
    // two runs match.
    TfrmQCaigouRecord w;
    w.checkBox(QStringLiteral("czhuangtai"))->setChecked(false);
    lcbench::queryFirstPage<lc::QueryWindow>(state, w);
}
BENCHMARK(BM_PurchaseOrderQueryWindow_QueryFirstPage)->Unit(benchmark::kMillisecond);

void BM_ReceiptQuery_PlainFirstPage(benchmark::State& state)
{
    // Two inner joins: receipt to purchase-order line by the text id, then to goods to drop
    // catavalue -1; newest note first.
    plainFirstPage(state, QStringLiteral(
        "select * from caigourukugoodsinfo "
        "join caigoudetail on caigourukugoodsinfo.kdgd_dingdanid = cast(caigoudetail.id as varchar(30)) "
        "join goodsdetail on caigoudetail.scod_ourserial = goodsdetail.ourserial "
        "where (catavalue <> -1) order by kdgd_kdinno desc"));
}
BENCHMARK(BM_ReceiptQuery_PlainFirstPage)->Unit(benchmark::kMillisecond);

void BM_ReceiptQueryWindow_QueryFirstPage(benchmark::State& state)
{
    TfrmQCaigou w;
    lcbench::queryFirstPage<lc::QueryWindow>(state, w);
}
BENCHMARK(BM_ReceiptQueryWindow_QueryFirstPage)->Unit(benchmark::kMillisecond);

void BM_OrderStatistics_PlainGroupedSql(benchmark::State& state)
{
    // Unlike the first-page runs, every grouped row is read, since the statistics need all goods;
    // an empty result skips the run.
    QSqlDatabase c = lc::Database::instance().connection();
    for (auto _ : state) {
        QSqlQuery q(c);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select scod_ourserial, sum(coalesce(scod_dingdannum, 0)), sum(coalesce(scod_goodsnum, 0)) "
                              "from sellcontractdetail join goodsdetail on sellcontractdetail.scod_ourserial = "
                              "goodsdetail.ourserial where catavalue <> -1 group by scod_ourserial"));
        int rows = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(1));
            benchmark::DoNotOptimize(q.value(2));
            ++rows;
        }
        if (rows == 0)
            state.SkipWithError("no rows");
    }
}
BENCHMARK(BM_OrderStatistics_PlainGroupedSql)->Unit(benchmark::kMillisecond);

void BM_OrderStatistics_Run(benchmark::State& state)
{
    TfrmQDingdan w;
    w.checkBox(QStringLiteral("czhuangtai"))->setChecked(false);
    // Q_tempdingdan is the window's dataset over the work table; it is closed before each run so
    // the refill does not happen under an open result.
    lc::QueryDataset* totals = w.Q_tempdingdan;
    for (auto _ : state) {
        totals->close();
        // The lambda opens the dataset and fetches every row, so reading the totals back is timed
        // together with the emptying and refilling; w.criteria() carries what the window has
        // ticked, here nothing.
        lc::OrderStatistics::run(totals->database(), QStringLiteral("sellcontractdetail"), w.criteria(), [totals] {
            totals->open();
            totals->fetchAll();
        });
        if (totals->recordCount() == 0)
            state.SkipWithError("no rows");
    }
    // Closed once more after the loop so the window is destroyed with its dataset shut.
    totals->close();
}
BENCHMARK(BM_OrderStatistics_Run)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The platform must be chosen before QApplication exists; db is declared after app, so it is
    // destroyed first and closes the connection while Qt's SQL drivers are still loaded.
    lcbench::offscreenByDefault();
    QApplication app(argc, argv);
    lcbench::BusinessDatabase db(QStringLiteral("bench_trade_query.sqlite"));
    std::fprintf(stderr, "generating %d goods, %d order lines, %d delivery lines...\n", kGoods, kLines, kLines);
    // The data is generated before runWithDataModule opens the data module, so the windows'
    // datasets see the filled tables.
    generate(db.database());
    return lcbench::runWithDataModule(db, argc, argv);
}
