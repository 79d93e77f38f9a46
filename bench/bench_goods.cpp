// The goods master over 100k goods, against plain QSqlQuery doing the same
// work. The ratio to the plain figure is printed as the counter x_plain.
//
//   BM_GoodsList_PlainFirstPage          the list statement with the colour and
//                                        unit names joined in, first 30 rows read
//   BM_GoodsMaster_ListReopenFirstPage   the window's list reopened and the first
//                                        30 rows produced by its grid's model
//   BM_GoodsMaster_OpenAndFirstPage      the whole window: created, shown, first
//                                        page painted (widget work included)
//
//   BM_GoodsSearch_PlainFirstPage        the search's WHERE as plain SQL, first page
//   BM_GoodsMaster_SearchListFirstPage   the window's list reopened on the search's
//                                        condition, first page from the grid's model
//   BM_GoodsMaster_SubstringSearchFirstPage  the whole search: dialog, list, paint
//
// The list and search figures are the data work and should stay within 2x of
// the plain ones; the whole-window figures add the fixed cost of building and
// painting widgets, which does not grow with the number of goods.
#include "datamodule/Datamodal.h"
#include "bench_support.h"
#include "data/database.h"
#include "data/dialect.h"
#include "masterdata/Formgoods.h"
#include "masterdata/Formsearchgood.h"
#include "ui/db_grid.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

constexpr int kGoods = 100000;
constexpr int kPage = 30;   // rows a maximised list shows
// Matches one goods in ten, spread over the whole list.
const QString kSearchText = QStringLiteral("7号");

double g_plainOpenMs = 0;
double g_plainSearchMs = 0;

void check(QSqlQuery& q, bool ok)
{
    if (!ok) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

void generate(lc::Database& db)
{
    QSqlQuery q(db.connection());
    check(q, q.exec(QStringLiteral("BEGIN IMMEDIATE")));
    for (int i = 1; i <= 20; ++i)
        check(q, q.exec(QStringLiteral("INSERT INTO color (Color_Cn) VALUES ('颜色%1')").arg(i)));
    for (int i = 1; i <= 10; ++i)
        check(q, q.exec(QStringLiteral("INSERT INTO unit (unit_cn) VALUES ('单位%1')").arg(i)));
    check(q, q.prepare(QStringLiteral(
                 "INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten, "
                 "GoodsNum, mininum, biggestnum, cgoodsprice, goodsprice, packing, memo) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")));
    std::mt19937 rng(11);
    for (int i = 0; i < kGoods; ++i) {
        // Numbers in random order, so the list's order is not the insert order.
        q.bindValue(0, QStringLiteral("G%1").arg((i * 7919) % kGoods, 6, 10, QLatin1Char('0')));
        q.bindValue(1, int(rng() % 3) + 1);
        q.bindValue(2, QStringLiteral("商品%1号").arg(i));
        q.bindValue(3, QStringLiteral("规格%1").arg(i % 97));
        q.bindValue(4, int(rng() % 20) + 1);
        q.bindValue(5, int(rng() % 10) + 1);
        q.bindValue(6, double(rng() % 10000) / 4);
        q.bindValue(7, 10.0);
        q.bindValue(8, 2000.0);
        q.bindValue(9, double(rng() % 1000) / 10);
        q.bindValue(10, double(rng() % 2000) / 10);
        q.bindValue(11, QStringLiteral("纸箱"));
        q.bindValue(12, (i % 3) ? QVariant() : QVariant(QStringLiteral("备注%1").arg(i)));
        check(q, q.exec());
    }
    check(q, q.exec(QStringLiteral("COMMIT")));
    check(q, q.exec(QStringLiteral("ANALYZE")));
}

// The list statement as plain SQL, with the colour and unit names joined in.
QString plainSql(const QString& where)
{
    return QStringLiteral("select g.*, c.Color_Cn, u.unit_cn from goodsdetail g "
                          "left join color c on c.id = g.goodscolor "
                          "left join unit u on u.id = g.uniten ")
        + where + QStringLiteral(" order by g.ourserial");
}

int readPlainPage(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(lc::Database::instance().connection());
    q.setForwardOnly(true);
    check(q, q.prepare(sql));
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    check(q, q.exec());
    return lcbench::readPage(q, kPage);
}

// Reads what the list shows on its first page, through the grid's model.
int readGridPage(lc::DbGrid* grid)
{
    return lcbench::readPage(grid->model(), kPage);
}

template <typename F>
double timedMs(benchmark::State& state, F&& f)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        f(state);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    return state.iterations() ? total / double(state.iterations()) : 0;
}

// ---- opening the goods master -------------------------------------------

void BM_GoodsList_PlainFirstPage(benchmark::State& state)
{
    g_plainOpenMs = timedMs(state, [](benchmark::State& s) {
        if (readPlainPage(plainSql(QString()), {}) != kPage)
            s.SkipWithError("fewer goods than a page");
    });
}
BENCHMARK(BM_GoodsList_PlainFirstPage)->Unit(benchmark::kMillisecond);

