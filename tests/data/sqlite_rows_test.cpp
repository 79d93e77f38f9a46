// Large reads on SQLite go through the engine's own interface: their values
// must be what the driver gives, their parameters bound as the driver binds
// them, text packed from UTF-8 the same as from the driver's text, and an
// engine error partway must fail the read with the rows before it kept.
#include "fixtures.h"

#include "data/database_p.h"
#include "data/dataset_p.h"
#include "data/errors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>

using namespace lc;
using datatest::DataTest;

namespace {

class SqliteRowsTest : public DataTest {
protected:
    static void expectSame(const QVariant& got, const QVariant& want)
    {
        EXPECT_EQ(got.metaType(), want.metaType());
        EXPECT_EQ(got.isNull(), want.isNull());
        EXPECT_EQ(got, want);
        if (want.metaType().id() == QMetaType::Double && got.metaType() == want.metaType()) {
            const double a = got.toDouble(), b = want.toDouble();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "the sign of zero";
        }
    }

    // `rows` lines of dt_lines, numbered L000000 on, their goods number 1.
    void fillLines(int rows)
    {
        Transaction tx;
        for (int i = 0; i < rows; ++i)
            db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_goodsnum) VALUES (?, 1)"),
                         {QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0'))});
        tx.commit();
    }
};

// Columns of every declared kind and none, values of every storage class in
// each (an integer column holding text, text holding numbers), text the
// engine mends on its way to UTF-16 (bytes that are no UTF-8, U+FFFF, a
// byte-order mark), and parameters of each kind the layer binds.
TEST_P(SqliteRowsTest, ValuesTextAndParametersComeAsTheDriverGivesThem)
{
    db().execute(QStringLiteral(
        "CREATE TABLE dt_kinds (id integer PRIMARY KEY, i integer, b bigint, r real, d double, n numeric(14,3), "
        "t text, v varchar(20), x blob, f boolean, day date, u)"));
    const char* const inserts[] = {
        "(1, 9223372036854775807, -9223372036854775808, 0.1, -0.0, 12345678901.125, '', '销售出库', x'', 1, "
        "'2024-02-29', 1 + 1)",
        "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
        "(3, 'abc', 2.5, 7, 'x', '12', 42, 1.5, x'00ff10', 'yes', 20240101, 'Ünïcødé ½')",
        "(4, 1e308, 4.9e-324, -1e-310, 'nan', x'414243', '😀 a' || char(0) || 'b', 'é', 'text', 0, NULL, x'c3')",
        "(5, 0, 0, 0, 0, 0, CAST(x'80e4bd' AS text), CAST(x'efbfbf41' AS text), NULL, NULL, "
        "CAST(x'efbbbf41' AS text), CAST(x'c0af' AS text))",
        "(6, 1, 1, 1, 1, 1, CAST(x'f4908080' AS text), CAST(x'eda080' AS text), NULL, NULL, '中', 'ÿ')",
    };
    for (const char* values : inserts)
        db().execute(QStringLiteral("INSERT INTO dt_kinds VALUES ") + QString::fromUtf8(values));

    const struct {
        const char* sql;
        QVariantList params;
    } cases[] = {
        {"SELECT *, 2 * 3 AS e, NULL AS z, r / 2 AS h, t || v AS tv FROM dt_kinds ORDER BY id", {}},
        {"SELECT id, ?, typeof(?), ?, typeof(?), ?, typeof(?), ?, typeof(?) FROM dt_kinds WHERE id = 1",
         {7, 7, qlonglong(1) << 40, qlonglong(1) << 40, 0.25, 0.25, true, true}},
        {"SELECT id, ?, typeof(?), ?, typeof(?), ?, typeof(?), ?, typeof(?) FROM dt_kinds WHERE id = 1",
         {QStringLiteral("销售"), QStringLiteral("销售"), QString(), QString(), QString(QLatin1String("")),
          QString(QLatin1String("")), QByteArray("\0z", 2), QByteArray("\0z", 2)}},
        {"SELECT id, ?, typeof(?), ?, typeof(?), ?, typeof(?) FROM dt_kinds WHERE id = 1",
         {QDate(2024, 2, 29), QDate(2024, 2, 29), QVariant(), QVariant(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)),
          QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))}},
        {"SELECT id, t FROM dt_kinds WHERE v = ? OR t = ? OR i > ? ORDER BY id DESC",
         {QStringLiteral("销售出库"), QString(), 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        const auto expected = datatest::rowsByDriver(db(), sql, c.params);
        ASSERT_FALSE(expected.empty());
        // Read with every column's text as values, and with the text left in
        // UTF-8: decoded, and packed, it is the driver's.
        for (const bool utf8 : {false, true}) {
            SCOPED_TRACE(utf8 ? "text left in UTF-8" : "text as values");
            std::vector<QVariant> values;
            RawText raw;
            raw.wanted.assign(expected.front().size(), utf8 ? 1 : 0);
            size_t r = 0;
            int inUtf8 = 0;
            const bool read = readSqliteRows(db(), sql, c.params, values, &raw, [&] {
                ASSERT_LT(r, expected.size());
                const std::vector<QVariant>& want = expected[r];
                ASSERT_EQ(values.size(), want.size());
                for (size_t k = 0; k < want.size(); ++k) {
                    SCOPED_TRACE(testing::Message() << "row " << r << " column " << k);
                    const Utf8Text& t = raw.utf8[k];
                    if (t.data) {
                        ++inUtf8;
                        EXPECT_FALSE(values[k].isValid());
                        expectSame(QVariant(utf8ToString(t)), want[k]);
                    } else {
                        expectSame(values[k], want[k]);
                    }
                }
                const std::vector<QVariant> packed = PackedRow(values, want.size(), raw.utf8.data()).unpack(0);
                const std::vector<QVariant> driverPacked = PackedRow(want, want.size()).unpack(0);
                for (size_t k = 0; k < want.size(); ++k) {
                    SCOPED_TRACE(testing::Message() << "packed, row " << r << " column " << k);
                    expectSame(packed[k], driverPacked[k]);
                }
                ++r;
            });
            EXPECT_TRUE(read);
            EXPECT_EQ(r, expected.size());
            if (!utf8) {
                EXPECT_EQ(inUtf8, 0);
            } else if (c.params.isEmpty()) {
                EXPECT_GT(inUtf8, 10);
            }
        }
    }

    // What the driver binds otherwise, or runs otherwise, is left to it.
    std::vector<QVariant> values;
    int rows = 0;
    EXPECT_FALSE(readSqliteRows(db(), QStringLiteral("SELECT ?"), {QVariant(1.5f)}, values, nullptr, [&] { ++rows; }));
    EXPECT_FALSE(readSqliteRows(db(), QStringLiteral("SELECT ?"), {}, values, nullptr, [&] { ++rows; }));
    EXPECT_FALSE(readSqliteRows(db(), QStringLiteral("SELECT 1; SELECT 2"), {}, values, nullptr, [&] { ++rows; }));
    EXPECT_EQ(rows, 0);
    // A statement the engine refuses fails as the driver's would.
    try {
        readSqliteRows(db(), QStringLiteral("SELECT missing FROM dt_kinds"), {}, values, nullptr, [&] { ++rows; });
        ADD_FAILURE() << "a missing column read as no rows";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.engineText().contains(QLatin1String("no such column"))) << e.engineText().toStdString();
    }
}

