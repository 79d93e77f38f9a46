// Reports written to PDF: the long goods list (2,000 rows of TfrmRGoodsprint)
// and a long sales note (300 lines of TfrmRxsmxd1), exported and printed to
// a PDF file. The rows are the layouts' test rows, repeated with numbered
// product codes; the pages are laid out once, the timing is the writing.
// Counter "kB": the size of the file written.
#include "data/database.h"
#include "data/dataset.h"
#include "data/schema.h"
#include "reports/page_model.h"
#include "reports/report_renderer.h"
#include "reports/report_window.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// Path of a layout's test rows, taken relative to this source file's directory, so the rows are
// read from the source tree wherever the benchmark runs.
QString layoutRows(const QString& layout)
{
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../tests/reports/layouts/%1/rows.json").arg(layout));
}

// Maps a column type name from rows.json to a column type; any other name, including an empty one,
// becomes Text.
lc::ColumnType columnType(const QString& name)
{
    if (name == QLatin1String("integer"))
        return lc::ColumnType::Integer;
    if (name == QLatin1String("float"))
        return lc::ColumnType::Float;
    if (name == QLatin1String("date"))
        return lc::ColumnType::Date;
    if (name == QLatin1String("datetime"))
        return lc::ColumnType::DateTime;
    return lc::ColumnType::Text;
}

// Turns one JSON cell into the value inserted for its column: null and missing cells give a null
// variant, dates and datetimes are parsed as ISO strings, and numbers are read as integer or
// double.
QVariant cellValue(const QJsonValue& v, lc::ColumnType type)
{
    if (v.isNull() || v.isUndefined())
        return {};
    switch (type) {
    case lc::ColumnType::Date: return QDate::fromString(v.toString(), Qt::ISODate);
    case lc::ColumnType::DateTime: return QDateTime::fromString(v.toString(), Qt::ISODate);
    case lc::ColumnType::Integer: return v.toInteger();
    case lc::ColumnType::Float: return v.toDouble();
    default: return v.toVariant();
    }
}

// The pages of `layout` over its test rows, the rows of dataset `longOne`
// repeated to `rows` rows (product codes numbered).
lc::PageModel longReport(const QString& layout, const QString& longOne, int rows)
{
    // Both are shared by all calls; `opened` counts every dataset read so far, so each table name
    // and database file stays unique across the two reports.
    static QTemporaryDir dir;
    static int opened = 0;
    QFile f(layoutRows(layout));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    // rows.json holds a "datasets" object: each key is a dataset name the layout binds, with its
    // "columns" (column name to type name) and its test "rows".
    const QJsonObject datasets = QJsonDocument::fromJson(f.readAll()).object().value(u"datasets").toObject();
    struct Table {
        QString name, table;
        QList<lc::Column> columns;
        QJsonArray rows;
    };
    QList<Table> tables;
    for (auto it = datasets.begin(); it != datasets.end(); ++it) {
        const QJsonObject d = it.value().toObject();
        // The count is taken before the index, so the first two datasets ever read become
        // bench_1_0 and bench_2_1.
        Table t{it.key(), QStringLiteral("bench_%1_%2").arg(++opened).arg(tables.size()), {}, d.value(u"rows").toArray()};
        const QJsonObject cols = d.value(u"columns").toObject();
        for (auto c = cols.begin(); c != cols.end(); ++c)
            t.columns.append({c.key(), columnType(c.value().toString()), 250, {}});
        lc::Schema::global().addTable({t.table, t.columns, {}, {}});
        tables.append(t);
    }
    lc::Database& db = lc::Database::instance();
    // The shared database is reopened on a new file named after the current count, so the next
    // report does not read the rows inserted for the previous one.
    db.close();
    lc::ConnectionSettings s;
    s.driver = lc::Driver::SQLite;
    s.filePath = dir.filePath(QStringLiteral("report%1.sqlite").arg(opened));
    db.open(s);
    // Static, so the datasets parented to it live until the program exits rather than ending with
    // this call.
    static QObject owner;
    lc::ReportWindow report(layout, nullptr);
    // A fixed print time keeps the pages the same from run to run.
    report.setPrintTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 9)));
    for (const Table& t : tables) {
        QStringList names, marks;
        for (const lc::Column& c : t.columns) {
            names << c.name;
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("insert into %1 (%2) values (%3)").arg(t.table, names.join(u", "), marks.join(u", "));
        // Only the dataset named `longOne` is stretched to `rows`; the others keep their own
        // number of test rows.
        const int count = t.name == longOne ? rows : int(t.rows.size());
        lc::Transaction tx(db);
        for (int i = 0; i < count; ++i) {
            // The test rows repeat in turn: with 40 test rows and 2,000 requested, each is
            // inserted 50 times.
            const QJsonObject row = t.rows.at(i % t.rows.size()).toObject();
            QVariantList values;
            for (const lc::Column& c : t.columns) {
                // In the long dataset, every column whose name ends in "ourserial" gets a numbered
                // code instead: i = 0 gives CP-00001 and i = 1999 gives CP-02000.
                if (t.name == longOne && c.name.endsWith(QLatin1String("ourserial")))
                    values << QStringLiteral("CP-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
                else
                    values << cellValue(row.value(c.name), c.type);
            }
            db.execute(insert, values);
        }
        tx.commit();
        auto* q = new lc::QueryDataset(&owner);
        q->setSql(QStringLiteral("select * from %1 order by id").arg(t.table));
        q->open();
        report.bind(t.name, q);
    }
    // The pages are laid out here, once per report; the benchmarks time only the writing.
    return report.pageModel();
}

// Builds a report's pages on first use and keeps them for later benchmarks: 0 is the goods list of
// 2,000 rows, any other value the sales note of 300 lines.
const lc::PageModel& model(int which)
{
    static std::map<int, lc::PageModel> models;
    if (!models.count(which))
        models[which] = which == 0 ? longReport(QStringLiteral("TfrmRGoodsprint"), QStringLiteral("frmGoods.Q_List"), 2000)
                                   : longReport(QStringLiteral("TfrmRxsmxd1"),
                                                QStringLiteral("frmSale.Q_KaidanGoodsdetail"), 300);
    return models[which];
}

// One path for every run, so each write replaces the last file; the directory is removed at exit.
QString outFile()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("report.pdf"));
}

// arg 0: the goods list, 1: the sales note.
void BM_ReportExportPdf(benchmark::State& state)
{
    // The model is fetched before the timing loop, so building it on first use is not timed.
    const lc::PageModel& m = model(int(state.range(0)));
    for (auto _ : state) {
        QString error;
        if (!lc::writeReportPdf(m, outFile(), &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["pages"] = m.pageCount();
    // Size of the last file written, in bytes divided by 1024.
    state.counters["kB"] = double(QFile(outFile()).size()) / 1024;
}
BENCHMARK(BM_ReportExportPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReportPrintToFile(benchmark::State& state)
{
    const lc::PageModel& m = model(int(state.range(0)));
    for (auto _ : state) {
        // A new high-resolution printer each iteration prints the same pages to the same PDF path.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outFile());
        QString error;
        if (!lc::printReport(m, &printer, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["pages"] = m.pageCount();
    state.counters["kB"] = double(QFile(outFile()).size()) / 1024;
}
BENCHMARK(BM_ReportPrintToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // With no platform chosen, Qt runs offscreen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the database that longReport last opened, after every benchmark has run.
    lc::Database::instance().close();
    return 0;
}