// The window's own list dataset and grid, reopened: the data work of opening.
void BM_GoodsMaster_ListReopenFirstPage(benchmark::State& state)
{
    auto* w = new TfrmGoods;
    w->show();
    QApplication::processEvents();
    const double ms = timedMs(state, [&](benchmark::State& s) {
        w->Q_List->close();
        w->Q_List->open();
        if (readGridPage(w->DBGrid1) != kPage)
            s.SkipWithError("the list page has fewer rows than a page");
    });
    if (g_plainOpenMs > 0)
        state.counters["x_plain"] = ms / g_plainOpenMs;
    delete w;
}
BENCHMARK(BM_GoodsMaster_ListReopenFirstPage)->Unit(benchmark::kMillisecond);

// The whole window: widgets, list and the first page painted.
void BM_GoodsMaster_OpenAndFirstPage(benchmark::State& state)
{
    const double ms = timedMs(state, [](benchmark::State& s) {
        auto* w = new TfrmGoods;
        w->show();
        QApplication::processEvents();   // the first page is painted
        if (readGridPage(w->DBGrid1) != kPage)
            s.SkipWithError("the list page has fewer rows than a page");
        s.PauseTiming();
        w->hide();
        delete w;
        s.ResumeTiming();
    });
    if (g_plainOpenMs > 0)
        state.counters["x_plain"] = ms / g_plainOpenMs;
}
BENCHMARK(BM_GoodsMaster_OpenAndFirstPage)->Unit(benchmark::kMillisecond);

// ---- substring search -------------------------------------------------------

void BM_GoodsSearch_PlainFirstPage(benchmark::State& state)
{
    const QString where = QStringLiteral("where g.id <> -2 and ")
        + lc::Database::instance().dialect().likeInsensitive(QStringLiteral("g.goodsnamecn"), QStringLiteral("?"));
    g_plainSearchMs = timedMs(state, [&](benchmark::State& s) {
        if (readPlainPage(plainSql(where), {lc::Dialect::containsPattern(kSearchText)}) != kPage)
            s.SkipWithError("the search found fewer goods than a page");
    });
}
BENCHMARK(BM_GoodsSearch_PlainFirstPage)->Unit(benchmark::kMillisecond);

// What the search does once the dialog has answered: the condition from the
// dialog's controls, the list reopened on it, its first page.
void BM_GoodsMaster_SearchListFirstPage(benchmark::State& state)
{
    auto* w = new TfrmGoods;
    w->show();
    QApplication::processEvents();
    TfrmSearchGood dlg;
    dlg.chkCnName->setChecked(true);
    dlg.txtCnName->setText(kSearchText);
    const double ms = timedMs(state, [&](benchmark::State& s) {
        const lc::Criteria c = goodsSearchCondition(dlg, w->Q_List->database().dialect());
        w->Q_List->close();
        w->Q_List->setSql(QStringLiteral("select * from goodsdetail") + c.where() + QStringLiteral(" order by ourserial"),
                          c.params());
        w->Q_List->open();
        if (readGridPage(w->DBGrid1) != kPage)
            s.SkipWithError("the search found fewer goods than a page");
    });
    if (g_plainSearchMs > 0)
        state.counters["x_plain"] = ms / g_plainSearchMs;
    delete w;
}
BENCHMARK(BM_GoodsMaster_SearchListFirstPage)->Unit(benchmark::kMillisecond);

// The whole search as the user runs it: the dialog, the list, the page painted.
void BM_GoodsMaster_SubstringSearchFirstPage(benchmark::State& state)
{
    auto* w = new TfrmGoods;
    w->show();
    QApplication::processEvents();
    lc::ScriptedDialogs dialogs([](const QString& f) { std::fprintf(stderr, "dialog: %s\n", qPrintable(f)); });
    const double ms = timedMs(state, [&](benchmark::State& s) {
        dialogs.answerModal([](QWidget* win) {
            auto* d = static_cast<TfrmSearchGood*>(win);
            d->chkCnName->setChecked(true);
            d->txtCnName->setText(kSearchText);
            return int(lc::ModalOk);
        });
        w->s_chaxunClick();
        QApplication::processEvents();
        if (readGridPage(w->DBGrid1) != kPage)
            s.SkipWithError("the search found fewer goods than a page");
    });
    if (g_plainSearchMs > 0)
        state.counters["x_plain"] = ms / g_plainSearchMs;
    delete w;
}
BENCHMARK(BM_GoodsMaster_SubstringSearchFirstPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    lcbench::offscreenByDefault();
    QApplication app(argc, argv);
    lcbench::BusinessDatabase db(QStringLiteral("bench_goods.sqlite"));
    std::fprintf(stderr, "generating %d goods...\n", kGoods);
    generate(db.database());

    TDM dm(db.settings());
    dm.open();
    return lcbench::runBenchmarks(argc, argv);
}
