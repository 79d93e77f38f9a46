// Lists and stock saves as an office runs them (100k goods, 1M stock-out
// lines), on SQLite and on PostgreSQL, each beside plain SQL doing the same
// work in the same run. PostgreSQL is used when LC_PG_HOST / LC_PG_PORT name a
// server (scripts/start-postgres); without them only SQLite runs.
//
//   GoodsList/Plain          the goods list statement with colour and unit
//                            joined in, limited to its first 30 rows (QSqlQuery)
//   GoodsList/Dataset        the list's dataset alone (statement and lookups),
//                            opened and its first 30 rows read
//   GoodsList/Window         the goods master's list reopened, its first 30
//                            rows produced by the grid's model (the window's
//                            bound widgets show the first row too)
//   StockOutList/Plain       the finished-goods stock-out lines with goods
//                            name, goodsspec, colour and unit joined in, limited
//                            to the first 40 rows
//   StockOutList/Dataset     the list's dataset alone, lookups included
//   StockOutList/Window      the stock-out window's list reopened, first 40
//                            rows from the grid's model (lookups included)
//   StockOutList/PlainAll    every line read by plain SQL
//   StockOutList/WindowLast  the window's list reopened and moved to its last row
//   DeepList/Plain           a stock line query's join (lines and their goods,
//                            newest date first, two hundred lines to a day)
//                            over 60,000 lines, its first 40 rows by plain SQL
//   DeepList/FirstPage       that list's dataset opened, its first 40 rows
//   DeepList/PageAtDepth     the next page of the same dataset after 58,000 rows
//                            read, after the list was left alone for 0.6 s
//   DeepList/PlainAll        every row of the join by plain SQL, in one go
//   DeepList/PageByPage      the dataset read to its end a grid's page (256
//                            rows) at a time
//   DeepList/WholeAtOnce     the dataset read to its end at once (a print)
//   HalfRead/Twenty          twenty lists of the stock-out lines sorted on a
//                            column no index gives, each read past its first
//                            page and left so; rss_MB is what they hold
//   FarRead/PlainIndexed     every stock-out line by plain SQL (QSqlQuery) in
//                            its number's order (an index gives it)
//   FarRead/PlainUnindexed   the same in the weight's order (no index gives it)
//   FarRead/NativeIndexed    the same statement, in the same total order (the
//   FarRead/NativeUnindexed  ids in the direction the list reads them), read by
//                            the engine's own client library (the sqlite3 C
//                            API; libpq), each value taken
//   FarRead/CtrlEnd..        Ctrl+End pressed in a grid showing the first page;
//                            the row reached is printed
//   FarRead/Screens..        a grid showing the first page paged down through
//                            its scroll bar a screen at a time (the page step,
//                            the events processed after each, as a user's
//                            presses come) until it holds the whole list
//   FarRead/LocateMissing    locate of a goods number no line carries, weight's
//                            order, on the list just opened (its first page)
//   FarRead/Refresh..        refresh with the cursor 200,000 rows down, weight's
//                            order, without a grid and in a grid showing it
//   FarRead/Move..           the cursor moved 200,000 rows down (moveToRow),
//                            weight's order, without a grid and in a grid
//
// Each reading far reports rows_held (the rows the list holds afterwards) and
// peak_MB (how far the process's peak resident memory rose above what it held
// before), the native reading too; the summary sets it beside the plain
// statement and the native client reading the whole list in the same order.
//   NewDocument/Among1000    New in the materials stock-in window among 1,000
//                            stored documents (and among 100,000)
//   TenADay/Plain..          the first page by plain SQL of 60,000 other
//                            stock-in lines joined to their goods, newest date
//                            first, ten lines a date
//   TenADay/FirstPage..      that list's dataset opened, its first 40 rows,
//   TenADay/PageAtDepth..    and the next page after 59,000 rows (the list left
//                            alone for 0.6 s before it): with the table fresh
//                            from its load (no statistics; on PostgreSQL
//                            automatic analysis off for it), then analysed
//   StockSave/Plain          a line's quantity saved with its stock change by
//                            prepared statements in one transaction
//   StockSave/DataModule     the same through a line dataset and the stock
//                            service, with the data module open
//   StockSave/InTurn         both in turn, each timed: the ratio unswayed by
//                            the machine's load changing between benchmarks
//
// Each save lets the event loop run once, as the program does between a
// user's actions. rss_MB is what the process holds more after opening (or
// reading) than before. At the end the medians and their ratio to the plain
// figure are printed (reading far: to the plain statement and to the native
// client reading the whole list in the same order; New among 100,000: to New
// among 1,000; a page at depth: to its first page too). The slow cases run
// three repetitions (reading far five, each once), and one that takes over a
// minute runs once. --benchmark_filter chooses cases,
// e.g. --benchmark_filter='FarRead|NewDocument|TenADay'.
#include "datamodule/Datamodal.h"
#include "bench_support.h"
#include "data/database.h"
#include "data/dialect.h"
#include "data/schema.h"
#include "masterdata/Formgoods.h"
#include "services/stock_movement.h"
#include "stock/Formoutstock.h"
#include "stock/Formruku.h"
#include "ui/db_grid.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QSqlError>
#include <QScrollBar>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

constexpr int kGoods = 100000;
constexpr int kLines = 1000000;   // ten to a document
constexpr int kGoodsPage = 30;
constexpr int kLinePage = 40;
constexpr int kRepetitions = 5;

// Milliseconds per iteration of each repetition, by benchmark name.
std::map<std::string, std::vector<std::pair<double, double>>> g_times;
std::vector<std::string> g_order;
std::string g_current;   // the benchmark running
std::map<std::string, std::string> g_notes;   // printed under a case's figure
// The plain figure a case is set beside, and other figures with their labels.
std::map<std::string, std::string> g_plainOf;
std::map<std::string, std::vector<std::pair<std::string, std::string>>> g_besides;
// The native client's figure a case is set beside.
std::map<std::string, std::string> g_nativeOf;
int g_open = -1;          // the engine open (its index)

void fail(const QString& what)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(what));
    std::exit(1);
}

void run(const QString& sql)
{
    QSqlQuery q(lc::Database::instance().connection());
    if (!q.exec(sql))
        fail(sql.left(80) + QStringLiteral(": ") + q.lastError().text());
}

// Resident memory of the process in MB, after giving freed memory back.
double residentMb()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A line of /proc/self/status in MB (VmRSS, VmHWM).
double statusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::atof(line.c_str() + n + 1) / 1024.0;
    }
    return 0;
}

// How far the process's peak resident memory rises above what it holds when
// made: the peak is set back to the resident memory then.
class PeakMemory {
public:
    PeakMemory()
    {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        m_before = statusMb("VmRSS");
    }
    double risenMb() const { return statusMb("VmHWM") - m_before; }

private:
    double m_before = 0;
};

