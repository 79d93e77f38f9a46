#pragma once
// What the benchmark programs share: the start of main (offscreen Qt, the
// business database in a temporary SQLite file, closed again before Qt's SQL
// drivers go away), running the benchmarks, and reading the first page of a
// query or of a grid's model the way a list shows it.
#include "datamodule/business_schema.h"
#include "data/database.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>

namespace lcbench {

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

} // namespace lcbench
