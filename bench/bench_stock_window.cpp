// Opening a stock-in window whose list page holds a million lines, against
// the plain query of that list reading its first page.
//
// Data: 100k goods (with colour and unit), 100k stock-in documents of ten
// lines each (1M lines in crukugoodsinfo), generated at start in a
// temporary SQLite file.
//
// - BM_ListQuery_PlainFirstPage: the list page's statement in plain
//   QSqlQuery, reading the first page (kPage rows, every column).
// - BM_ListQuery_PlainFirstPageWithNames: the same page with the goods'
//   names, colours and units joined in, as the list shows them.
// - BM_StockInWindow_Open: building TfrmRuku (its datasets, widgets and
//   FormCreate: header, lines of the newest document, counter, suppliers and
//   the list page opened).
// - BM_StockInWindow_OpenAndFirstPage: the same plus the first page of the
//   list grid read through the grid's model, goods names, colours and units
//   included (what the grid paints).
// - BM_StockInWindow_FormCreate: the window's opening step alone, on a built
//   window (its five datasets).
// - BM_ListDataset_OpenFirstPage: the list page's dataset alone, opened and
//   its first page read with the lookups.
#include "bench_support.h"
#include "data/database.h"
#include "stock/Formruku.h"
#include "ui/db_grid.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using lcbench::goodsNumber;
using lcbench::kPage;

constexpr int kGoods = 100000;
constexpr int kDocuments = 100000;
constexpr int kLinesPerDocument = 10;

QString documentNumber(int i)
{
    return QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
}

void generate(lc::Database& db)
{
    QSqlDatabase c = db.connection();
    c.transaction();
    QSqlQuery q(c);
    lcbench::insertColoursAndUnits(q);
    for (int i = 1; i <= 50; ++i)
        q.exec(QStringLiteral("INSERT INTO supplier (supp_no, supp_company) VALUES ('%1', '供应商%1')").arg(i));

    QSqlQuery goods(c);
    goods.prepare("INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten, GoodsNum) "
                  "VALUES (?, 3, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kGoods; ++i) {
        goods.addBindValue(goodsNumber(i));
        goods.addBindValue(QStringLiteral("材料%1").arg(i));
        goods.addBindValue(QStringLiteral("规格%1").arg(i % 97));
        goods.addBindValue(1 + i % 8);
        goods.addBindValue(1 + i % 8);
        goods.addBindValue(1000.0);
        goods.exec();
    }
    QSqlQuery header(c);
    header.prepare("INSERT INTO crukugoods (rkgo_no) VALUES (?)");
    QSqlQuery line(c);
    line.prepare("INSERT INTO crukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum, goin_riqi, goin_gonghuoshang, "
                 "goin_rukufangshi) VALUES (?, ?, ?, ?, ?, ?)");
    const QString day = QStringLiteral("2024-03-15");
    const QString manner = QStringLiteral("生产入库");
    for (int d = 0; d < kDocuments; ++d) {
        const QString no = documentNumber(d);
        header.addBindValue(no);
        header.exec();
        for (int l = 0; l < kLinesPerDocument; ++l) {
            const int n = d * kLinesPerDocument + l;
            line.addBindValue(no);
            line.addBindValue(goodsNumber(int((qint64(n) * 7919) % kGoods)));
            line.addBindValue(double(1 + n % 50));
            line.addBindValue(day);
            line.addBindValue(QStringLiteral("供应商%1").arg(1 + n % 50));
            line.addBindValue(manner);
            line.exec();
        }
    }
    q.exec(QStringLiteral("UPDATE Serial SET Seri_Num = %1 WHERE seri_cata = 'CRK'").arg(kDocuments + 1));
    lcbench::commitAndAnalyze(c);
}

void BM_ListQuery_PlainFirstPage(benchmark::State& state)
{
    lcbench::plainFirstPage(state, QStringLiteral("select * from crukugoodsinfo order by goin_no desc"));
}
BENCHMARK(BM_ListQuery_PlainFirstPage)->Unit(benchmark::kMillisecond);

// The same first page with what the list shows beside the line: the goods'
// name and goodsspec, its colour and unit, joined in plain SQL.
void BM_ListQuery_PlainFirstPageWithNames(benchmark::State& state)
{
    lcbench::plainFirstPage(state, QStringLiteral("select l.*, g.goodsnamecn, g.goodsspec, c.Color_Cn, u.unit_cn "
                                                  "from crukugoodsinfo l left join goodsdetail g on g.ourserial = "
                                                  "l.goin_ourserial left join color c on c.id = g.goodscolor "
                                                  "left join unit u on u.id = g.uniten order by l.goin_no desc"));
}
BENCHMARK(BM_ListQuery_PlainFirstPageWithNames)->Unit(benchmark::kMillisecond);

void BM_StockInWindow_Open(benchmark::State& state)
{
    for (auto _ : state) {
        auto* w = new TfrmRuku;
        benchmark::DoNotOptimize(w->Q_GoodsInfolb->isActive());
        state.PauseTiming();
        w->FormClose();
        delete w;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StockInWindow_Open)->Unit(benchmark::kMillisecond);

void BM_StockInWindow_OpenAndFirstPage(benchmark::State& state)
{
    lcbench::openAndFirstPage<TfrmRuku>(state);
}
BENCHMARK(BM_StockInWindow_OpenAndFirstPage)->Unit(benchmark::kMillisecond);

// The window's own opening step alone (FormCreate on a built window):
// header, lines of the newest document, counter, suppliers and the list.
void BM_StockInWindow_FormCreate(benchmark::State& state)
{
    auto w = std::make_unique<TfrmRuku>();
    for (auto _ : state) {
        w->FormCreate();
        benchmark::DoNotOptimize(w->Q_GoodsInfolb->isActive());
    }
    w->FormClose();
}
BENCHMARK(BM_StockInWindow_FormCreate)->Unit(benchmark::kMillisecond);

// The list page's dataset alone: open and read its first page.
void BM_ListDataset_OpenFirstPage(benchmark::State& state)
{
    auto w = std::make_unique<TfrmRuku>();
    lc::QueryDataset* list = w->Q_GoodsInfolb;
    for (auto _ : state) {
        list->close();
        list->open();
        for (int r = 0; r < kPage; ++r)
            for (int f = 0; f < list->fieldCount(); ++f)
                benchmark::DoNotOptimize(list->valueAt(r, f));
    }
    w->FormClose();
}
BENCHMARK(BM_ListDataset_OpenFirstPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    lcbench::offscreenByDefault();
    QApplication app(argc, argv);
    lcbench::BusinessDatabase db(QStringLiteral("bench_stock_window.sqlite"));
    std::fprintf(stderr, "generating %d goods and %d stock-in lines...\n", kGoods, kDocuments * kLinesPerDocument);
    generate(db.database());
    return lcbench::runWithDataModule(db, argc, argv);
}