// The data, made by the engine itself in a few statements.
void generate(bool pg)
{
    auto from = [&](int count) {
        return pg ? QStringLiteral(" FROM generate_series(0::bigint, %1) AS s(i)").arg(count - 1)
                  : QStringLiteral(" FROM s");
    };
    auto with = [&](int count) {
        return pg ? QString()
                  : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ")
                        .arg(count - 1);
    };
    auto padded = [&](const QString& expr) {
        return pg ? QStringLiteral("lpad((%1)::text, 6, '0')").arg(expr) : QStringLiteral("printf('%06d', %1)").arg(expr);
    };
    const QString day = pg ? QStringLiteral("DATE '2024-03-15'") : QStringLiteral("'2024-03-15'");
    run(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    for (int i = 1; i <= 20; ++i)
        run(QStringLiteral("INSERT INTO color (Color_Cn) VALUES ('颜色%1')").arg(i));
    for (int i = 1; i <= 10; ++i)
        run(QStringLiteral("INSERT INTO unit (unit_cn) VALUES ('单位%1')").arg(i));
    run(QStringLiteral("INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten, "
                       "GoodsNum, mininum, biggestnum, cgoodsprice, goodsprice, packing) ")
        + with(kGoods)
        + QStringLiteral("SELECT 'G' || %1, 1 + i % 3, '商品' || i || '号', '规格' || (i % 97), 1 + i % 20, "
                         "1 + i % 10, 1000000, 10, 2000, (i % 1000) / 10.0, (i % 2000) / 10.0, '纸箱'")
              .arg(padded(QStringLiteral("(i * 7919) % 100000")))
        + from(kGoods));
    run(QStringLiteral("INSERT INTO chukugoods (ckgo_no, ckgo_date, ckgo_yaohuodanwei) ") + with(kLines / 10)
        + QStringLiteral("SELECT %1, %2, '客户' || (i % 50)").arg(padded(QStringLiteral("i + 1")), day)
        + from(kLines / 10));
    run(QStringLiteral("INSERT INTO chukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum, goin_goodsweight, "
                       "goin_riqi, goin_chukufangshi) ")
        + with(kLines)
        + QStringLiteral("SELECT %1, 'G' || %2, 1 + i % 50, 1 + i % 50, %3, '销售出库'")
              .arg(padded(QStringLiteral("i / 10 + 1")), padded(QStringLiteral("(i * 7919) % 100000")), day)
        + from(kLines));
    // Finished-goods stock-in lines: 60,000, two hundred to a day.
    run(QStringLiteral("INSERT INTO crukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum, goin_riqi, goin_rukufangshi) ")
        + with(60000)
        + QStringLiteral("SELECT %1, 'G' || %2, 1 + i % 50, %3, '生产入库'")
              .arg(padded(QStringLiteral("i / 10 + 1")), padded(QStringLiteral("(i * 7919) % 100000")),
                   pg ? QStringLiteral("DATE '2024-01-01' + (i / 200)::int")
                      : QStringLiteral("date('2024-01-01', '+' || (i / 200) || ' days')"))
        + from(60000));
    run(QStringLiteral("UPDATE Serial SET Seri_Num = %1 WHERE seri_cata = 'CK'").arg(kLines / 10 + 1));
    run(QStringLiteral("COMMIT"));
    run(pg ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    if (!pg)
        run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

double median(std::vector<double> v);

// Runs `f` once per iteration, timed; the mean is kept for the summary
// (with the number of iterations: the runs that find that number first are
// left out of the summary).
template <typename F>
void timed(benchmark::State& state, F&& f)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        f(state);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    if (state.iterations() > 0)
        g_times[g_current].push_back({double(state.iterations()), total / double(state.iterations())});
}

// Like timed(), with `setup` run before each iteration and left out of the
// time: only `work` is timed.
template <typename S, typename W>
void timedAfter(benchmark::State& state, S&& setup, W&& work)
{
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup(state);
        if (state.error_occurred())
            break;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        work(state);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    if (state.iterations() > 0)
        g_times[g_current].push_back({double(state.iterations()), total / double(state.iterations())});
}

int readPlain(const QString& sql, int page)
{
    QSqlQuery q(lc::Database::instance().connection());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(q.lastError().text());
    return lcbench::readPage(q, page);
}

int readAllPlain(const QString& sql)
{
    return readPlain(sql, INT_MAX);
}

// Reads every field of the first `page` rows of `d` (lookups included).
int readRows(lc::Dataset& d, int page)
{
    const int rows = std::min(page, d.rowCount());
    for (int r = 0; r < rows; ++r)
        for (int f = 0; f < d.fieldCount(); ++f)
            benchmark::DoNotOptimize(d.valueAt(r, f));
    return rows;
}

std::unique_ptr<TDM> g_dm;

// ---- the goods master's list ------------------------------------------------

const QString kGoodsPlain = QStringLiteral(
    "select g.*, c.Color_Cn, u.unit_cn from goodsdetail g left join color c on c.id = g.goodscolor "
    "left join unit u on u.id = g.uniten order by g.ourserial");

void goodsPlain(benchmark::State& state)
{
    timed(state, [](benchmark::State& s) {
        if (readPlain(kGoodsPlain + QStringLiteral(" limit %1").arg(kGoodsPage), kGoodsPage) != kGoodsPage)
            s.SkipWithError("fewer goods than a page");
    });
}

void goodsWindow(benchmark::State& state)
{
    auto* w = new TfrmGoods;
    w->show();
    QApplication::processEvents();
    w->Q_List->close();
    const double before = residentMb();
    w->Q_List->open();
    lcbench::readPage(w->DBGrid1->model(), kGoodsPage);
    state.counters["rss_MB"] = residentMb() - before;
    timed(state, [&](benchmark::State& s) {
        w->Q_List->close();
        w->Q_List->open();
        if (lcbench::readPage(w->DBGrid1->model(), kGoodsPage) != kGoodsPage)
            s.SkipWithError("the list shows fewer rows than a page");
    });
    delete w;
}

// The goods master's list dataset alone (its statement and lookups, no
// widgets): the data layer's part of opening the window's list.
void goodsDataset(benchmark::State& state)
{
    lc::QueryDataset list;
    list.setSql(QStringLiteral("select * from goodsdetail order by ourserial"));
    list.addLookupField(QStringLiteral("colorcn"), QStringLiteral("goodscolor"), g_dm->T_Color, QStringLiteral("ID"),
                        QStringLiteral("Color_Cn"));
    list.addLookupField(QStringLiteral("unitcn"), QStringLiteral("uniten"), g_dm->T_Unit, QStringLiteral("ID"),
                        QStringLiteral("unit_cn"));
    timed(state, [&](benchmark::State& s) {
        list.close();
        list.open();
        if (readRows(list, kGoodsPage) != kGoodsPage)
            s.SkipWithError("the list has fewer rows than a page");
    });
}

// ---- the finished-goods stock-out list --------------------------------------

const QString kLinesPlain = QStringLiteral(
    "select l.*, g.goodsnamecn, g.goodsspec, g.uniten, g.goodscolor, u.unit_cn, c.Color_Cn "
    "from chukugoodsinfo l left join goodsdetail g on g.ourserial = l.goin_ourserial "
    "left join unit u on u.id = g.uniten left join color c on c.id = g.goodscolor "
    "order by l.goin_no desc");

void linesPlain(benchmark::State& state)
{
    timed(state, [](benchmark::State& s) {
        if (readPlain(kLinesPlain + QStringLiteral(" limit %1").arg(kLinePage), kLinePage) != kLinePage)
            s.SkipWithError("fewer lines than a page");
    });
}

void linesWindow(benchmark::State& state)
{
    auto* w = new TfrmOutStock;
    w->show();
    QApplication::processEvents();
    lc::QueryDataset* list = w->Q_GoodsInfolb;
    list->close();
    const double before = residentMb();
    list->open();
    lcbench::readPage(w->DBGrid1->model(), kLinePage);
    state.counters["rss_MB"] = residentMb() - before;
    timed(state, [&](benchmark::State& s) {
        list->close();
        list->open();
        if (lcbench::readPage(w->DBGrid1->model(), kLinePage) != kLinePage)
            s.SkipWithError("the list shows fewer rows than a page");
    });
    w->FormClose();
    delete w;
}

// The stock-out list's dataset alone, with the goods' name, goodsspec, unit
// and colour looked up through the data module as the window does.
void linesDataset(benchmark::State& state)
{
    lc::QueryDataset list;
    list.setSql(QStringLiteral("select * from chukugoodsinfo order by goin_no desc"));
    for (const char* name : {"goodsnamecn", "goodsspec", "uniten", "goodscolor"})
        list.addLookupField(QString::fromLatin1(name), QStringLiteral("goin_ourserial"), g_dm->T_GoodsDetail,
                            QStringLiteral("ourserial"), QString::fromLatin1(name));
    list.addLookupField(QStringLiteral("unitcn"), QStringLiteral("uniten"), g_dm->T_Unit, QStringLiteral("id"),
                        QStringLiteral("unit_cn"));
    list.addLookupField(QStringLiteral("colorcn"), QStringLiteral("goodscolor"), g_dm->T_Color, QStringLiteral("ID"),
                        QStringLiteral("Color_Cn"));
    timed(state, [&](benchmark::State& s) {
        list.close();
        list.open();
        if (readRows(list, kLinePage) != kLinePage)
            s.SkipWithError("the list has fewer rows than a page");
    });
}

void linesPlainAll(benchmark::State& state)
{
    timed(state, [](benchmark::State& s) {
        const int n = readPlain(QStringLiteral("select * from chukugoodsinfo order by goin_no desc"), INT_MAX);
        if (n != kLines)
            s.SkipWithError("not every line was read");
    });
}

void linesWindowLast(benchmark::State& state)
{
    auto* w = new TfrmOutStock;
    lc::QueryDataset* list = w->Q_GoodsInfolb;
    double grown = 0;
    timed(state, [&](benchmark::State& s) {
        s.PauseTiming();
        list->close();
        const double before = residentMb();
        s.ResumeTiming();
        list->open();
        list->last();
        if (list->recNo() != kLines)
            s.SkipWithError("the last row is not the millionth");
        s.PauseTiming();
        grown = std::max(grown, residentMb() - before);
        s.ResumeTiming();
    });
    state.counters["rss_MB"] = grown;
    list->close();
    w->FormClose();
    delete w;
}

// ---- a list read deep down ---------------------------------------------------

constexpr int kDeepLines = 60000;
constexpr int kDeepDepth = 58000;

// A stock line query window's statement with nothing ticked over the line
// table `lines`: its lines joined to their goods, newest date first; with
// `plain`, in its total order, for plain SQL.
QString newestFirst(const QString& lines, bool plain)
{
    return QStringLiteral("select * from %1 join goodsdetail on %1.goin_ourserial = goodsdetail.ourserial "
                          "where catavalue <> -1 order by goin_riqi desc%2")
        .arg(lines, plain ? QStringLiteral(", %1.id desc").arg(lines) : QString());
}

// The 60,000 finished-goods stock-in lines so listed.
const QString kDeepList = newestFirst(QStringLiteral("crukugoodsinfo"), false);
const QString kDeepPlain = newestFirst(QStringLiteral("crukugoodsinfo"), true);

// The first page of `plainSql` by plain SQL.
void plainFirstPage(benchmark::State& state, const QString& plainSql)
{
    timed(state, [&](benchmark::State& s) {
        if (readPlain(plainSql + QStringLiteral(" limit %1").arg(lcbench::kPage), lcbench::kPage) != lcbench::kPage)
            s.SkipWithError("fewer lines than a page");
    });
}

// A dataset over `sql` opened again and its first page read.
void datasetFirstPage(benchmark::State& state, const QString& sql)
{
    lc::QueryDataset list;
    list.setSql(sql);
    timed(state, [&](benchmark::State& s) {
        list.close();
        list.open();
        if (readRows(list, lcbench::kPage) != lcbench::kPage)
            s.SkipWithError("the list has fewer rows than a page");
    });
}

void deepPlain(benchmark::State& state)
{
    plainFirstPage(state, kDeepPlain);
}

void deepFirstPage(benchmark::State& state)
{
    datasetFirstPage(state, kDeepList);
}

void deepPageAtDepth(benchmark::State& state)
{
    lc::QueryDataset list;
    list.setSql(kDeepList);
    list.open();
    while (list.rowCount() < kDeepDepth && list.canFetchMore())
        list.fetchMore(kDeepDepth - list.rowCount());
    double total = 0;
    for (auto _ : state) {
        // The clerk looks at the page for a while (the event loop runs);
        // not timed.
        state.PauseTiming();
        QEventLoop pause;
        QTimer::singleShot(600, &pause, &QEventLoop::quit);
        pause.exec();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const int before = list.rowCount();
        list.fetchMore(lcbench::kPage);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (list.rowCount() < before + lcbench::kPage)
            state.SkipWithError("no page after the depth");
    }
    if (state.iterations() > 0)
        g_times[g_current].push_back({double(state.iterations()), total / double(state.iterations())});
}

void deepPlainAll(benchmark::State& state)
{
    timed(state, [](benchmark::State& s) {
        if (readPlain(kDeepPlain, INT_MAX) != kDeepLines)
            s.SkipWithError("not every line was read");
    });
}

// The whole list read to its end, `page` rows at a time (0: all at once).
void deepWhole(benchmark::State& state, int page)
{
    lc::QueryDataset list;
    list.setSql(kDeepList);
    timed(state, [&](benchmark::State& s) {
        list.close();
        list.open();
        if (page == 0) {
            list.fetchAll();
        } else {
            while (list.canFetchMore())
                list.fetchMore(page);
        }
        if (list.rowCount() != kDeepLines)
            s.SkipWithError("not every line was read");
    });
}

void deepPageByPage(benchmark::State& state)
{
    deepWhole(state, 256);
}

void deepWholeAtOnce(benchmark::State& state)
{
    deepWhole(state, 0);
}

// Twenty lists sorted on a column no index gives, each read past its first
// page: what the process holds for them, and the time to open and read them.
void halfReadTwenty(benchmark::State& state)
{
    double grown = 0;
    timed(state, [&](benchmark::State& s) {
        s.PauseTiming();
        const double before = residentMb();
        s.ResumeTiming();
        std::vector<std::unique_ptr<lc::QueryDataset>> lists;
        for (int i = 0; i < 20; ++i) {
            lists.push_back(std::make_unique<lc::QueryDataset>());
            lists.back()->setSql(QStringLiteral("select * from chukugoodsinfo where goin_goodsnum > ? order by goin_goodsweight desc"),
                                 {i % 3});
            lists.back()->open();
            lists.back()->fetchMore(100);
        }
        s.PauseTiming();
        grown = std::max(grown, residentMb() - before);
        s.ResumeTiming();
    });
    state.counters["rss_MB"] = grown;
}

// ---- reading far into the 1M-line list ----------------------------------------

// The stock-out lines in their document number's order (an index gives it)
// and in the weight's order (no index gives it; fifty values, so the row's
// id decides within a value); and each in its total order, the ids in the
// direction the list reads them, for plain SQL and the native client.
const QString kFarIndexed = QStringLiteral("select * from chukugoodsinfo order by goin_no desc");
const QString kFarUnindexed = QStringLiteral("select * from chukugoodsinfo order by goin_goodsweight desc");
const QString kFarIndexedTotal = kFarIndexed + QStringLiteral(", id desc");
const QString kFarUnindexedTotal = kFarUnindexed + QStringLiteral(", id");
constexpr int kFarDepth = 200000;

// A case that took over a minute once is not run again: its other
// repetitions are skipped, so that a whole run of the old code stays short.
bool slowCaseDone(benchmark::State& state)
{
    for (const auto& run : g_times[g_current]) {
        if (run.second > 60000) {
            state.SkipWithError("one run of over a minute is enough");
            return true;
        }
    }
    return false;
}

// The rows a reading holds and how far the peak memory rose, the largest of
// its iterations.
struct Held {
    int rows = 0;
    double peakMb = 0;
    void note(int held, const PeakMemory& peak)
    {
        rows = std::max(rows, held);
        peakMb = std::max(peakMb, peak.risenMb());
    }
    void report(benchmark::State& state) const
    {
        state.counters["rows_held"] = rows;
        state.counters["peak_MB"] = peakMb;
        g_notes[g_current] = QStringLiteral("  (rows held %1, peak memory +%2 MB)")
                                  .arg(rows)
                                  .arg(peakMb, 0, 'f', 0)
                                  .toStdString();
    }
};

// ---- the engines' own client libraries

// A connection of the engine's client library to the database open, made
// once per engine.
struct NativeClient {
    sqlite3* lite = nullptr;
    PGconn* pg = nullptr;
};
std::map<int, NativeClient> g_native;

NativeClient& nativeClient()
{
    NativeClient& c = g_native[g_open];
    const lc::ConnectionSettings& s = lc::Database::instance().settings();
    if (s.driver == lc::Driver::SQLite && !c.lite) {
        if (sqlite3_open_v2(s.filePath.toUtf8().constData(), &c.lite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            fail(QStringLiteral("sqlite3_open_v2: ") + QString::fromUtf8(sqlite3_errmsg(c.lite)));
    } else if (s.driver == lc::Driver::PostgreSQL && !c.pg) {
        const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                    .arg(s.host)
                                    .arg(s.port)
                                    .arg(s.database, s.user, s.password)
                                    .toUtf8();
        c.pg = PQconnectdb(info.constData());
        if (PQstatus(c.pg) != CONNECTION_OK)
            fail(QStringLiteral("PQconnectdb: ") + QString::fromUtf8(PQerrorMessage(c.pg)));
    }
    return c;
}

void closeNativeClients()
{
    for (auto& [engine, c] : g_native) {
        if (c.lite)
            sqlite3_close(c.lite);
        if (c.pg)
            PQfinish(c.pg);
    }
    g_native.clear();
}

// Every row of `sql` read by the client library, each value taken as a
// client takes it (a number as a number, a text as its bytes); the rows read.
int readNative(const QString& sql)
{
    NativeClient& c = nativeClient();
    const QByteArray text = sql.toUtf8();
    int rows = 0;
    if (c.lite) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c.lite, text.constData(), -1, &st, nullptr) != SQLITE_OK)
            fail(QStringLiteral("sqlite3_prepare_v2: ") + QString::fromUtf8(sqlite3_errmsg(c.lite)));
        const int columns = sqlite3_column_count(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, i)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, i)); break;
                case SQLITE_NULL: break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(st, i));
                }
            }
            ++rows;
        }
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("sqlite3_step: ") + QString::fromUtf8(sqlite3_errmsg(c.lite)));
        sqlite3_finalize(st);
        return rows;
    }
    PGresult* r = PQexec(c.pg, text.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        fail(QStringLiteral("PQexec: ") + QString::fromUtf8(PQresultErrorMessage(r)));
    rows = PQntuples(r);
    const int columns = PQnfields(r);
    for (int row = 0; row < rows; ++row) {
        for (int i = 0; i < columns; ++i) {
            if (!PQgetisnull(r, row, i)) {
                benchmark::DoNotOptimize(PQgetvalue(r, row, i));
                benchmark::DoNotOptimize(PQgetlength(r, row, i));
            }
        }
    }
    PQclear(r);
    return rows;
}

