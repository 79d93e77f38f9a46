// Large reads on PostgreSQL go through the client library itself, row by row
// as the server sends them: their values must be what the driver gives for
// the same columns, their parameters bound as the driver binds them, and a
// failure midway must fail as a statement does and leave the connection
// usable.
#include "fixtures.h"

#include "data/database_p.h"
#include "data/errors.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <libpq-fe.h>

using namespace lc;
using datatest::DataTest;

namespace {

class RowsAsSentTest : public DataTest {
protected:
    bool sqlite() const { return GetParam() == lctest::Backend::SQLite; }

    // Every row `sql` gives, read by readRowsAsSent; with `rawText` the text
    // of every column is left in UTF-8 where it can be and decoded here.
    std::vector<std::vector<QVariant>> sent(const QString& sql, const QVariantList& params, bool* used = nullptr,
                                            bool rawText = false)
    {
        std::vector<std::vector<QVariant>> rows;
        std::vector<QVariant> values;
        RawText raw;
        raw.wanted.assign(64, 1);
        const bool read = readRowsAsSent(db(), sql, params, values, rawText ? &raw : nullptr, [&] {
            rows.push_back(values);
            for (size_t c = 0; rawText && c < values.size(); ++c) {
                if (raw.utf8[c].data)
                    rows.back()[c] = utf8ToString(raw.utf8[c]);
            }
        });
        if (used)
            *used = read;
        return rows;
    }

    // Whether the connection is inside a transaction.
    bool inServerTransaction()
    {
        return PQtransactionStatus(clientConnection(db().connection())) != PQTRANS_IDLE;
    }

    // The same rows read by the driver.
    std::vector<std::vector<QVariant>> byDriver(const QString& sql, const QVariantList& params, QSqlRecord* record)
    {
        return datatest::rowsByDriver(db(), sql, params, record);
    }