// An engine error partway through a list read to its end fails the read,
// keeps the rows before it, and the next read goes on from there; a list
// read to its end holds what the same list read whole by the driver holds.
TEST_P(SqliteRowsTest, AnErrorPartwayFailsTheReadAndTheListGoesOnToItsEnd)
{
    const int total = 20000;
    fillLines(total);
    db().execute(QStringLiteral("UPDATE dt_lines SET goin_goodsnum = -1 WHERE id = 12000"));
    QueryDataset list;
    list.setSql(QStringLiteral("SELECT id, goin_no, CASE WHEN goin_goodsnum = -1 THEN abs(-9223372036854775807 - 1) "
                               "ELSE 0 END AS bad FROM dt_lines ORDER BY id"));
    list.open();
    ASSERT_TRUE(list.canFetchMore());
    try {
        list.fetchAll();
        ADD_FAILURE() << "an integer overflow read as the end of the list";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::OutOfRange) << e.engineText().toStdString();
    }
    EXPECT_EQ(list.rowCount(), 11999);
    EXPECT_EQ(list.valueAt(11998, 0).toInt(), 11999);
    EXPECT_TRUE(list.canFetchMore());
    db().execute(QStringLiteral("UPDATE dt_lines SET goin_goodsnum = 1 WHERE id = 12000"));
    list.fetchAll();
    ASSERT_EQ(list.rowCount(), total);
    for (int r = 0; r < total; r += 997)
        EXPECT_EQ(list.valueAt(r, 0).toInt(), r + 1);
    EXPECT_EQ(list.valueAt(total - 1, 0).toInt(), total);

    // Text of every kind in stored and computed columns, NULLs among it, read
    // to the end after the first page, and read whole by the driver (inside
    // a transaction a list is read whole at once).
    db().execute(QStringLiteral(
        "UPDATE dt_lines SET goin_ourserial = CASE id % 6 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN '成品 ' || id "
        "WHEN 3 THEN 'Größe ' || id WHEN 4 THEN CAST(x'80ff' AS text) ELSE '😀' END, "
        "goin_riqi = CASE WHEN id % 5 = 0 THEN NULL ELSE date('2024-01-01', '+' || (id % 300) || ' days') END"));
    const QString sql = QStringLiteral("SELECT l.*, goin_ourserial || '/' || goin_no AS label, id * 0.5 AS half "
                                       "FROM dt_lines l ORDER BY goin_ourserial DESC, goin_riqi");
    QueryDataset far;
    far.setSql(sql);
    far.open();
    far.fetchAll();
    QueryDataset whole;
    whole.setSql(sql);
    {
        Transaction tx;
        whole.open();
        tx.commit();
    }
    ASSERT_EQ(far.rowCount(), total);
    ASSERT_EQ(whole.rowCount(), total);
    ASSERT_EQ(far.fieldCount(), whole.fieldCount());
    for (int r = 0; r < total; ++r) {
        for (int f = 0; f < far.fieldCount(); ++f) {
            const QVariant a = far.valueAt(r, f), b = whole.valueAt(r, f);
            if (a.metaType() != b.metaType() || a != b) {
                ADD_FAILURE() << "row " << r << " field " << f << ": " << a.toString().toStdString() << " / "
                              << b.toString().toStdString();
                return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SQLite, SqliteRowsTest, ::testing::Values(::lctest::Backend::SQLite));

} // namespace