// The whole list read by `read` (plain SQL or the native client).
void farWhole(benchmark::State& state, const QString& sql, int (*read)(const QString&))
{
    Held held;
    timed(state, [&](benchmark::State& s) {
        s.PauseTiming();
        const PeakMemory peak;
        s.ResumeTiming();
        const int n = read(sql);
        held.note(n, peak);
        if (n != kLines)
            s.SkipWithError("not every line was read");
    });
    held.report(state);
}

// ---- the lists

// A list over `sql`, shown in a grid when `inGrid`, opened again before each
// iteration and `prepare`d (neither timed; the grid shows the list's first
// page, the events processed); `work` is timed. The rows the list holds and
// the peak memory after `work` are reported.
template <typename P, typename W>
void farCase(benchmark::State& state, const QString& sql, bool inGrid, P&& prepare, W&& work)
{
    if (slowCaseDone(state))
        return;
    lc::QueryDataset list;
    list.setSql(sql);
    std::unique_ptr<lc::DbGrid> grid;
    if (inGrid) {
        grid = std::make_unique<lc::DbGrid>();
        grid->setReadOnly(true);
        grid->resize(900, 600);
        grid->setDataSource(&list);
        grid->show();
    }
    Held held;
    std::optional<PeakMemory> peak;
    timedAfter(
        state,
        [&](benchmark::State& s) {
            list.close();
            list.open();
            QApplication::processEvents();
            prepare(s, list);
            QApplication::processEvents();
            peak.emplace();
        },
        [&](benchmark::State& s) {
            work(s, list, grid.get());
            held.note(list.rowCount(), *peak);
        });
    held.report(state);
    list.close();
}

