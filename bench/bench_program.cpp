// The whole program on a large database, on SQLite and on PostgreSQL, each
// figure beside plain SQL doing the same work in the same run. PostgreSQL is
// used when LC_PG_HOST / LC_PG_PORT name a server (scripts/start-postgres).
//
// One database per engine is filled once per process by the engine itself
// (set-based statements): 100k goods, 10k bill-of-materials rows, 1M lines in
// each of the six stock line tables (100k headers each), 1M customer-order
// lines, 1M delivery lines, 1M purchase-receipt lines (with 100k purchase
// order lines they point to) and 200k production plan lines.
//
//   Startup/Empty/...     the data module opened with its shared datasets and
//                         the login window shown, on an empty database
//   Startup/Full/...      the same on the large database
//   Startup/Plain/...     a new connection and the data module's statements
//                         (each shared table in id order, limited to its
//                         first page)
//   Window/<class>/...    the window built by its factory, shown, and the
//                         first page of its first grid read
//   WindowPlain/<class>   that grid's own statement read with QSqlQuery,
//                         limited to its first page
//   Query/<class>/...     a query window's 查 询 pressed with nothing ticked
//                         and the first page of its result read
//   QueryPlain/<class>    the statement the query left in its grid, first page
//   Closing/<half>/...    the monthly closing of March by the stock closing
//                         service (its rows deleted again after each run)
//   ClosingPlain/<half>   the same rows filed by one INSERT ... SELECT with
//                         the grouped sums, in a transaction
//   Statistics/<run>/...  a statistics run by its service with nothing ticked
//                         (the windows' fixed conditions only), and the
//                         first page of its rows read back as the window
//                         reads them: the customer-order and purchase-order
//                         statistics, the production statistics, the
//                         settlement statistics of both sides, and the
//                         material requirement run for 100 products
//   StatisticsPlain/<run> the same: the work table emptied and filled by one
//                         INSERT ... SELECT, and its first page read, in a
//                         transaction
//
//   Session/...           every window opened in turn on the large database
//                         and left open, each showing the first page of its
//                         first grid, as a day's work leaves them; then all
//                         closed (the memory a long run holds)
//
//   WindowEmpty/..., QueryEmpty/...  the same on the empty database: the part
//                         of opening that does not depend on the data
//   Reopen...             with the window open, its grid's dataset closed,
//                         opened again and its first page read through the
//                         grid's model (statement, rows, lookups): the data
//                         layer's part of showing the page, without building
//                         or painting widgets (median of five)
//
// With LC_BENCH_KEEP set to a folder the databases are kept between runs
// (the SQLite files in that folder, the PostgreSQL databases under fixed
// names) and filled only when they are still empty, so that one statement
// can be measured again without generating the data each time.
//
// rss_MB is the peak resident memory of the process during the work over what
// it held before (the peak is reset through /proc/self/clear_refs); peak_MB
// is that peak itself, everything the process held included (connections and
// their caches kept from earlier work). At the end the medians, their ratio
// to the plain figure and the memory figures are printed as one table, with
// the highest peak of the whole run.
#include "app/Formlogin.h"
#include "app/window_factories.h"
#include "bench_support.h"
#include "data/database.h"
#include "data/dataset.h"
#include "datamodule/Datamodal.h"
#include "services/material_requirements.h"
#include "services/order_statistics.h"
#include "services/production_plans.h"
#include "services/settlement.h"
#include "services/stock_closing.h"
#include "ui/db_grid.h"
#include "ui/dialogs.h"
#include "ui/query_window.h"

#include <QAbstractButton>
#include <QDir>
#include <QApplication>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kGoods = 100000;
constexpr int kBom = 10000;
constexpr int kLines = 1000000;   // ten to a document
constexpr int kPurchaseLines = 100000;
constexpr int kPlans = 200000;
constexpr int kPage = 40;         // the first batch a list reads

struct Figure {
    std::vector<double> ms;
    double rssMb = 0;
    double peakMb = 0;
};
std::map<std::string, Figure> g_figures;
std::vector<std::string> g_order;

void fail(const QString& what)
{
    std::fprintf(stderr, "bench: %s\n", qPrintable(what));
    std::exit(1);
}

void run(const QString& sql)
{
    QSqlQuery q(lc::Database::instance().connection());
    if (!q.exec(sql))
        fail(sql.left(120) + QStringLiteral(": ") + q.lastError().text());
}

// ---- memory -------------------------------------------------------------------

double statusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
    }
    return 0;
}

// Resident memory now, after giving freed memory back, with the peak reset
// to it.
double startPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusMb("VmRSS:");
}

double peakMb() { return statusMb("VmHWM:"); }

// ---- the data -----------------------------------------------------------------

// Fills the open database: `count` rows of `table`, the columns computed
// from i = 0 .. count-1 by `values` (one statement).
void fill(bool pg, const QString& table, const QString& columns, const QString& values, int count)
{
    const QString sql = pg ? QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM generate_series(0::bigint, %4) AS s(i)")
                                 .arg(table, columns, values)
                                 .arg(count - 1)
                           : QStringLiteral("INSERT INTO %1 (%2) WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL "
                                            "SELECT i + 1 FROM s WHERE i < %4) SELECT %3 FROM s")
                                 .arg(table, columns, values)
                                 .arg(count - 1);
    run(sql);
}