    void makeTable()
    {
        db().execute(QStringLiteral("DROP TABLE IF EXISTS dt_sent"));
        db().execute(QStringLiteral(
            "CREATE TABLE dt_sent (id integer PRIMARY KEY, s smallint, i integer, b bigint, r real, d double precision, "
            "n numeric(14,3), t boolean, day date, x text, v varchar(10), c char(3), u uuid)"));
        db().execute(QStringLiteral(
            "INSERT INTO dt_sent VALUES "
            "(1, -3, 2147483647, 9007199254740993, 0.1, 0.1, 12345678901.125, true, DATE '2024-02-29', 'O''Neil ?', "
            "'销售出库', 'ab', '00000000-0000-0000-0000-00000000000a'), "
            "(2, 0, -2147483648, -9007199254740993, 'NaN', 'Infinity', -0.5, false, DATE '1899-12-30', E'a\\tb', '', 'x', NULL), "
            "(3, NULL, NULL, NULL, NULL, '-Infinity', NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
            "(4, 7, 8, 0, -0.0, 1e300, 0, true, DATE 'infinity', '😀', '?', '?x?', NULL)"));
    }
};

TEST_P(RowsAsSentTest, ValuesAndParametersComeAsTheDriverGivesThem)
{
    if (sqlite()) {
        bool used = true;
        sent(QStringLiteral("SELECT 1"), {}, &used);
        EXPECT_FALSE(used) << "SQLite is read by its driver";
        return;
    }
    makeTable();
    const struct {
        const char* sql;
        QVariantList params;
        int rows;
    } cases[] = {
        {"SELECT * FROM dt_sent ORDER BY id", {}, 4},
        // A '?' in quoted text is no parameter.
        {"SELECT *, '?' AS q FROM dt_sent WHERE x <> ? AND id > ? ORDER BY id DESC",
         {QStringLiteral("it's"), 0}, 3},
        {"SELECT * FROM dt_sent WHERE x = ? OR day = ? OR n > ? ORDER BY id",
         {QStringLiteral("O'Neil ?"), QDate(1899, 12, 30), 0.25}, 2},
        {"SELECT * FROM dt_sent WHERE v IS NOT DISTINCT FROM ? ORDER BY id", {QVariant()}, 1},
        {"SELECT CAST(d AS text) AS k, id FROM dt_sent WHERE CAST(d AS text) < ? ORDER BY 1", {QStringLiteral("I")}, 3},
        // Many rows of dates and text made by the server; a statement that
        // starts with blanks; one that is no select.
        {"SELECT g, CAST(g AS text) || '行', DATE '2000-01-01' + g FROM generate_series(1, 9000) g ORDER BY g DESC", {}, 9000},
        {"  select\n g FROM generate_series(1, ?) g", {5}, 5},
        {"VALUES (1, 'a'), (2, NULL)", {}, 2},
    };
    for (const auto& c : cases) {
      for (const bool rawText : {false, true}) {
        SCOPED_TRACE(c.sql);
        SCOPED_TRACE(rawText ? "text left in UTF-8" : "text as QString");
        QSqlRecord record;
        const auto expected = byDriver(QString::fromUtf8(c.sql), c.params, &record);
        ASSERT_TRUE(rowsCanBeSent(record));
        bool used = false;
        const auto got = sent(QString::fromUtf8(c.sql), c.params, &used, rawText);
        ASSERT_TRUE(used);
        EXPECT_FALSE(inServerTransaction());
        ASSERT_EQ(got.size(), size_t(c.rows));
        ASSERT_EQ(got.size(), expected.size());
        for (size_t r = 0; r < got.size(); ++r) {
            ASSERT_EQ(got[r].size(), expected[r].size());
            for (size_t k = 0; k < got[r].size(); ++k) {
                SCOPED_TRACE(testing::Message() << "row " << r << " column " << record.fieldName(int(k)).toStdString());
                const QVariant& a = got[r][k];
                const QVariant& e = expected[r][k];
                EXPECT_EQ(a.metaType(), e.metaType());
                EXPECT_EQ(a.isNull(), e.isNull());
                if (e.metaType().id() == QMetaType::Double && std::isnan(e.toDouble()))
                    EXPECT_TRUE(std::isnan(a.toDouble()));
                else
                    EXPECT_EQ(a, e);
            }
        }
      }
    }
    // Columns the driver reads otherwise (times, bytes) are left to it.
    QSqlRecord record;
    byDriver(QStringLiteral("SELECT now() AS at, id FROM dt_sent"), {}, &record);
    EXPECT_FALSE(rowsCanBeSent(record));
    bool used = true;
    EXPECT_TRUE(sent(QStringLiteral("SELECT now() AS at, id FROM dt_sent"), {}, &used).empty());
    EXPECT_FALSE(used);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_sent")).toInt(), 4);
}

// A statement that fails midway keeps the rows it gave and fails as a
// statement; a connection the server ends midway is a lost connection, made
// again at the next statement.
TEST_P(RowsAsSentTest, AFailureMidwayFailsAsAStatementAndTheConnectionGoesOn)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite is read by its driver";
    makeTable();
    std::vector<std::vector<QVariant>> rows;
    std::vector<QVariant> values;
    try {
        readRowsAsSent(db(), QStringLiteral("SELECT id, 6 / (3 - id) FROM dt_sent"), {}, values, nullptr,
                       [&] { rows.push_back(values); });
        ADD_FAILURE() << "division by zero read as rows";
    } catch (const DatabaseError& e) {
        EXPECT_NE(e.kind(), DatabaseError::Kind::ConnectionLost);
    }
    EXPECT_LE(rows.size(), 2u);
    EXPECT_FALSE(inServerTransaction());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_sent")).toInt(), 4);

    // Inside the program's own transaction the statement sees its rows, and
    // the transaction goes on after it.
    {
        Transaction tx(db());
        db().execute(QStringLiteral("INSERT INTO dt_sent (id, x) VALUES (99, 'in the transaction')"));
        rows.clear();
        EXPECT_TRUE(readRowsAsSent(db(), QStringLiteral("SELECT id, x FROM dt_sent WHERE id = 99"), {}, values, nullptr,
                                   [&] { rows.push_back(values); }));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][1].toString(), QStringLiteral("in the transaction"));
        EXPECT_TRUE(inServerTransaction());
    }
    EXPECT_FALSE(inServerTransaction());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_sent")).toInt(), 4);

    // Rows of 2 kB: far more than the connection's buffers hold, so the
    // server is still sending when its session is ended.
    db().execute(QStringLiteral("INSERT INTO dt_sent (id, x) SELECT g, repeat('x', 2000) FROM generate_series(5, 20000) g"));
    auto other = lctest::openSecond(db());
    rows.clear();
    try {
        readRowsAsSent(db(), QStringLiteral("SELECT id, x FROM dt_sent ORDER BY id"), {}, values, nullptr, [&] {
            rows.push_back(values);
            if (rows.size() == 10)
                lctest::endOtherSessions(*other);
        });
        ADD_FAILURE() << "the rest of the rows came from an ended session";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::ConnectionLost);
    }
    EXPECT_GE(rows.size(), 10u);
    EXPECT_LT(rows.size(), 20000u);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM dt_sent")).toInt(), 20000);
}

LC_BOTH_BACKENDS(RowsAsSentTest);

} // namespace