void noPreparation(benchmark::State&, lc::QueryDataset&) {}

// Ctrl+End pressed in a grid showing the first page of the list: the row the
// cursor reaches is printed beside the list's rows.
void farCtrlEnd(benchmark::State& state, const QString& sql)
{
    int reached = 0;
    farCase(state, sql, true, noPreparation, [&](benchmark::State&, lc::QueryDataset& list, lc::DbGrid* grid) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(grid, &press);
        QApplication::processEvents();
        reached = list.recNo();
    });
    state.counters["row_reached"] = reached;
    g_notes[g_current] += QStringLiteral("  (row reached %1 of %2)").arg(reached).arg(kLines).toStdString();
}

// A grid showing the first page of the list paged down through its scroll
// bar, a screen at a time with the events processed after each step, until
// it holds the whole list.
void farScreens(benchmark::State& state, const QString& sql)
{
    int steps = 0;
    farCase(state, sql, true, noPreparation, [&](benchmark::State& s, lc::QueryDataset& list, lc::DbGrid* grid) {
        QScrollBar* bar = grid->verticalScrollBar();
        steps = 0;
        while (list.canFetchMore() && steps < 1000000) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QApplication::processEvents();
            ++steps;
        }
        if (grid->model()->rowCount() != kLines)
            s.SkipWithError("the grid does not hold every line");
    });
    state.counters["screens"] = steps;
}

// A search for a goods number no line carries, in the unindexed order.
void farLocateMissing(benchmark::State& state)
{
    farCase(state, kFarUnindexed, false, noPreparation, [](benchmark::State& s, lc::QueryDataset& list, lc::DbGrid*) {
        if (list.locate(QStringLiteral("goin_ourserial"), QStringLiteral("无此货号")))
            s.SkipWithError("a missing value was found");
    });
}

