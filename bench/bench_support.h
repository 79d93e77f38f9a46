#pragma once
// What the benchmark programs share: the start of main (offscreen Qt, the
// business database in a temporary SQLite file, closed again before Qt's SQL
// drivers go away), running the benchmarks (with the data module open for
// the programs that open windows), reading the first page of a query or of a
// grid's model the way a list shows it, and the pieces of data generation and
// of the list and window benchmarks that several programs have in common.
#include "datamodule/Datamodal.h"
#include "datamodule/business_schema.h"
#include "data/database.h"
#include "ui/dialogs.h"

#include <QAbstractItemModel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace lcbench {

constexpr int kPage = 40;   // rows a list grid shows at once

// Windows are drawn offscreen unless QT_QPA_PLATFORM says otherwise. Call
// before the QApplication is made.
inline void offscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The business schema in a new SQLite file `fileName` in a temporary folder,
// open as the process-wide connection while this object lives.
class BusinessDatabase {
public:
    explicit BusinessDatabase(const QString& fileName)
    {
        lc::registerBusinessSchema();
        m_settings.driver = lc::Driver::SQLite;
        m_settings.filePath = m_dir.filePath(fileName);
        lc::Database::instance().open(m_settings);
    }
    ~BusinessDatabase() { lc::Database::instance().close(); }
    BusinessDatabase(const BusinessDatabase&) = delete;
    BusinessDatabase& operator=(const BusinessDatabase&) = delete;

    const lc::ConnectionSettings& settings() const { return m_settings; }
    lc::Database& database() { return lc::Database::instance(); }

private:
    QTemporaryDir m_dir;
    lc::ConnectionSettings m_settings;
};

// Runs the benchmarks the command line selects; 1 on an unknown argument.
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// For the programs that open windows: the data module opened on the filled
// database `db`, message boxes answered by script (a failure inside a window
// must not wait on one; the messages shown are printed afterwards), and the
// benchmarks run.
inline int runWithDataModule(BusinessDatabase& db, int argc, char** argv)
{
    TDM dm(db.settings());
    dm.open();
    lc::ScriptedDialogs dialogs([](const QString& f) { std::fprintf(stderr, "dialog: %s\n", qPrintable(f)); });

    const int result = runBenchmarks(argc, argv);
    for (const QString& m : dialogs.messages())
        std::fprintf(stderr, "message shown: %s\n", qPrintable(m));
    dm.close();
    return result;
}

// Reads every column of the next `page` rows of the executed query `q`;
// returns the number of rows read.
inline int readPage(QSqlQuery& q, int page)
{
    const int columns = q.record().count();
    int rows = 0;
    while (rows < page && q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

// Reads every column of the first `page` rows of `m` (what a grid paints);
// returns the number of rows read.
inline int readPage(QAbstractItemModel* m, int page)
{
    const int rows = std::min(page, m->rowCount());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            benchmark::DoNotOptimize(m->data(m->index(r, c)));
    return rows;
}

// Executes `sql` on `q` while generating data; a failure is printed to
// stderr and generation goes on.
inline void run(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        std::fprintf(stderr, "generate: %s\n", qPrintable(q.lastError().text()));
}

// The start of an INSERT ... SELECT ... FROM n that yields the rows
// i = 0 .. last.
inline QString counting(int last)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(last);
}

// Ends the generation on `c`: the rows committed, the file checkpointed so
// that every benchmark starts from it and not behind a long log, and the
// tables analysed for the query planner.
inline void commitAndAnalyze(QSqlDatabase& c)
{
    c.commit();
    QSqlQuery(c).exec("PRAGMA wal_checkpoint(TRUNCATE)");
    QSqlQuery(c).exec("ANALYZE");
}

// Colours 颜色1..颜色8 and units 单位1..单位8 (ids 1..8) for the goods to
// point at.
inline void insertColoursAndUnits(QSqlQuery& q)
{
    for (int i = 1; i <= 8; ++i) {
        run(q, QStringLiteral("INSERT INTO color (Color_Cn) VALUES ('颜色%1')").arg(i));
        run(q, QStringLiteral("INSERT INTO unit (unit_cn) VALUES ('单位%1')").arg(i));
    }
}

// Goods number `i` as the generated goods carry it: G000000, G000001, ...
inline QString goodsNumber(int i)
{
    return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Goods 0 .. count - 1 with their number, a name 商品i and `stock` in store.
inline void insertGoods(QSqlDatabase& c, int count, double stock)
{
    QSqlQuery goods(c);
    goods.prepare("INSERT INTO goodsdetail (ourserial, goodsnamecn, GoodsNum) VALUES (?, ?, ?)");
    for (int i = 0; i < count; ++i) {
        goods.addBindValue(goodsNumber(i));
        goods.addBindValue(QStringLiteral("商品%1").arg(i));
        goods.addBindValue(stock);
        goods.exec();
    }
}

// Each iteration runs `sql` forward-only and reads its first `page` rows,
// every column; skips when the result is shorter than that.
inline void plainFirstPage(benchmark::State& state, const QString& sql, int page = kPage)
{
    QSqlDatabase c = lc::Database::instance().connection();
    for (auto _ : state) {
        QSqlQuery q(c);
        q.setForwardOnly(true);
        q.exec(sql);
        if (readPage(q, page) != page)
            state.SkipWithError("the list has fewer rows than a page");
    }
}

// Each iteration builds a `Window` and reads its list grid's first page; the
// window is closed and deleted outside the timing.
template <class Window>
void openAndFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        auto* w = new Window;
        const int rows = readPage(w->DBGrid1->model(), kPage);
        state.PauseTiming();
        if (rows != kPage)
            state.SkipWithError("the list page has fewer rows than a page");
        w->FormClose();
        delete w;
        state.ResumeTiming();
    }
}

// The window's own opening step alone (FormCreate on a built window): its
// datasets, without building the widgets, and the list grid's first page.
template <class Window>
void formCreate(benchmark::State& state)
{
    auto w = std::make_unique<Window>();
    for (auto _ : state) {
        w->FormCreate();
        benchmark::DoNotOptimize(readPage(w->DBGrid1->model(), kPage));
    }
    w->FormClose();
}

// Each iteration presses a query window's 查 询 and reads the result grid's
// first page; the members are called as `Window` declares them.
template <class Window>
void queryFirstPage(benchmark::State& state, Window& w)
{
    for (auto _ : state) {
        w.SpeedButton1Click();
        if (readPage(w.DBGrid1->model(), kPage) != kPage)
            state.SkipWithError("the result has fewer rows than a page");
    }
    w.FormClose();
}

} // namespace lcbench