void generate(bool pg)
{
    auto padded = [&](const QString& expr) {
        return pg ? QStringLiteral("lpad((%1)::text, 6, '0')").arg(expr) : QStringLiteral("printf('%06d', %1)").arg(expr);
    };
    // Days of March 2024, spread over the rows.
    const QString day = pg ? QStringLiteral("(DATE '2024-03-01' + (i % 28)::int)")
                           : QStringLiteral("date('2024-03-01', '+' || (i % 28) || ' days')");
    const QString goodsOf = QStringLiteral("'G' || ") + padded(QStringLiteral("(i * 7919) % 100000"));
    const QString docOf = padded(QStringLiteral("i / 10 + 1"));
    const QString headerNo = padded(QStringLiteral("i + 1"));

    run(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    for (int i = 1; i <= 20; ++i)
        run(QStringLiteral("INSERT INTO color (Color_Cn) VALUES ('颜色%1')").arg(i));
    for (int i = 1; i <= 10; ++i)
        run(QStringLiteral("INSERT INTO unit (unit_cn) VALUES ('单位%1')").arg(i));
    fill(pg, "customer", "cust_no, cust_company", QStringLiteral("'C' || i, '客户' || i"), 50);
    fill(pg, "supplier", "supp_no, supp_company", QStringLiteral("'S' || i, '供应商' || i"), 50);
    fill(pg, "goodsdetail",
         "ourserial, catavalue, goodsnamecn, goodsspec, goodscolor, uniten, GoodsNum, mininum, biggestnum, "
         "cgoodsprice, goodsprice, packing",
         QStringLiteral("'G' || %1, CASE WHEN i % 3 = 0 THEN %2 ELSE i % 3 END, '商品' || i || '号', '规格' || (i % 97), 1 + i % 20, 1 + i % 10, "
                        "1000000, 10, 2000, (i % 1000) / 10.0, (i % 2000) / 10.0, '纸箱'")
             .arg(padded(QStringLiteral("i")))
             .arg(32),   // the finished-goods category of older stored data
         kGoods);
    // Finished goods G000000..G000999 made of ten materials each.
    fill(pg, "chanpinjiegou", "cpjg_ourserial, cpjg_bourserial, cpjg_num, cpjg_xuhao",
         QStringLiteral("'G' || %1, 'G' || %2, 1 + i % 3, '' || (i % 10)")
             .arg(padded(QStringLiteral("i / 10")), padded(QStringLiteral("50000 + i"))),
         kBom);

    // Stock documents: six kinds, headers and lines.
    struct Stock {
        const char* header;
        const char* headerColumns;
        const char* lines;
        const char* extraColumns;
        const char* extraValues;
    };
    const Stock stock[] = {
        {"crukugoods", "rkgo_no, rkgo_date, rkgo_gonghuodanwei", "crukugoodsinfo", ", goin_rukufangshi, goin_gonghuoshang",
         ", '采购入库', '供应商' || (i % 50)"},
        {"brukugoods", "rkgo_no, rkgo_date, rkgo_gonghuodanwei", "brukugoodsinfo",
         ", goin_rukufangshi, goin_gonghuoshang, goin_goodsweight", ", '采购入库', '供应商' || (i % 50), 1 + i % 50"},
        {"rukugoodsqt", "rkgo_no, rkgo_date, rkgo_GonghuoDanwei", "rukugoodsinfoqt",
         ", goin_rukufangshi, goin_gonghuoshang, goin_goodsweight", ", '其他入库', '供应商' || (i % 50), 1 + i % 50"},
        {"chukugoods", "ckgo_no, ckgo_date, ckgo_yaohuodanwei", "chukugoodsinfo", ", goin_chukufangshi, goin_goodsweight",
         ", '销售出库', 1 + i % 50"},
        {"cchukugoods", "ckgo_no, ckgo_date, ckgo_yaohuodanwei", "cchukugoodsinfo", ", goin_chukufangshi",
         ", '生产领料'"},
        {"bchukugoods", "ckgo_no, ckgo_date, ckgo_yaohuodanwei", "bchukugoodsinfo", ", goin_chukufangshi",
         ", '生产领料'"},
        {"tchukugoods", "ckgo_no, ckgo_date, ckgo_yaohuodanwei", "tchukugoodsinfo", "", ""},
    };
    for (const Stock& s : stock) {
        fill(pg, s.header, s.headerColumns, QStringLiteral("%1, %2, '单位' || (i % 50)").arg(headerNo, day), kLines / 10);
        fill(pg, s.lines, QStringLiteral("goin_no, goin_ourserial, goin_goodsnum, goin_riqi") + s.extraColumns,
             QStringLiteral("%1, %2, 1 + i % 50, %3").arg(docOf, goodsOf, day) + s.extraValues, kLines);
    }

    // Customer orders, delivery notes, purchase orders and receipts, plans.
    fill(pg, "sellcontract", "seco_no, seco_date, seco_custcompany, seco_state",
         QStringLiteral("%1, %2, '客户' || (i % 50), '未完成'").arg(headerNo, day), kLines / 10);
    fill(pg, "sellcontractdetail",
         "scod_secono, scod_ourserial, scod_state, scod_kaidanriqi, scod_deadline, scod_kehuming, scod_dingdannum, "
         "scod_price, scod_goodsnum, scod_xscnum",
         QStringLiteral("%1, %2, '未完成', %3, %3, '客户' || (i / 10 % 50), 10 + i % 90, (i % 1000) / 10.0, 0, 0")
             .arg(docOf, goodsOf, day),
         kLines);
    fill(pg, "kaidaninfo", "kdin_no, kdin_custcomp, kdin_date, kdin_fahuoshijian",
         QStringLiteral("%1, '客户' || (i % 50), %2, %2").arg(headerNo, day), kLines / 10);
    fill(pg, "kaidangoodsdetail",
         "kdgd_kdinno, kdgd_dingdanid, kdgd_goodsnum, kdgd_price, kdgd_total, kdgd_riqi, kdgd_ourserial, "
         "kdgd_kehuming, kdgd_state",
         QStringLiteral("%1, '' || (i + 1), 1 + i % 50, (i % 1000) / 10.0, (1 + i % 50) * ((i % 1000) / 10.0), %2, "
                        "%3, '客户' || (i / 10 % 50), '未结'")
             .arg(docOf, day, goodsOf),
         kLines);
    fill(pg, "caigou", "seco_no, seco_date, seco_custcompany, seco_state",
         QStringLiteral("%1, %2, '供应商' || (i % 50), '未完成'").arg(headerNo, day), kPurchaseLines / 10);
    fill(pg, "caigoudetail",
         "scod_secono, scod_ourserial, scod_state, scod_kaidanriqi, scod_kehuming, scod_dingdannum, scod_price, "
         "scod_total",
         QStringLiteral("%1, %2, '未完成', %3, '供应商' || (i / 10 % 50), 100, (i % 1000) / 10.0, 0")
             .arg(docOf, goodsOf, day),
         kPurchaseLines);
    fill(pg, "caigouruku", "kdin_no, kdin_custcomp, kdin_date, kdin_fahuoshijian",
         QStringLiteral("%1, '供应商' || (i % 50), %2, %2").arg(headerNo, day), kLines / 10);
    fill(pg, "caigourukugoodsinfo",
         "kdgd_kdinno, kdgd_dingdanid, kdgd_goodsnum, kdgd_price, kdgd_total, kdgd_riqi, kdgd_state",
         QStringLiteral("%1, '' || (1 + i % %2), 1, (i % 1000) / 10.0, (i % 1000) / 10.0, %3, '未结'")
             .arg(docOf)
             .arg(kPurchaseLines)
             .arg(day),
         kLines);
    fill(pg, "shengchangoodsinfo",
         "scgi_no, scgi_ourserial, scgi_dingdanid, scgi_dingdanhao, scgi_goodsnum, scgi_ygoodsnum, scgi_riqi, "
         "scgi_deadline",
         QStringLiteral("%1, %2, i * 5 + 1, %3, 10 + i % 90, 0, %4, %4")
             .arg(docOf, goodsOf, padded(QStringLiteral("i / 2 + 1")), day),
         kPlans);
    run(QStringLiteral("COMMIT"));
    run(pg ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    if (!pg)
        run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// ---- the engines --------------------------------------------------------------

struct Engine {
    QString name;
    lc::ConnectionSettings empty;   // a database with the schema only
    lc::ConnectionSettings full;    // the large database
    bool generated = false;
};
std::vector<Engine> g_engines;
std::unique_ptr<TDM> g_dm;
int g_open = -1;

void closeAll()
{
    if (g_dm) {
        g_dm->close();
        g_dm.reset();
    }
    lc::Database::instance().close();
    g_open = -1;
}

// The large database of engine `index` open with the data module.
void useEngine(int index)
{
    if (g_open == index)
        return;
    closeAll();
    Engine& e = g_engines[size_t(index)];
    lc::Database::instance().open(e.full);
    if (!e.generated && !qEnvironmentVariableIsEmpty("LC_BENCH_KEEP")
        && lc::Database::instance().scalar(QStringLiteral("SELECT COUNT(*) FROM goodsdetail")).toInt() > 0)
        e.generated = true;
    if (!e.generated) {
        std::fprintf(stderr, "%s: generating...\n", qPrintable(e.name));
        const auto t0 = std::chrono::steady_clock::now();
        generate(e.full.driver == lc::Driver::PostgreSQL);
        std::fprintf(stderr, "%s: generated in %.1f s\n", qPrintable(e.name),
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        e.generated = true;
    }
    g_dm = std::make_unique<TDM>(e.full);
    g_dm->open();
    g_open = index;
}

// The empty database of engine `index` open with the data module.
void useEmpty(int index)
{
    if (g_open == -2 - index)
        return;
    closeAll();
    const Engine& e = g_engines[size_t(index)];
    lc::Database::instance().open(e.empty);
    g_dm = std::make_unique<TDM>(e.empty);
    g_dm->open();
    g_open = -2 - index;
}

// ---- timing -------------------------------------------------------------------

void record(benchmark::State& state, const std::string& name, double ms, double rss)
{
    state.SetIterationTime(ms / 1000.0);
    Figure& f = g_figures[name];
    f.ms.push_back(ms);
    f.rssMb = std::max(f.rssMb, rss);
    f.peakMb = std::max(f.peakMb, peakMb());
}

template <typename F>
double timeMs(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

int readPlain(QString sql, const QVariantList& params, int page)
{
    QSqlQuery q(lc::Database::instance().connection());
    q.setForwardOnly(true);
    // Only the first page is asked for, as a list asks for it.
    sql += QStringLiteral(" LIMIT %1").arg(page);
    if (!q.prepare(sql))
        fail(sql.left(120) + QStringLiteral(": ") + q.lastError().text());
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        fail(sql.left(120) + QStringLiteral(": ") + q.lastError().text());
    return lcbench::readPage(q, page);
}

// Runs `sql` with `params` bound on `q`, or ends the benchmark.
void execOrFail(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    if (!q.prepare(sql))
        fail(q.lastError().text());
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        fail(q.lastError().text());
}

// Times `work` on a plain query of the connection inside one transaction,
// once per iteration; `after` (not timed) runs after each.
void timedPlainTransaction(benchmark::State& state, const std::string& name, const std::function<void(QSqlQuery&)>& work,
                           const std::function<void()>& after = {})
{
    for (auto _ : state) {
        const double before = startPeak();
        const double ms = timeMs([&] {
            QSqlDatabase c = lc::Database::instance().connection();
            c.transaction();
            QSqlQuery q(c);
            work(q);
            c.commit();
        });
        record(state, name, ms, peakMb() - before);
        if (after)
            after();
    }
}

// ---- start-up -----------------------------------------------------------------

void startup(benchmark::State& state, const std::string& name, int engine, bool full)
{
    closeAll();
    const Engine& e = g_engines[size_t(engine)];
    for (auto _ : state) {
        const double before = startPeak();
        const double ms = timeMs([&] {
            auto dm = std::make_unique<TDM>(full ? e.full : e.empty);
            dm->open();
            auto login = std::make_unique<TfrmLogin>();
            login->show();
            QApplication::processEvents();
            login.reset();
            dm->close();
            dm.reset();
            lc::Database::instance().close();
        });
        record(state, name, ms, peakMb() - before);
    }
}

// The shared tables the data module opens at start-up.
const char* const kStartupTables[] = {"zone",      "bank",     "rukumanner",         "cata",        "chukumanner",
                                      "employeetype", "unit",  "color",              "goodsdetail", "employee",
                                      "goodsmark", "customer", "zhiwu",              "packing",     "shengchangoodsinfo",
                                      "yongtu",    "sellcontractdetail", "supplier"};

void startupPlain(benchmark::State& state, const std::string& name, int engine)
{
    closeAll();
    const Engine& e = g_engines[size_t(engine)];
    const QString connection = QStringLiteral("bench_plain_startup");
    for (auto _ : state) {
        const double before = startPeak();
        const double ms = timeMs([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(
                    e.full.driver == lc::Driver::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                    connection);
                if (e.full.driver == lc::Driver::PostgreSQL) {
                    db.setHostName(e.full.host);
                    db.setPort(e.full.port);
                    db.setDatabaseName(e.full.database);
                    db.setUserName(QStringLiteral("sa"));
                    db.setPassword(QStringLiteral("qz"));
                } else {
                    db.setDatabaseName(e.full.filePath);
                }
                if (!db.open())
                    fail(db.lastError().text());
                for (const char* table : kStartupTables) {
                    QSqlQuery q(db);
                    q.setForwardOnly(true);
                    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id LIMIT %2").arg(QLatin1String(table)).arg(kPage)))
                        fail(q.lastError().text());
                    lcbench::readPage(q, kPage);
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(connection);
        });
        record(state, name, ms, peakMb() - before);
    }
}

// ---- windows ------------------------------------------------------------------

// The statement of a window's first grid, as last seen (for the plain run).
struct Statement {
    QString sql;
    QVariantList params;
};
std::map<std::string, Statement> g_statements;

lc::DbGrid* firstGrid(QWidget* w)
{
    const auto grids = w->findChildren<lc::DbGrid*>();
    for (lc::DbGrid* g : grids)
        if (g->dataset() && g->dataset()->isActive())
            return g;
    return nullptr;
}

Statement statementOf(lc::DbGrid* grid)
{
    if (!grid)
        return {};
    if (auto* q = qobject_cast<lc::QueryDataset*>(grid->dataset()))
        return {q->sql(), q->params()};
    if (auto* t = qobject_cast<lc::TableDataset*>(grid->dataset()))
        return {QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(t->tableName()), {}};
    return {};
}

QAbstractButton* queryButton(QWidget* w)
{
    const auto buttons = w->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons)
        if (QString(b->text()).remove(QLatin1Char(' ')) == QStringLiteral("查询"))
            return b;
    return nullptr;
}

void destroyWindow(QWidget* w)
{
    QPointer<QWidget> p(w);
    p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (p)
        delete p.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds the window with its factory and shows it, as the main window opens
// it (and, with `query`, presses its 查 询), then reads the first page of its
// grid.
void window(benchmark::State& state, const std::string& name, const QString& className, bool query)
{
    for (auto _ : state) {
        const double before = startPeak();
        QWidget* w = nullptr;
        Statement statement;
        const double ms = timeMs([&] {
            w = lc::app::openNonModal(className);
            if (!w)
                return;
            QApplication::processEvents();
            if (query) {
                if (QAbstractButton* b = queryButton(w))
                    b->click();
                QApplication::processEvents();
            }
            if (lc::DbGrid* g = firstGrid(w)) {
                lcbench::readPage(g->model(), kPage);
                statement = statementOf(g);
            }
        });
        const double rss = peakMb() - before;
        if (!w) {
            state.SkipWithError("no window");
            return;
        }
        if (name.rfind("Window/", 0) == 0 || name.rfind("Query/", 0) == 0) {
            if (lc::DbGrid* g = firstGrid(w)) {
                lc::Dataset* d = g->dataset();
                Figure& reopen = g_figures["Reopen" + name];
                for (int i = 0; i < 5; ++i) {
                    reopen.ms.push_back(timeMs([&] {
                        d->close();
                        d->open();
                        lcbench::readPage(g->model(), kPage);
                    }));
                }
            }
        }
        destroyWindow(w);
        if (statement.sql.isEmpty())
            state.SetLabel("no open grid");
        g_statements[name] = statement;
        record(state, name, ms, rss);
    }
}

// Every window opened and left open on one connection, each showing the
// first page of its first grid; all closed at the end.
void session(benchmark::State& state, const std::string& name, const QStringList& classes)
{
    for (auto _ : state) {
        const double before = startPeak();
        std::vector<QPointer<QWidget>> open;
        const double ms = timeMs([&] {
            for (const QString& c : classes) {
                QWidget* w = lc::app::openNonModal(c);
                if (!w)
                    continue;
                open.emplace_back(w);
                QApplication::processEvents();
                if (lc::DbGrid* g = firstGrid(w))
                    lcbench::readPage(g->model(), kPage);
            }
        });
        record(state, name, ms, peakMb() - before);
        state.counters["windows"] = double(open.size());
        for (const QPointer<QWidget>& w : open)
            if (w)
                destroyWindow(w);
    }
}

void windowPlain(benchmark::State& state, const std::string& name, const std::string& of)
{
    const Statement s = g_statements[of];
    for (auto _ : state) {
        if (s.sql.isEmpty()) {
            state.SkipWithError("the window showed no grid");
            return;
        }
        const double before = startPeak();
        const double ms = timeMs([&] { readPlain(s.sql, s.params, kPage); });
        record(state, name, ms, peakMb() - before);
    }
}

// ---- the monthly closing ------------------------------------------------------

const QDate kFrom(2024, 3, 1), kTo(2024, 3, 31);

// The closing of one half by the service; the month's rows are deleted again
// after each run (not timed).
void closing(benchmark::State& state, const std::string& name, lc::ClosingHalf half)
{
    const QString month = lc::StockClosing::monthKey(kFrom);
    for (auto _ : state) {
        const double before = startPeak();
        int rows = 0;
        const double ms = timeMs([&] { rows = lc::StockClosing::close(lc::Database::instance(), half, kFrom, kTo).rows; });
        record(state, name, ms, peakMb() - before);
        state.counters["rows"] = rows;
        lc::StockClosing::remove(lc::Database::instance(), half, month);
    }
}

// The same rows filed by one set-based statement in a transaction.
void closingPlain(benchmark::State& state, const std::string& name, lc::ClosingHalf half)
{
    const lc::ClosingTables tables = lc::closingTables(half);
    const QString month = lc::StockClosing::monthKey(kFrom);
    // In the statement's order: the month, each table's dates, the categories.
    QVariantList params{month};
    auto sums = [&](const QStringList& lineTables) {
        QStringList parts;
        for (const QString& t : lineTables) {
            parts << QStringLiteral("SELECT goin_ourserial, goin_goodsnum FROM %1 WHERE goin_riqi >= ? AND goin_riqi <= ?").arg(t);
            params << kFrom << kTo;
        }
        return QStringLiteral("(SELECT goin_ourserial AS s, SUM(goin_goodsnum) AS n FROM (%1) x GROUP BY goin_ourserial)")
            .arg(parts.join(QStringLiteral(" UNION ALL ")));
    };
    const QString in = sums(tables.stockIn), out = sums(tables.stockOut);
    for (int c : lc::kClosingFinishedGoodsCategories)
        params << c;
    const QString sql = QStringLiteral(
        "INSERT INTO %1 (ourserial, ruku_num, chuku_num, skucun_num, bkucun_num, cz_month) "
        "SELECT g.ourserial, COALESCE(i.n, 0), COALESCE(o.n, 0), "
        "COALESCE(g.GoodsNum, 0) - COALESCE(i.n, 0) + COALESCE(o.n, 0), COALESCE(g.GoodsNum, 0), ? "
        "FROM goodsdetail g LEFT JOIN %2 i ON i.s = g.ourserial LEFT JOIN %3 o ON o.s = g.ourserial "
        "WHERE g.catavalue %4 (?, ?)")
                            .arg(tables.workTable, in, out,
                                 half == lc::ClosingHalf::FinishedGoods ? QStringLiteral("IN") : QStringLiteral("NOT IN"));
    timedPlainTransaction(state, name, [&](QSqlQuery& q) { execOrFail(q, sql, params); },
                          [&] { run(QStringLiteral("DELETE FROM %1 WHERE cz_month = '%2'").arg(tables.workTable, month)); });
}

// ---- statistics runs ---------------------------------------------------------

struct StatisticsRun {
    const char* label;
    QString workTable;      // emptied and filled by the run
    QString readSql;        // how the window reads the rows back
    // The run through its service; `readBack` reads this run's rows.
    std::function<void(lc::Database&, const std::function<void()>&)> service;
    QString plainInsert;    // the INSERT ... SELECT doing the same
    QVariantList plainParams;
};

std::vector<StatisticsRun> statisticsRuns(const lc::Dialect& dialect)
{
    std::vector<StatisticsRun> runs;
    for (const auto& [label, table] : {std::pair{"CustomerOrders", "sellcontractdetail"}, std::pair{"PurchaseOrders", "caigoudetail"}}) {
        const QString t = QLatin1String(table);
        runs.push_back({label, QStringLiteral("temp_dingdan"), QStringLiteral("select * from temp_dingdan order by id"),
                        [t, &dialect](lc::Database& db, const std::function<void()>& readBack) {
                            lc::Criteria c(dialect);
                            c.condition(QStringLiteral("catavalue <> -1"));
                            lc::OrderStatistics::run(db, t, c, readBack);
                        },
                        QStringLiteral("INSERT INTO temp_dingdan (t_ourserial, t_dingdannum, t_goodsnum) "
                                       "SELECT l.scod_ourserial, SUM(COALESCE(l.scod_dingdannum, 0)), "
                                       "SUM(COALESCE(l.scod_goodsnum, 0)) FROM %1 l JOIN goodsdetail g "
                                       "ON l.scod_ourserial = g.ourserial WHERE g.catavalue <> -1 GROUP BY l.scod_ourserial")
                            .arg(t),
                        {}});
    }
    runs.push_back({"Production", QStringLiteral("temp_shenchan"),
                    QStringLiteral("select * from temp_shenchan order by t_ourserial, id"),
                    [&dialect](lc::Database& db, const std::function<void()>& readBack) {
                        lc::Criteria c(dialect);
                        c.condition(QStringLiteral("scgi_ourserial <> ?"), {QStringLiteral("yztj")});
                        lc::ProductionStatistics::run(db, c, readBack);
                    },
                    QStringLiteral("INSERT INTO temp_shenchan (t_ourserial, t_goodsnum, t_ygoodsnum, t_dingdan, t_duanque) "
                                   "SELECT p.scgi_ourserial, SUM(COALESCE(p.scgi_goodsnum, 0)), "
                                   "SUM(COALESCE(p.scgi_ygoodsnum, 0)), SUM(COALESCE(o.scod_dingdannum, 0)), "
                                   "SUM(COALESCE(o.scod_goodsnum, 0)) FROM shengchangoodsinfo p "
                                   "JOIN sellcontractdetail o ON p.scgi_dingdanid = o.id "
                                   "JOIN goodsdetail g ON o.scod_ourserial = g.ourserial "
                                   "WHERE p.scgi_ourserial <> ? GROUP BY p.scgi_ourserial"),
                    {QStringLiteral("yztj")}});
    // A day's demand list: 100 products of ten components each, 10 of each.
    runs.push_back({"MaterialRequirements", QStringLiteral("temp_wuliao"),
                    QStringLiteral("select * from temp_wuliao order by ourserial, id"),
                    [](lc::Database& db, const std::function<void()>& readBack) {
                        QList<lc::Demand> demands;
                        for (int i = 0; i < 100; ++i)
                            demands << lc::Demand{QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')), 10.0};
                        lc::MaterialRequirements::run(db, demands, false, readBack);
                    },
                    QStringLiteral("INSERT INTO temp_wuliao (ourserial, goodsnum, beizhu) "
                                   "SELECT cpjg_bourserial, SUM(COALESCE(cpjg_num, 0) * 10), MIN(cpjg_memo) "
                                   "FROM chanpinjiegou WHERE cpjg_ourserial BETWEEN ? AND ? GROUP BY cpjg_bourserial"),
                    {QStringLiteral("G000000"), QStringLiteral("G000099")}});
    for (const auto& [label, customers] : {std::pair{"SettlementCustomers", true}, std::pair{"SettlementSuppliers", false}}) {
        const lc::SettlementSide side = customers ? lc::SettlementSide::customers() : lc::SettlementSide::suppliers();
        runs.push_back({label, QStringLiteral("temp_jiezhang"), QStringLiteral("select * from temp_jiezhang order by id"),
                        [side, &dialect](lc::Database& db, const std::function<void()>& readBack) {
                            lc::Settlement::refillWorkTable(db, side, lc::Criteria(dialect), readBack);
                        },
                        QStringLiteral("INSERT INTO temp_jiezhang (t_custcomp, t_ourserial, t_goodsnum, t_price, t_total) "
                                       "SELECT o.scod_kehuming, o.scod_ourserial, SUM(COALESCE(l.kdgd_ssgoodsnum, 0)), "
                                       "l.kdgd_price, SUM(COALESCE(l.kdgd_zhtotal, 0)) FROM %1 l "
                                       "JOIN %2 o ON l.kdgd_dingdanid = CAST(o.id AS VARCHAR(30)) "
                                       "JOIN goodsdetail g ON g.ourserial = o.scod_ourserial "
                                       "GROUP BY o.scod_kehuming, o.scod_ourserial, l.kdgd_price")
                            .arg(side.lineTable, side.orderTable),
                        {}});
    }
    return runs;
}

void statistics(benchmark::State& state, const std::string& name, const StatisticsRun& run)
{
    lc::Database& db = lc::Database::instance();
    for (auto _ : state) {
        const double before = startPeak();
        const double ms = timeMs([&] {
            lc::QueryDataset rows;
            rows.setSql(run.readSql);
            run.service(db, [&] {
                rows.open();
                for (int r = 0; r < std::min(kPage, rows.rowCount()); ++r)
                    for (int f = 0; f < rows.fieldCount(); ++f)
                        benchmark::DoNotOptimize(rows.valueAt(r, f));
            });
        });
        record(state, name, ms, peakMb() - before);
    }
}

void statisticsPlain(benchmark::State& state, const std::string& name, const StatisticsRun& run)
{
    timedPlainTransaction(state, name, [&](QSqlQuery& q) {
        execOrFail(q, QStringLiteral("DELETE FROM %1").arg(run.workTable), {});
        execOrFail(q, run.plainInsert, run.plainParams);
        readPlain(run.readSql, {}, kPage);
    });
}

// ---- registration and summary -------------------------------------------------

bool isQueryWindow(const QString& className)
{
    QWidget* w = lc::app::openNonModal(className);
    if (!w)
        return false;
    // Query windows proper; the 查 询 of a document window finds a document.
    const bool has = (qobject_cast<lc::QueryWindow*>(w) || className.startsWith(QStringLiteral("TfrmQ")))
        && queryButton(w) != nullptr;
    destroyWindow(w);
    return has;
}

void registerAll(const QStringList& classes, const QStringList& queries)
{
    for (int e = 0; e < int(g_engines.size()); ++e) {
        const std::string engine = g_engines[size_t(e)].name.toStdString();
        // where: 1 the large database, 0 the empty one, -1 neither (the
        // benchmark opens what it needs).
        auto add = [&](const std::string& name, std::function<void(benchmark::State&)> f, int where = 1) {
            g_order.push_back(name);
            benchmark::RegisterBenchmark(name.c_str(),
                                         [f, e, where](benchmark::State& state) {
                                             if (where == 1)
                                                 useEngine(e);
                                             else if (where == 0)
                                                 useEmpty(e);
                                             f(state);
                                         })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        };
        const std::string empty = "Startup/Empty/" + engine, full = "Startup/Full/" + engine,
                          plain = "Startup/Plain/" + engine;
        add(empty, [=](benchmark::State& s) { startup(s, empty, e, false); }, -1);
        // The large database is made before its first start-up.
        add(full, [=](benchmark::State& s) {
            useEngine(e);
            startup(s, full, e, true);
        }, -1);
        add(plain, [=](benchmark::State& s) {
            useEngine(e);
            startupPlain(s, plain, e);
        }, -1);
        for (const auto& [half, label] : {std::pair{lc::ClosingHalf::FinishedGoods, "FinishedGoods"},
                                          std::pair{lc::ClosingHalf::MaterialsAndSemiFinished, "Materials"}}) {
            const std::string c = std::string("Closing/") + label + "/" + engine;
            const std::string p = std::string("ClosingPlain/") + label + "/" + engine;
            const lc::ClosingHalf h = half;
            add(c, [=](benchmark::State& s) { closing(s, c, h); });
            add(p, [=](benchmark::State& s) { closingPlain(s, p, h); });
        }
        static const lc::Dialect sqlite(lc::Driver::SQLite), postgres(lc::Driver::PostgreSQL);
        const lc::Dialect& dialect = g_engines[size_t(e)].full.driver == lc::Driver::PostgreSQL ? postgres : sqlite;
        for (const StatisticsRun& r : statisticsRuns(dialect)) {
            const std::string s = std::string("Statistics/") + r.label + "/" + engine;
            const std::string p = std::string("StatisticsPlain/") + r.label + "/" + engine;
            add(s, [=](benchmark::State& st) { statistics(st, s, r); });
            add(p, [=](benchmark::State& st) { statisticsPlain(st, p, r); });
        }
        for (const QString& c : classes) {
            for (const bool query : {false, true}) {
                if (query && !queries.contains(c))
                    continue;
                const std::string w = (query ? "Query/" : "Window/") + c.toStdString() + "/" + engine;
                const std::string p = (query ? "QueryPlain/" : "WindowPlain/") + c.toStdString() + "/" + engine;
                // The same on the empty database: what opening costs
                // without data (widgets, the statement prepared).
                const std::string x = (query ? "QueryEmpty/" : "WindowEmpty/") + c.toStdString() + "/" + engine;
                add(x, [=](benchmark::State& s) { window(s, x, c, query); }, 0);
                add(w, [=](benchmark::State& s) { window(s, w, c, query); });
                add(p, [=](benchmark::State& s) { windowPlain(s, p, w); });
            }
        }
        const std::string day = "Session/" + engine;
        add(day, [=](benchmark::State& s) { session(s, day, classes); });
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void summary()
{
    std::printf("\n%-50s %10s %10s %9s %10s %10s %9s %9s %9s\n", "median", "ms", "plain ms", "x plain", "empty ms",
                "reopen ms", "x plain", "rss_MB", "peak_MB");
    double highest = 0;
    std::string highestName;
    for (const std::string& name : g_order) {
        const auto it = g_figures.find(name);
        if (it == g_figures.end() || name.find("Plain/") != std::string::npos
            || (name.find("Empty/") != std::string::npos && name.rfind("Startup/", 0) != 0))
            continue;
        const double m = median(it->second.ms);
        std::string plain = name;
        for (const char* kind : {"Window/", "Query/", "Closing/", "Statistics/"}) {
            if (plain.rfind(kind, 0) == 0)
                plain = std::string(kind).substr(0, std::string(kind).size() - 1) + "Plain/" + plain.substr(std::strlen(kind));
        }
        if (plain.rfind("Startup/", 0) == 0)
            plain = "Startup/Plain/" + name.substr(name.rfind('/') + 1);
        const auto p = plain != name ? g_figures.find(plain) : g_figures.end();
        const double pm = p != g_figures.end() ? median(p->second.ms) : 0;
        std::string emptyName = name;
        for (const char* kind : {"Window/", "Query/"}) {
            if (emptyName.rfind(kind, 0) == 0)
                emptyName = std::string(kind).substr(0, std::strlen(kind) - 1) + "Empty/" + name.substr(std::strlen(kind));
        }
        const auto x = g_figures.find(emptyName);
        const double xm = emptyName != name && x != g_figures.end() ? median(x->second.ms) : -1;
        const auto r = g_figures.find("Reopen" + name);
        const double rm = r != g_figures.end() ? median(r->second.ms) : -1;
        std::printf("%-50s %10.2f %10.3f %8.1fx %10.2f %10.3f %8.1fx %9.1f %9.1f\n", name.c_str(), m, pm,
                    pm > 0 ? m / pm : 0.0, xm, rm, pm > 0 && rm > 0 ? rm / pm : 0.0, it->second.rssMb,
                    it->second.peakMb);
        if (it->second.peakMb > highest) {
            highest = it->second.peakMb;
            highestName = name;
        }
    }
    std::printf("\nhighest peak of the process: %.1f MB (during %s)\n", highest, highestName.c_str());
}

// The statements of the windows and queries that took longer than `ms`.
void slowStatements(double ms)
{
    for (const auto& [name, figure] : g_figures) {
        const auto st = g_statements.find(name);
        if (st == g_statements.end() || median(figure.ms) < ms)
            continue;
        std::printf("\n%s (%.0f ms):\n  %s\n", name.c_str(), median(figure.ms), qPrintable(st->second.sql));
    }
}

lc::ConnectionSettings pgDatabase(const QString& name)
{
    lc::ConnectionSettings s;
    s.driver = lc::Driver::PostgreSQL;
    s.host = qEnvironmentVariable("LC_PG_HOST");
    s.port = qEnvironmentVariableIntValue("LC_PG_PORT");
    QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("bench_admin"));
    QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, s.user));
    s.database = name;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    lcbench::offscreenByDefault();
    QApplication app(argc, argv);
    lc::registerBusinessSchema();
    lc::ScriptedDialogs dialogs([](const QString& f) { std::fprintf(stderr, "dialog: %s\n", qPrintable(f)); });
    lc::app::registerProgramWindows();

    QTemporaryDir temporary;
    const QString keep = qEnvironmentVariable("LC_BENCH_KEEP");
    const QDir dir(keep.isEmpty() ? temporary.path() : keep);
    {
        Engine e;
        e.name = QStringLiteral("SQLite");
        e.empty.driver = e.full.driver = lc::Driver::SQLite;
        e.empty.filePath = dir.filePath(QStringLiteral("empty.sqlite"));
        e.full.filePath = dir.filePath(QStringLiteral("full.sqlite"));
        g_engines.push_back(e);
    }
    QStringList pgNames;
    if (!qEnvironmentVariableIsEmpty("LC_PG_HOST")) {
        lc::ConnectionSettings s;
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
        admin.setHostName(qEnvironmentVariable("LC_PG_HOST"));
        admin.setPort(qEnvironmentVariableIntValue("LC_PG_PORT"));
        admin.setDatabaseName(s.database);
        admin.setUserName(s.user);
        admin.setPassword(s.password);
        if (!admin.open())
            fail(admin.lastError().text());
        Engine e;
        e.name = QStringLiteral("PostgreSQL");
        const QString suffix = keep.isEmpty() ? QString::number(QCoreApplication::applicationPid()) : QStringLiteral("keep");
        pgNames << QStringLiteral("lc_bench_empty_%1").arg(suffix) << QStringLiteral("lc_bench_full_%1").arg(suffix);
        e.empty = pgDatabase(pgNames[0]);
        e.full = pgDatabase(pgNames[1]);
        g_engines.push_back(e);
        if (!keep.isEmpty())
            pgNames.clear();
    } else {
        std::fprintf(stderr, "LC_PG_HOST is not set: the PostgreSQL benchmarks are left out\n");
    }

    // Which windows have a 查 询 button: looked at once on the empty SQLite
    // database.
    QStringList classes = lc::app::registeredWindows();
    QStringList queries;
    {
        auto dm = std::make_unique<TDM>(g_engines[0].empty);
        dm->open();
        for (const QString& c : std::as_const(classes))
            if (isQueryWindow(c))
                queries << c;
        dm->close();
        dm.reset();
        lc::Database::instance().close();
    }

    registerAll(classes, queries);
    const int result = lcbench::runBenchmarks(argc, argv);
    closeAll();
    if (!pgNames.isEmpty()) {
        {
            QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("bench_admin"));
            for (const QString& name : std::as_const(pgNames)) {
                QSqlQuery drop(admin);
                if (!drop.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)))
                    std::fprintf(stderr, "bench: %s is left: %s\n", qPrintable(name), qPrintable(drop.lastError().text()));
            }
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
    }
    summary();
    slowStatements(50);
    return result;
}