// refresh() with the cursor 200,000 rows down the unindexed order, in a grid
// showing it or without one: the cursor stays on its row.
void farRefresh(benchmark::State& state, bool inGrid)
{
    farCase(
        state, kFarUnindexed, inGrid,
        [](benchmark::State& s, lc::QueryDataset& list) {
            list.moveToRow(kFarDepth - 1);
            if (list.recNo() != kFarDepth)
                s.SkipWithError("the cursor did not reach its row");
        },
        [](benchmark::State& s, lc::QueryDataset& list, lc::DbGrid*) {
            list.refresh();
            QApplication::processEvents();
            if (list.recNo() != kFarDepth)
                s.SkipWithError("the cursor is not on its row after the refresh");
        });
}

// The cursor moved 200,000 rows down the unindexed order from the list's
// first page, in a grid showing it or without one.
void farMove(benchmark::State& state, bool inGrid)
{
    farCase(state, kFarUnindexed, inGrid, noPreparation, [](benchmark::State& s, lc::QueryDataset& list, lc::DbGrid*) {
        list.moveToRow(kFarDepth - 1);
        QApplication::processEvents();
        if (list.recNo() != kFarDepth)
            s.SkipWithError("the cursor did not reach its row");
    });
}

// ---- New among many documents ------------------------------------------------

// The materials stock-in headers made `count` documents (numbers 000001 ..),
// the counter at the next number.
void setStockInDocuments(int count)
{
    const bool pg = lc::Database::instance().driver() == lc::Driver::PostgreSQL;
    run(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    run(QStringLiteral("DELETE FROM crukugoods"));
    run(QStringLiteral("INSERT INTO crukugoods (rkgo_no, rkgo_date, rkgo_gonghuodanwei) ")
        + (pg ? QStringLiteral("SELECT lpad(i::text, 6, '0'), TIMESTAMP '2024-03-15 09:00:00', '供应商' || (i % 50) "
                               "FROM generate_series(1, %1) AS s(i)")
                    .arg(count)
              : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                               "SELECT printf('%06d', i), '2024-03-15 09:00:00', '供应商' || (i % 50) FROM s")
                    .arg(count)));
    run(QStringLiteral("UPDATE Serial SET Seri_Num = %1 WHERE seri_cata = 'CRK'").arg(count + 1));
    run(QStringLiteral("COMMIT"));
    run(QStringLiteral("ANALYZE crukugoods"));
}

// New pressed in the materials stock-in window among `count` documents; the
// window is opened before the timing, and each iteration is one New (the
// event loop runs once after it, as between a user's actions).
void newAmong(benchmark::State& state, int count)
{
    setStockInDocuments(count);
    auto* w = new TfrmRuku;
    w->show();
    QApplication::processEvents();
    QString shown;
    timed(state, [&](benchmark::State& s) {
        w->s_xinjianClick();
        QApplication::processEvents();
        shown = w->headerDataset()->fieldByName(QStringLiteral("rkgo_no"))->asString();
        if (shown.isEmpty())
            s.SkipWithError("New shows no number");
    });
    g_notes[g_current] = QStringLiteral("  (the last New shows %1)").arg(shown).toStdString();
    w->FormClose();
    delete w;
}

// ---- a page at depth, ten lines a date ------------------------------------------

// The other stock-in lines: 60,000 lines, ten to a date (6,000 dates), joined
// to their goods and listed newest date first, as a stock line query lists
// them. The table is made again by the benchmark: fresh (its statistics
// unknown; on PostgreSQL automatic vacuum and analysis are off for it), then
// analysed.
constexpr int kTenLines = 60000;
constexpr int kTenDepth = 59000;
const QString kTenList = newestFirst(QStringLiteral("rukugoodsinfoqt"), false);
const QString kTenPlain = newestFirst(QStringLiteral("rukugoodsinfoqt"), true);

enum class TenState { None, Fresh, Analyzed };
// A table of such lines: its name, and the column of the manner of its
// lines with the manner written.
struct TenTable {
    QString table, mannerColumn, manner;
};
const TenTable kTenIn{QStringLiteral("rukugoodsinfoqt"), QStringLiteral("goin_rukufangshi"), QStringLiteral("其他入库")};
std::map<std::pair<int, QString>, TenState> g_tenState;   // by engine and table

