// Data layer against plain QSqlQuery on generated SQLite data: 100k goods and
// 1M movement lines of 8 columns, generated once per run into a temporary file.
//
//   open a 1M-row query and read the first 100 rows
//   read all 1M rows with next()
//   1M lookups by key through a lookup field over the 100k goods
//   append and post 10k rows, each its own transaction
//   5000 saves while a list over the 1M lines stays half read
#include "data/database.h"
#include "data/dataset.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <chrono>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kGoods = 100000;
constexpr int kLines = 1000000;
constexpr int kAppends = 10000;
const QString kLinesSql = QStringLiteral("SELECT * FROM bench_lines ORDER BY id");

// Heap bytes in use (more exact than the resident size for small growth).
double heapInUseMb()
{
    // Reads glibc's mallinfo2 counter of bytes currently allocated by malloc and converts it to
    // MiB (1,048,576 bytes); Linux/glibc only, like the statm read below.
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Takes the second field of /proc/self/statm, which is the resident page count, times the page
// size: 25,600 pages × 4096 bytes gives 100 MB. Returns 0 if the file cannot be opened or has
// fewer than two fields, so a growth figure built from it then reads as zero.
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    if (parts.size() < 2)
        return 0;
    return parts.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Registers the three benchmark tables in the global schema. data() calls this just before open,
// and the inserts there run with no CREATE of their own, so the tables must already be known when
// the file is opened.
void registerTables()
{
    using namespace lc;
    Schema& s = Schema::global();
    s.addTable({QStringLiteral("bench_goods"),
                {textCol(QStringLiteral("ourserial"), 30), textCol(QStringLiteral("goodsnamecn"), 60),
                 textCol(QStringLiteral("goodsspec"), 60), floatCol(QStringLiteral("GoodsNum")),
                 intCol(QStringLiteral("catavalue")), intCol(QStringLiteral("uniten"))},
                {{QStringLiteral("ourserial")}},
                {}});
    // id plus seven columns: eight in all.
    const QList<Column> lineCols = {textCol(QStringLiteral("goin_no"), 30), textCol(QStringLiteral("goin_ourserial"), 30),
                                    floatCol(QStringLiteral("goin_goodsnum")), dateCol(QStringLiteral("goin_riqi")),
                                    textCol(QStringLiteral("goin_memo"), 100), textCol(QStringLiteral("goin_gonghuoshang"), 60),
                                    textCol(QStringLiteral("goin_rukufangshi"), 30)};
    s.addTable({QStringLiteral("bench_lines"), lineCols, {}, {{QStringLiteral("goin_no")}}});
    // bench_append reuses the line columns, so the append and save benchmarks write rows of the
    // same shape as bench_lines.
    s.addTable({QStringLiteral("bench_append"), lineCols, {}, {}});
}

// On a failed prepare or exec, prints the driver's last error and ends the process with status 1.
// Generation therefore stops at once instead of benchmarking partly filled tables.
void check(QSqlQuery& q, bool ok)
{
    if (!ok) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// Opens the process-wide connection on the generated file (made on first use).
lc::Database& data()
{
    // Static, so the directory and the database file in it last until the process exits and are
    // shared by every benchmark.
    static QTemporaryDir dir;
    lc::Database& db = lc::Database::instance();
    // The open check makes generation run once per process, inside whichever benchmark first calls
    // data().
    if (db.isOpen())
        return db;
    registerTables();
    lc::ConnectionSettings s;
    s.filePath = dir.filePath(QStringLiteral("bench.sqlite"));
    db.open(s);

    // The fixed seed makes the generated goods and lines the same on every run, so results compare
    // across runs.
    std::mt19937 rng(7);
    QSqlDatabase conn = db.connection();
    QSqlQuery q(conn);
    // All 1.1M inserts run in one write transaction taken at once. Without it, each insert would
    // commit on its own, and generation would take far longer.
    check(q, q.exec(QStringLiteral("BEGIN IMMEDIATE")));
    check(q, q.prepare(QStringLiteral("INSERT INTO bench_goods (ourserial, goodsnamecn, goodsspec, GoodsNum, catavalue, uniten) "
                                      "VALUES (?, ?, ?, ?, ?, ?)")));
    for (int i = 0; i < kGoods; ++i) {
        // Keys run from G000000 to G099999, zero padded to six digits (i = 42 gives G000042), the
        // same format the lines use at 301.
        q.bindValue(0, QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')));
        q.bindValue(1, QStringLiteral("商品%1").arg(i));
        q.bindValue(2, QStringLiteral("规格%1").arg(i % 97));
        // rng() % 10000 / 4 gives stock from 0 to 2499.75 in steps of 0.25.
        q.bindValue(3, double(rng() % 10000) / 4);
        q.bindValue(4, int(rng() % 3) + 1);
        q.bindValue(5, int(rng() % 20) + 1);
        check(q, q.exec());
    }
    check(q, q.prepare(QStringLiteral("INSERT INTO bench_lines (goin_no, goin_ourserial, goin_goodsnum, goin_riqi, "
                                      "goin_memo, goin_gonghuoshang, goin_rukufangshi) VALUES (?, ?, ?, ?, ?, ?, ?)")));
    const QDate start(2020, 1, 1);
    for (int i = 0; i < kLines; ++i) {
        // Eight consecutive lines share a document number: i = 0..7 gives RK000000, i = 8 gives
        // RK000001, so 1M lines make 125,000 documents.
        q.bindValue(0, QStringLiteral("RK%1").arg(i / 8, 6, 10, QLatin1Char('0')));
        // The goods key is drawn from the same 0..99,999 range as the goods rows, so every lookup
        // in the lookup benchmarks finds a row.
        q.bindValue(1, QStringLiteral("G%1").arg(int(rng() % kGoods), 6, 10, QLatin1Char('0')));
        q.bindValue(2, double(rng() % 1000) / 2);
        // The date advances one day per 1000 lines, so the 1M lines span 1000 days from
        // 2020-01-01.
        q.bindValue(3, start.addDays(i / 1000).toString(QStringLiteral("yyyy-MM-dd")));
        // Only lines with i divisible by 5 get a memo; the other four fifths store NULL.
        q.bindValue(4, (i % 5) ? QVariant() : QVariant(QStringLiteral("备注%1").arg(i)));
        q.bindValue(5, QStringLiteral("供货商%1").arg(i % 300));
        q.bindValue(6, (i % 2) ? QStringLiteral("采购入库") : QStringLiteral("生产入库"));
        check(q, q.exec());
    }
    check(q, q.exec(QStringLiteral("COMMIT")));
    return db;
}

// ---- open a 1M-row query and read its first 100 rows

void BM_OpenFirst100_Plain(benchmark::State& state)
{
    // Forward-only stops the driver from caching rows it has passed. The row loop ends at 100 rows
    // or at the end of the result, whichever comes first.
    QSqlDatabase conn = data().connection();
    for (auto _ : state) {
        QSqlQuery q(conn);
        q.setForwardOnly(true);
        q.exec(kLinesSql);
        for (int r = 0; r < 100 && q.next(); ++r) {
            // Eight columns: id plus the seven registered line columns.
            for (int c = 0; c < 8; ++c)
                benchmark::DoNotOptimize(q.value(c));
        }
    }
}

void BM_OpenFirst100_Dataset(benchmark::State& state)
{
    lc::Database& db = data();
    // Memory is measured once, outside the timed loop. Both growth values are taken before the
    // dataset goes out of scope at the closing brace, so they show what an open dataset holds
    // after 100 rows.
    double before = residentMb(), growth = 0;
    const double heapBefore = heapInUseMb();
    double heapGrowth = 0;
    {
        lc::QueryDataset q(nullptr, &db);
        q.setSql(kLinesSql);
        q.open();
        for (int r = 0; r < 100; ++r) {
            // Open leaves the dataset on its first row, so next() runs only from the second row
            // on: 100 rows visited, 99 moves.
            if (r > 0)
                q.next();
            for (lc::Field* f : q.fields())
                benchmark::DoNotOptimize(f->value());
        }
        growth = residentMb() - before;
        heapGrowth = heapInUseMb() - heapBefore;
    }
    for (auto _ : state) {
        lc::QueryDataset q(nullptr, &db);
        q.setSql(kLinesSql);
        q.open();
        // The field list is copied once per round instead of fetched again for each row.
        const QList<lc::Field*> fields = q.fields();
        for (int r = 0; r < 100; ++r) {
            if (r > 0)
                q.next();
            for (lc::Field* f : fields)
                benchmark::DoNotOptimize(f->value());
        }
    }
    // The counters come from the single untimed pass above, not from the timed rounds.
    state.counters["rss_growth_MB"] = growth;
    state.counters["heap_growth_MB"] = heapGrowth;
}

// ---- read all 1M rows with next()

void BM_ReadAll_Plain(benchmark::State& state)
{
    QSqlDatabase conn = data().connection();
    for (auto _ : state) {
        QSqlQuery q(conn);
        q.setForwardOnly(true);
        q.exec(kLinesSql);
        int n = 0;
        while (q.next()) {
            for (int c = 0; c < 8; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++n;
        }
        // A short read marks the benchmark as failed rather than reporting a time for fewer rows.
        if (n != kLines)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_ReadAll_Dataset(benchmark::State& state)
{
    lc::Database& db = data();
    for (auto _ : state) {
        lc::QueryDataset q(nullptr, &db);
        q.setSql(kLinesSql);
        q.open();
        const QList<lc::Field*> fields = q.fields();
        int n = 0;
        // Reads until eof, counting rows so the same 1M check as the plain read applies.
        for (; !q.eof(); q.next()) {
            for (lc::Field* f : fields)
                benchmark::DoNotOptimize(f->value());
            ++n;
        }
        if (n != kLines)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// ---- 1M lookups by key over the 100k goods

void BM_Lookup1M_Plain(benchmark::State& state)
{
    // The 1M keys are collected in line order before timing. They repeat among the 100k goods, as
    // the lines were generated with random keys.
    lc::Database& db = data();
    std::vector<QString> keys;
    {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT goin_ourserial FROM bench_lines ORDER BY id"));
        keys.reserve(kLines);
        while (q.next())
            keys.push_back(q.value(0).toString());
    }
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    // Prepared once; each key is bound and the statement run again.
    q.prepare(QStringLiteral("SELECT goodsnamecn FROM bench_goods WHERE ourserial = ?"));
    for (auto _ : state) {
        for (const QString& k : keys) {
            q.bindValue(0, k);
            q.exec();
            if (q.next())
                benchmark::DoNotOptimize(q.value(0));
            // finish() ends the current result before the statement is bound and run again for the
            // next key.
            q.finish();
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(keys.size()));
}

void BM_Lookup1M_Field(benchmark::State& state)
{
    lc::Database& db = data();
    // The goods table dataset is opened first, as the source the lookup field reads from.
    lc::TableDataset goods(QStringLiteral("bench_goods"), nullptr, &db);
    goods.open();
    lc::QueryDataset lines(nullptr, &db);
    lines.setSql(QStringLiteral("SELECT id, goin_ourserial FROM bench_lines ORDER BY id"));
    // Each line's goin_ourserial is matched against goods ourserial, and the field returns that
    // row's goodsnamecn.
    lc::Field* name = lines.addLookupField(QStringLiteral("goodsname"), QStringLiteral("goin_ourserial"), &goods,
                                           QStringLiteral("ourserial"), QStringLiteral("goodsnamecn"));
    lines.open();
    // fetchAll loads every line, so rowCount() covers all 1M rows and valueAt can reach any of
    // them.
    lines.fetchAll();
    const int rows = lines.rowCount();
    const int col = name->index();
    for (int r = 0; r < rows; ++r)   // fills the cache: 100k indexed queries
        benchmark::DoNotOptimize(lines.valueAt(r, col));
    // The timed loop runs only after the warm-up pass, so it measures lookups answered from the
    // cache.
    for (auto _ : state) {
        for (int r = 0; r < rows; ++r)
            benchmark::DoNotOptimize(lines.valueAt(r, col));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// ---- append and post 10k rows, each its own transaction

void BM_Append10k_Plain(benchmark::State& state)
{
    // No explicit transaction here, so each INSERT commits on its own in SQLite's autocommit mode.
    QSqlDatabase conn = data().connection();
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        // Preparing the statement falls inside the timed round.
        QSqlQuery q(conn);
        q.prepare(QStringLiteral("INSERT INTO bench_append (goin_no, goin_ourserial, goin_goodsnum, goin_riqi, "
                                 "goin_memo, goin_gonghuoshang, goin_rukufangshi) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < kAppends; ++i) {
            q.bindValue(0, QStringLiteral("RK000001"));
            q.bindValue(1, QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')));
            q.bindValue(2, double(i));
            q.bindValue(3, today.toString(QStringLiteral("yyyy-MM-dd")));
            q.bindValue(4, QStringLiteral("备注"));
            q.bindValue(5, QStringLiteral("供货商"));
            q.bindValue(6, QStringLiteral("采购入库"));
            q.exec();
            // The new row id is read after each insert and kept from being optimized away.
            benchmark::DoNotOptimize(q.lastInsertId());
        }
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}

void BM_Append10k_Dataset(benchmark::State& state)
{
    lc::Database& db = data();
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        lc::QueryDataset q(nullptr, &db);
        // The parameter matches no goin_no written in this file (those are RK000001 and RK000002),
        // so the dataset opens with no rows and only the appends are measured.
        q.setSql(QStringLiteral("SELECT * FROM bench_append WHERE goin_no = ?"), {QStringLiteral("kongjilu")});
        q.open();
        // The field pointers are looked up by name once, outside the 10k-row loop.
        lc::Field* no = q.fieldByName(QStringLiteral("goin_no"));
        lc::Field* serial = q.fieldByName(QStringLiteral("goin_ourserial"));
        lc::Field* num = q.fieldByName(QStringLiteral("goin_goodsnum"));
        lc::Field* riqi = q.fieldByName(QStringLiteral("goin_riqi"));
        lc::Field* memo = q.fieldByName(QStringLiteral("goin_memo"));
        lc::Field* supplier = q.fieldByName(QStringLiteral("goin_gonghuoshang"));
        lc::Field* manner = q.fieldByName(QStringLiteral("goin_rukufangshi"));
        for (int i = 0; i < kAppends; ++i) {
            q.append();
            no->setValue(QStringLiteral("RK000001"));
            serial->setValue(QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')));
            num->setValue(double(i));
            // The date is given as a QDate here, where the plain version binds a yyyy-MM-dd
            // string.
            riqi->setValue(today);
            memo->setValue(QStringLiteral("备注"));
            supplier->setValue(QStringLiteral("供货商"));
            manner->setValue(QStringLiteral("采购入库"));
            q.post();
        }
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}

// ---- 5000 saves while a list query stays half read
//
// A window's list over the 1M lines, opened and read a screen's worth, then
// left alone for a second (the user types); then 5000 saves, each its own
// transaction (a stock update and a new line). The half-read statement must
// not hold a read snapshot meanwhile: the log could not start again and
// would grow with every save, and each save would get slower. The baseline
// runs the same saves with no query open. wal_MB is the size of the log
// after the saves (it starts empty).

constexpr int kSaves = 5000;

qint64 logBytes(lc::Database& db)
{
    // SQLite keeps the write-ahead log beside the database, named with a -wal suffix. QFileInfo
    // reports 0 for a missing file.
    return QFileInfo(db.settings().filePath + QStringLiteral("-wal")).size();
}

void emptyLog(lc::Database& db)
{
    QSqlQuery q(db.connection());
    // A TRUNCATE checkpoint copies the log into the database and cuts the log to zero bytes. Each
    // round then starts with an empty log, and wal_MB shows only that round's growth.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Returns the microseconds the saves took.
double saves(lc::Database& db, int round)
{
    const auto start = std::chrono::steady_clock::now();
    const QDate today = QDate::currentDate();
    for (int i = 0; i < kSaves; ++i) {
        lc::Transaction tx(db);
        db.execute(QStringLiteral("UPDATE bench_goods SET GoodsNum = GoodsNum + ? WHERE id = ?"),
                   {1.0, 1 + (i * 7919 + round) % kGoods});
        db.execute(QStringLiteral("INSERT INTO bench_append (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) "
                                  "VALUES (?, ?, ?, ?)"),
                   {QStringLiteral("RK000002"), QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')), 1.0, today});
        tx.commit();
    }
    // Elapsed wall time in microseconds, measured on the steady clock.
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_Save5k_NoQueryOpen(benchmark::State& state)
{
    lc::Database& db = data();
    double wal = 0, micros = 0;
    int round = 0;
    for (auto _ : state) {
        // The checkpoint runs with timing paused, so only the saves are timed.
        state.PauseTiming();
        emptyLog(db);
        state.ResumeTiming();
        micros += saves(db, ++round);
        wal = double(logBytes(db)) / (1024.0 * 1024.0);
    }
    state.counters["wal_MB"] = wal;
    // Total microseconds divided by 5000 × iterations; with Iterations(1), that is the round's
    // time divided by 5000.
    state.counters["us_per_save"] = micros / double(kSaves * state.iterations());
}

void BM_Save5k_HalfReadListOpen(benchmark::State& state)
{
    lc::Database& db = data();
    double wal = 0, micros = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyLog(db);
        // Held in a unique_ptr so the list can be destroyed at a chosen point (588) while timing
        // is paused.
        auto list = std::make_unique<lc::QueryDataset>(nullptr, &db);
        list->setSql(kLinesSql);
        list->open();
        // Stops at record 40, leaving the list's statement partly stepped, as after a screen's
        // worth of reading.
        list->setRecNo(40);
        // The sleep happens with timing paused, so the one-second wait adds nothing to the
        // measured save time.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        state.ResumeTiming();
        micros += saves(db, ++round);
        state.PauseTiming();
        // The log size is sampled right after the saves, before the list reads any further.
        wal = double(logBytes(db)) / (1024.0 * 1024.0);
        // The list reads on from where it stopped.
        list->setRecNo(400);
        // The check expects record 400 to carry id 400, meaning records are counted from 1 over
        // ids stored from 1 in id order.
        if (list->fieldByName(QStringLiteral("id"))->asInteger() != 400)
            state.SkipWithError("the list lost its place");
        list.reset();
        state.ResumeTiming();
    }
    state.counters["wal_MB"] = wal;
    state.counters["us_per_save"] = micros / double(kSaves * state.iterations());
}

// ---- reading on after the statement was given back
//
// What the statement given back costs when the list is read on: the
// statement runs again and SQLite steps over the rows already read (here
// 100k). Ordered by the key, that is a walk along it; ordered by a column
// without an index, the whole 1M rows are sorted again.

void readOnAfterPause(benchmark::State& state, const QString& sql)
{
    // One list is opened and read to record 100,000 before timing, and each round reads one row
    // beyond what it holds.
    lc::Database& db = data();
    lc::QueryDataset list(nullptr, &db);
    list.setSql(sql);
    list.open();
    list.setRecNo(100000);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        // A write made between reads. It touches bench_goods, so the rows of bench_lines the list
        // reads do not change.
        db.execute(QStringLiteral("UPDATE bench_goods SET GoodsNum = GoodsNum + 1 WHERE id = ?"), {++round});
        // One past the rows the dataset holds, so the setRecNo below cannot be answered from rows
        // already held.
        const int next = list.rowCount() + 1;
        state.ResumeTiming();
        list.setRecNo(next);   // past the rows held: the statement runs again
        if (list.recNo() != next)
            state.SkipWithError("the list did not read on");
    }
}

void BM_ReadOnAfterPause_ById(benchmark::State& state)
{
    readOnAfterPause(state, kLinesSql);
}

void BM_ReadOnAfterPause_UnindexedOrder(benchmark::State& state)
{
    // id breaks ties among the 300 suppliers, so the rows come back in the same order each time
    // the statement runs again.
    readOnAfterPause(state, QStringLiteral("SELECT * FROM bench_lines ORDER BY goin_gonghuoshang, id"));
}

} // namespace

// Five repetitions with only the mean, median and standard deviation reported. Without an
// Iterations call, the library chooses the round count.
BENCHMARK(BM_OpenFirst100_Plain)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenFirst100_Dataset)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
// One iteration per repetition, since each round already reads all 1M rows.
BENCHMARK(BM_ReadAll_Plain)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadAll_Dataset)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Lookup1M_Plain)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Lookup1M_Field)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Append10k_Plain)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Append10k_Dataset)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Save5k_NoQueryOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Save5k_HalfReadListOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
// Three rounds per repetition, all reading on from the same list, which gains one row per round.
BENCHMARK(BM_ReadOnAfterPause_ById)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadOnAfterPause_UnindexedOrder)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Initialize removes the flags the library knows. Any argument left over ends the program with
    // status 1 before anything runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The shared connection is closed after the last benchmark and before main returns. The static
    // temporary directory, and the file inside it, are destroyed only at exit.
    lc::Database::instance().close();
    return 0;
}