void makeTenADay(const TenTable& t)
{
    const bool pg = lc::Database::instance().driver() == lc::Driver::PostgreSQL;
    const lc::TableDef* def = lc::Schema::global().table(t.table);
    if (!def)
        fail(t.table + QStringLiteral(" is not described"));
    run(QStringLiteral("DROP TABLE IF EXISTS ") + t.table);
    for (const QString& ddl : lc::Dialect(lc::Database::instance().driver()).createTable(*def))
        run(ddl);
    if (pg)
        run(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false, toast.autovacuum_enabled = false)").arg(t.table));
    const QString padded = pg ? QStringLiteral("lpad((%1)::text, 6, '0')") : QStringLiteral("printf('%06d', %1)");
    run(QStringLiteral("INSERT INTO %1 (goin_no, goin_ourserial, goin_goodsnum, goin_riqi, %2) ").arg(t.table, t.mannerColumn)
        + (pg ? QString()
              : QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ").arg(kTenLines - 1))
        + QStringLiteral("SELECT %1, 'G' || %2, 1 + i % 50, %3, '%4'")
              .arg(padded.arg(QStringLiteral("i / 10 + 1")), padded.arg(QStringLiteral("(i * 7919) % 100000")),
                   pg ? QStringLiteral("DATE '2010-01-01' + (i / 10)::int")
                      : QStringLiteral("date('2010-01-01', '+' || (i / 10) || ' days')"),
                   t.manner)
        + (pg ? QStringLiteral(" FROM generate_series(0, %1) AS s(i)").arg(kTenLines - 1) : QStringLiteral(" FROM s")));
}

// The table in the state `want`: made fresh where it is not yet made, or for
// Fresh where it was analysed; analysed for Analyzed.
void tenADay(TenState want, const TenTable& t = kTenIn)
{
    TenState& now = g_tenState[{g_open, t.table}];
    if (now == TenState::None || (want == TenState::Fresh && now != TenState::Fresh)) {
        makeTenADay(t);
        now = TenState::Fresh;
    }
    if (want == TenState::Analyzed && now != TenState::Analyzed) {
        run(QStringLiteral("ANALYZE ") + t.table);
        now = TenState::Analyzed;
    }
}

// What the planner knows of the table: its row estimate and the columns it
// has statistics of (PostgreSQL), or whether SQLite holds statistics of it.
std::string tenStatistics()
{
    QSqlQuery q(lc::Database::instance().connection());
    if (lc::Database::instance().driver() == lc::Driver::PostgreSQL) {
        q.exec(QStringLiteral("SELECT c.reltuples, (SELECT count(*) FROM pg_stats s WHERE s.tablename = c.relname) "
                              "FROM pg_class c WHERE c.relname = 'rukugoodsinfoqt'"));
        if (q.next())
            return QStringLiteral("  (planner's row estimate %1, columns with statistics %2)")
                .arg(q.value(0).toString(), q.value(1).toString())
                .toStdString();
        return {};
    }
    q.exec(QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl = 'rukugoodsinfoqt'"));
    return q.next() ? QStringLiteral("  (statistics rows %1)").arg(q.value(0).toInt()).toStdString() : std::string();
}

void tenPlain(benchmark::State& state, TenState want)
{
    tenADay(want);
    plainFirstPage(state, kTenPlain);
}

void tenFirstPage(benchmark::State& state, TenState want)
{
    tenADay(want);
    datasetFirstPage(state, kTenList);
}

// A new list over `sql` opened and read to 59,000 rows in one read, then
// left alone for 0.6 s (the event loop runs): the rows it holds.
int readToDepthAndRest(benchmark::State& s, std::unique_ptr<lc::QueryDataset>& list, const QString& sql)
{
    list = std::make_unique<lc::QueryDataset>();
    list->setSql(sql);
    list->open();
    while (list->rowCount() < kTenDepth && list->canFetchMore())
        list->fetchMore(kTenDepth - list->rowCount());
    if (list->rowCount() < kTenDepth) {
        std::fprintf(stderr, "bench: %d rows read of %d\n", list->rowCount(), kTenDepth);
        s.SkipWithError("the list is not read to the depth");
    }
    QEventLoop pause;
    QTimer::singleShot(600, &pause, &QEventLoop::quit);
    pause.exec();
    return list->rowCount();
}

// Each iteration reads the list `sql` to its depth and lets it rest (not
// timed), then reads the next page, timed.
void pageAtDepth(benchmark::State& state, const QString& sql)
{
    std::unique_ptr<lc::QueryDataset> list;
    int held = 0;
    timedAfter(
        state, [&](benchmark::State& s) { held = readToDepthAndRest(s, list, sql); },
        [&](benchmark::State& s) {
            list->fetchMore(lcbench::kPage);
            if (list->rowCount() < std::min(held + lcbench::kPage, kTenLines))
                s.SkipWithError("no page after the depth");
        });
    // Rows held when the page was asked for (a list may read on past the
    // rows asked for).
    state.counters["rows_held"] = held;
}

// The same state as pageAtDepth (a list read to its depth, then the rest),
// and then a second list over `sql` opened and its first page read, timed:
// a first page with the client and the server as they are when the page at
// depth is asked for, not warmed by reading it again and again.
void firstPageRested(benchmark::State& state, const QString& sql)
{
    std::unique_ptr<lc::QueryDataset> list;
    timedAfter(
        state, [&](benchmark::State& s) { readToDepthAndRest(s, list, sql); },
        [&](benchmark::State& s) {
            lc::QueryDataset other;
            other.setSql(sql);
            other.open();
            if (readRows(other, lcbench::kPage) != lcbench::kPage)
                s.SkipWithError("the list has fewer rows than a page");
        });
}

void tenPageAtDepth(benchmark::State& state, TenState want)
{
    tenADay(want);
    pageAtDepth(state, kTenList);
    g_notes[g_current] = tenStatistics();
}

// ---- saving a line's quantity -----------------------------------------------

// Line `id` (1-based) of the generated lines and its goods number.
QString goodsOfLine(qint64 id)
{
    return QStringLiteral("G%1").arg(int(((id - 1) * 7919) % kGoods), 6, 10, QLatin1Char('0'));
}

// The plain statements of a save, prepared once.
class PlainSave {
public:
    PlainSave()
        : m_c(lc::Database::instance().connection()), m_stored(m_c), m_stock(m_c), m_line(m_c)
    {
        const bool pg = lc::Database::instance().driver() == lc::Driver::PostgreSQL;
        m_stored.prepare(QStringLiteral("SELECT COALESCE(goin_goodsnum, 0) FROM chukugoodsinfo WHERE id = ? AND goin_ourserial = ?")
                         + (pg ? QStringLiteral(" FOR UPDATE") : QString()));
        m_stock.prepare("UPDATE goodsdetail SET GoodsNum = COALESCE(GoodsNum, 0) + ? WHERE ourserial = ? "
                        "AND COALESCE(GoodsNum, 0) + ? >= 0");
        m_line.prepare("UPDATE chukugoodsinfo SET goin_goodsnum = ?, goin_goodsweight = ? WHERE id = ?");
    }
    void save(qint64 id, double qty)
    {
        const QString goods = goodsOfLine(id);
        m_c.transaction();
        m_stored.addBindValue(id);
        m_stored.addBindValue(goods);
        m_stored.exec();
        const double was = m_stored.next() ? m_stored.value(0).toDouble() : 0;
        m_stored.finish();
        const double delta = was - qty;   // stock out: more out, less in stock
        m_stock.addBindValue(delta);
        m_stock.addBindValue(goods);
        m_stock.addBindValue(delta);
        m_stock.exec();
        m_line.addBindValue(qty);
        m_line.addBindValue(qty);
        m_line.addBindValue(id);
        m_line.exec();
        m_c.commit();
    }

private:
    QSqlDatabase m_c;
    QSqlQuery m_stored, m_stock, m_line;
};

// The same save through a document's line dataset and the stock service,
// with the data module open.
class DatasetSave {
public:
    DatasetSave()
    {
        m_lines.setSql(QStringLiteral("SELECT * FROM chukugoodsinfo WHERE goin_no = ?"), {QStringLiteral("000500")});
        m_lines.open();
        m_lines.setRecNo(3);
    }
    void save(double qty)
    {
        m_lines.edit();
        m_lines.fieldByName("goin_goodsnum")->setValue(qty);
        m_lines.fieldByName("goin_goodsweight")->setValue(qty);
        benchmark::DoNotOptimize(lc::StockMovement::saveLine(m_lines, m_rule));
    }

private:
    lc::QueryDataset m_lines;
    const lc::StockRule m_rule = lc::StockRule::stockOut();
};

void savePlain(benchmark::State& state)
{
    PlainSave plain;
    int i = 0;
    timed(state, [&](benchmark::State&) {
        plain.save(4242, double(5 + (++i % 2)));
        QApplication::processEvents();
    });
}

void saveDataModule(benchmark::State& state)
{
    DatasetSave lines;
    int i = 0;
    timed(state, [&](benchmark::State&) {
        lines.save(double(5 + (++i % 2)));
        QApplication::processEvents();
    });
}

// Both saves in turn, each timed on its own, so that the ratio does not
// follow changes of the machine's load between two benchmarks: x_plain is
// the data module's time over the plain statements' time.
void saveInTurn(benchmark::State& state)
{
    PlainSave plain;
    DatasetSave lines;
    std::vector<double> plainUs, datasetUs;
    int i = 0;
    for (auto _ : state) {
        const double qty = double(5 + (++i % 2));
        const auto t0 = std::chrono::steady_clock::now();
        plain.save(4242, qty);
        QApplication::processEvents();
        const auto t1 = std::chrono::steady_clock::now();
        lines.save(qty);
        QApplication::processEvents();
        const auto t2 = std::chrono::steady_clock::now();
        plainUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        datasetUs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const double p = median(plainUs), d = median(datasetUs);
    state.counters["plain_us"] = p;
    state.counters["datamodule_us"] = d;
    state.counters["x_plain"] = p > 0 ? d / p : 0;
}

// The engines, in the order their benchmarks run; each is opened (and its
// data made) when its first benchmark starts.
struct Engine {
    QString name;
    lc::ConnectionSettings settings;
    bool generated = false;
};
std::vector<Engine> g_engines;

void useEngine(int index)
{
    if (g_open == index)
        return;
    if (g_dm) {
        g_dm->close();
        g_dm.reset();
    }
    lc::Database::instance().close();
    Engine& e = g_engines[size_t(index)];
    lc::Database::instance().open(e.settings);
    if (!e.generated) {
        std::fprintf(stderr, "%s: generating %d goods and %d stock-out lines...\n", qPrintable(e.name), kGoods, kLines);
        generate(e.settings.driver == lc::Driver::PostgreSQL);
        e.generated = true;
    }
    g_dm = std::make_unique<TDM>(e.settings);
    g_dm->open();
    g_open = index;
}

void registerAll()
{
    for (int e = 0; e < int(g_engines.size()); ++e) {
        auto add = [e](const char* name, std::function<void(benchmark::State&)> f) {
            const std::string full = std::string(name) + "/" + g_engines[size_t(e)].name.toStdString();
            g_order.push_back(full);
            return benchmark::RegisterBenchmark(full.c_str(),
                                                [f, full, e](benchmark::State& state) {
                                                    useEngine(e);
                                                    g_current = full;
                                                    f(state);
                                                })
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true);
        };
        add("GoodsList/Plain", goodsPlain)->Unit(benchmark::kMillisecond);
        add("GoodsList/Dataset", goodsDataset)->Unit(benchmark::kMillisecond);
        add("GoodsList/Window", goodsWindow)->Unit(benchmark::kMillisecond);
        add("StockOutList/Plain", linesPlain)->Unit(benchmark::kMillisecond);
        add("StockOutList/Dataset", linesDataset)->Unit(benchmark::kMillisecond);
        add("StockOutList/Window", linesWindow)->Unit(benchmark::kMillisecond);
        add("StockOutList/PlainAll", linesPlainAll)->Unit(benchmark::kMillisecond)->Iterations(1);
        add("StockOutList/WindowLast", linesWindowLast)->Unit(benchmark::kMillisecond)->Iterations(1);
        add("DeepList/Plain", deepPlain)->Unit(benchmark::kMillisecond);
        add("DeepList/FirstPage", deepFirstPage)->Unit(benchmark::kMillisecond);
        add("DeepList/PageAtDepth", deepPageAtDepth)->Unit(benchmark::kMillisecond)->Iterations(6);
        add("DeepList/PlainAll", deepPlainAll)->Unit(benchmark::kMillisecond)->Iterations(1);
        add("DeepList/PageByPage", deepPageByPage)->Unit(benchmark::kMillisecond)->Iterations(1);
        add("DeepList/WholeAtOnce", deepWholeAtOnce)->Unit(benchmark::kMillisecond)->Iterations(1);
        add("HalfRead/Twenty", halfReadTwenty)->Unit(benchmark::kMillisecond)->Iterations(1);
        // Reading far: each once per repetition.
        std::string engine = "/";
        engine += g_engines[size_t(e)].name.toStdString();
        auto relate = [&engine](const std::string& name, const std::string& plain) {
            g_plainOf[name + engine] = plain + engine;
        };
        auto beside = [&engine](const std::string& name, const std::string& other, const std::string& label) {
            g_besides[name + engine] = {{other + engine, label}};
        };
        auto once = [&add](const char* name, std::function<void(benchmark::State&)> f) {
            add(name, std::move(f))->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
        };
        once("FarRead/PlainIndexed", [](benchmark::State& s) { farWhole(s, kFarIndexedTotal, readAllPlain); });
        once("FarRead/PlainUnindexed", [](benchmark::State& s) { farWhole(s, kFarUnindexedTotal, readAllPlain); });
        once("FarRead/NativeIndexed", [](benchmark::State& s) { farWhole(s, kFarIndexedTotal, readNative); });
        once("FarRead/NativeUnindexed", [](benchmark::State& s) { farWhole(s, kFarUnindexedTotal, readNative); });
        once("FarRead/CtrlEndIndexed", [](benchmark::State& s) { farCtrlEnd(s, kFarIndexed); });
        once("FarRead/CtrlEndUnindexed", [](benchmark::State& s) { farCtrlEnd(s, kFarUnindexed); });
        once("FarRead/ScreensIndexed", [](benchmark::State& s) { farScreens(s, kFarIndexed); });
        once("FarRead/ScreensUnindexed", [](benchmark::State& s) { farScreens(s, kFarUnindexed); });
        once("FarRead/LocateMissing", farLocateMissing);
        once("FarRead/Refresh", [](benchmark::State& s) { farRefresh(s, false); });
        once("FarRead/RefreshInGrid", [](benchmark::State& s) { farRefresh(s, true); });
        once("FarRead/Move", [](benchmark::State& s) { farMove(s, false); });
        once("FarRead/MoveInGrid", [](benchmark::State& s) { farMove(s, true); });
        auto native = [&engine](const std::string& name, const std::string& client) {
            g_nativeOf[name + engine] = client + engine;
        };
        for (const char* name : {"FarRead/CtrlEndIndexed", "FarRead/ScreensIndexed"}) {
            relate(name, "FarRead/PlainIndexed");
            native(name, "FarRead/NativeIndexed");
        }
        for (const char* name : {"FarRead/CtrlEndUnindexed", "FarRead/ScreensUnindexed", "FarRead/LocateMissing",
                                 "FarRead/Refresh", "FarRead/RefreshInGrid", "FarRead/Move", "FarRead/MoveInGrid"}) {
            relate(name, "FarRead/PlainUnindexed");
            native(name, "FarRead/NativeUnindexed");
        }
        native("FarRead/PlainIndexed", "FarRead/NativeIndexed");
        native("FarRead/PlainUnindexed", "FarRead/NativeUnindexed");
        beside("FarRead/RefreshInGrid", "FarRead/Refresh", "  (x without a grid)");
        beside("FarRead/MoveInGrid", "FarRead/Move", "  (x without a grid)");
        for (const int count : {1000, 100000}) {
            add(("NewDocument/Among" + std::to_string(count)).c_str(), [count](benchmark::State& s) { newAmong(s, count); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5)
                ->Repetitions(3);
        }
        beside("NewDocument/Among100000", "NewDocument/Among1000", "  (x among 1,000)");
        for (const TenState want : {TenState::Fresh, TenState::Analyzed}) {
            const std::string state = want == TenState::Fresh ? "Fresh" : "Analyzed";
            const std::string plain = "TenADay/Plain" + state;
            const std::string first = "TenADay/FirstPage" + state;
            const std::string deep = "TenADay/PageAtDepth" + state;
            add(plain.c_str(), [want](benchmark::State& s) { tenPlain(s, want); })
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(3);
            add(first.c_str(), [want](benchmark::State& s) { tenFirstPage(s, want); })
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(3);
            add(deep.c_str(), [want](benchmark::State& s) { tenPageAtDepth(s, want); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5)
                ->Repetitions(3);
            relate(first, plain);
            relate(deep, plain);
            beside(deep, first, "  (x its first page)");
        }
        add("StockSave/Plain", savePlain)->Unit(benchmark::kMicrosecond);
        add("StockSave/DataModule", saveDataModule)->Unit(benchmark::kMicrosecond);
        add("StockSave/InTurn", saveInTurn)->Unit(benchmark::kMicrosecond);
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The median of the final runs' times (those with the most iterations).
double finalMedian(const std::vector<std::pair<double, double>>& runs)
{
    double most = 0;
    for (const auto& r : runs)
        most = std::max(most, r.first);
    std::vector<double> times;
    for (const auto& r : runs) {
        if (r.first == most)
            times.push_back(r.second);
    }
    return median(times);
}

void summary()
{
    std::printf("\n%-40s %12s %10s\n", "median per iteration", "ms", "x plain");
    for (const std::string& name : g_order) {
        if (g_times[name].empty())
            continue;
        const double m = finalMedian(g_times[name]);
        std::string plain = name;
        const auto related = g_plainOf.find(name);
        if (related != g_plainOf.end())
            plain = related->second;
        for (const char* kind : {"/WindowLast/", "/Window/", "/Dataset/", "/DataModule/", "/FirstPage/", "/PageAtDepth/",
                                 "/PageByPage/", "/WholeAtOnce/"}) {
            const auto at = plain.find(kind);
            const std::string k = kind;
            if (at != std::string::npos && related == g_plainOf.end())
                plain.replace(at, k.size(),
                              k == "/WindowLast/" || k == "/PageByPage/" || k == "/WholeAtOnce/" ? "/PlainAll/" : "/Plain/");
        }
        const double p = finalMedian(g_times[plain]);
        if (plain != name && p > 0)
            std::printf("%-40s %12.3f %9.1fx\n", name.c_str(), m, m / p);
        else
            std::printf("%-40s %12.3f\n", name.c_str(), m);
        // A page deep down beside the first page of the same list.
        const auto deep = name.find("/PageAtDepth/");
        if (deep != std::string::npos) {
            std::string first = name;
            first.replace(deep, std::strlen("/PageAtDepth/"), "/FirstPage/");
            const double f = finalMedian(g_times[first]);
            if (f > 0)
                std::printf("%-40s %12s %9.1fx\n", "  (x its first page)", "", m / f);
        }
        const auto client = g_nativeOf.find(name);
        if (client != g_nativeOf.end()) {
            const double c = finalMedian(g_times[client->second]);
            if (c > 0)
                std::printf("%-40s %12s %9.1fx\n", "  (x the native client)", "", m / c);
        }
        const auto others = g_besides.find(name);
        if (others != g_besides.end()) {
            for (const auto& [other, label] : others->second) {
                const double o = finalMedian(g_times[other]);
                if (o > 0)
                    std::printf("%-40s %12s %9.1fx\n", label.c_str(), "", m / o);
            }
        }
        if (g_notes.count(name))
            std::printf("%s\n", g_notes[name].c_str());
    }
}

// ---- a page at depth in mixed directions -----------------------------------
//
//   MixedDirections/Plain..       the first page by plain SQL of 60,000 other
//                                 stock-out lines joined to their goods, newest
//                                 date first and then by number ascending (the
//                                 windows' own order), ten lines a date
//   MixedDirections/FirstPage..   that list's dataset opened, its first 40 rows
//   MixedDirections/PageAtDepth.. the next page after 59,000 rows read in one
//                                 read (the list left alone for 0.6 s before
//                                 it): with the table fresh from its load (no
//                                 statistics), then analysed
//   MixedDirections/FirstPageRested.. after the same read and rest, another
//                                 dataset of that list opened, its first 40
//                                 rows: the first page in the state the page
//                                 at depth meets (FirstPage.. is warmed by
//                                 running again and again)

const TenTable kMixedLines{QStringLiteral("cchukugoodsinfo"), QStringLiteral("goin_chukufangshi"), QStringLiteral("销售出库")};
const QString kMixedList = QStringLiteral(
    "select * from cchukugoodsinfo join goodsdetail on cchukugoodsinfo.goin_ourserial = goodsdetail.ourserial "
    "where catavalue <> -1 order by goin_riqi desc, goin_no");
const QString kMixedPlain = kMixedList + QStringLiteral(", cchukugoodsinfo.id, goodsdetail.id");

void registerMixedDirections()
{
    for (int e = 0; e < int(g_engines.size()); ++e) {
        const std::string engine = "/" + g_engines[size_t(e)].name.toStdString();
        for (const TenState want : {TenState::Fresh, TenState::Analyzed}) {
            const std::string state = want == TenState::Fresh ? "Fresh" : "Analyzed";
            const std::string plain = "MixedDirections/Plain" + state + engine;
            const std::string first = "MixedDirections/FirstPage" + state + engine;
            const std::string deep = "MixedDirections/PageAtDepth" + state + engine;
            const std::string rested = "MixedDirections/FirstPageRested" + state + engine;
            const std::pair<std::string, std::function<void(benchmark::State&)>> cases[] = {
                {plain, [want](benchmark::State& s) { tenADay(want, kMixedLines); plainFirstPage(s, kMixedPlain); }},
                {first, [want](benchmark::State& s) { tenADay(want, kMixedLines); datasetFirstPage(s, kMixedList); }},
                {rested, [want](benchmark::State& s) { tenADay(want, kMixedLines); firstPageRested(s, kMixedList); }},
                {deep, [want](benchmark::State& s) { tenADay(want, kMixedLines); pageAtDepth(s, kMixedList); }},
            };
            for (const auto& c : cases) {
                g_order.push_back(c.first);
                auto* b = benchmark::RegisterBenchmark(c.first.c_str(), [f = c.second, name = c.first, e](benchmark::State& s) {
                    useEngine(e);
                    g_current = name;
                    f(s);
                });
                b->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
                if (c.first == deep || c.first == rested)
                    b->Iterations(5);
            }
            g_plainOf[first] = plain;
            g_plainOf[rested] = plain;
            g_plainOf[deep] = plain;
            g_besides[deep] = {{first, "  (x its first page)"}, {rested, "  (x its first page, rested alike)"}};
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    lcbench::offscreenByDefault();
    QApplication app(argc, argv);
    lc::registerBusinessSchema();
    lc::ScriptedDialogs dialogs([](const QString& f) { std::fprintf(stderr, "dialog: %s\n", qPrintable(f)); });

    QTemporaryDir dir;
    {
        Engine e;
        e.name = QStringLiteral("SQLite");
        e.settings.driver = lc::Driver::SQLite;
        e.settings.filePath = dir.filePath(QStringLiteral("bench_lists.sqlite"));
        g_engines.push_back(e);
    }
    QString pgName;
    if (!qEnvironmentVariableIsEmpty("LC_PG_HOST")) {
        Engine e;
        e.name = QStringLiteral("PostgreSQL");
        e.settings.driver = lc::Driver::PostgreSQL;
        e.settings.host = qEnvironmentVariable("LC_PG_HOST");
        e.settings.port = qEnvironmentVariableIntValue("LC_PG_PORT");
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
        admin.setHostName(e.settings.host);
        admin.setPort(e.settings.port);
        admin.setDatabaseName(e.settings.database);
        admin.setUserName(e.settings.user);
        admin.setPassword(e.settings.password);
        if (!admin.open())
            fail(admin.lastError().text());
        pgName = QStringLiteral("lc_bench_%1").arg(QCoreApplication::applicationPid());
        QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(pgName, e.settings.user));
        e.settings.database = pgName;
        g_engines.push_back(e);
    } else {
        std::fprintf(stderr, "LC_PG_HOST is not set: the PostgreSQL benchmarks are left out\n");
    }

    registerAll();
    registerMixedDirections();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_dm) {
        g_dm->close();
        g_dm.reset();
    }
    closeNativeClients();
    lc::Database::instance().close();
    if (!pgName.isEmpty()) {
        {
            QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("bench_admin"));
            QSqlQuery drop(admin);
            if (!drop.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName)))
                std::fprintf(stderr, "bench: %s is left: %s\n", qPrintable(pgName), qPrintable(drop.lastError().text()));
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
    }
    summary();
    return 0;
}
