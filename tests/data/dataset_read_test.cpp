// Reading through datasets: cursor, locate, bookmarks, filters, large results,
// refresh after writes elsewhere.
#include "fixtures.h"

#include "data/errors.h"

#include <QSet>
#include <QSignalSpy>
#include <algorithm>

using namespace lc;
using datatest::DataTest;

namespace {

class DatasetReadTest : public DataTest {
protected:
    void fillLines(int count)
    {
        Transaction tx;
        for (int i = 0; i < count; ++i)
            db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum) VALUES (?, ?, ?)"),
                         {QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("G%1").arg(i % 7), i});
        tx.commit();
    }
    static QString text(Dataset& d, const char* f) { return d.fieldByName(QString::fromLatin1(f))->asString(); }
};

TEST_P(DatasetReadTest, CursorWalksLikeTheLoopsExpect)
{
    for (const char* s : {"A", "B", "C"})
        addGoods(QString::fromLatin1(s), QString::fromLatin1(s), 0);
    TableDataset t(QStringLiteral("dt_goods"));
    t.open();
    QStringList seen;
    while (!t.eof()) {
        seen << text(t, "ourserial");
        t.next();
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(t.recNo(), 3);
    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(t.moveBy(5), 2);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.moveBy(-1), -1);
    EXPECT_EQ(text(t, "ourserial"), QStringLiteral("B"));
    t.last();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(text(t, "ourserial"), QStringLiteral("C"));

    QueryDataset empty;
    empty.setSql(QStringLiteral("SELECT * FROM dt_goods WHERE ourserial = ?"), {QStringLiteral("kongjilu")});
    empty.open();
    EXPECT_TRUE(empty.isEmpty() && empty.eof() && empty.bof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_TRUE(empty.fieldByName(QStringLiteral("GoodsName"))->isNull());
    EXPECT_EQ(empty.fieldByName(QStringLiteral("GoodsNum"))->asFloat(), 0);
}

TEST_P(DatasetReadTest, ValuesOfEveryKindReadBackAsStored)
{
    const bool pg = GetParam() == lctest::Backend::PostgreSQL;
    const QString memo(5000, QChar(0x4e2d));
    db().execute(QStringLiteral("INSERT INTO dt_goods (ourserial, GoodsName, GoodsNum, catavalue, riqi, memo) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {QStringLiteral("é-1"), QStringLiteral("螺丝"), 2.5, 42, QDate(2024, 3, 15), memo});
    db().execute(QStringLiteral("INSERT INTO dt_goods (ourserial) VALUES ('空')"));
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT ourserial, GoodsName, GoodsNum, catavalue, riqi, memo")
             + (pg ? QStringLiteral(", CAST('2024-03-15 10:20:30' AS TIMESTAMP) AS t")
                   : QString())
             + QStringLiteral(" FROM dt_goods ORDER BY id"));
    q.open();
    ASSERT_EQ(q.rowCount(), 2);
    EXPECT_EQ(text(q, "ourserial"), QStringLiteral("é-1"));
    EXPECT_EQ(text(q, "GoodsName"), QStringLiteral("螺丝"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("GoodsNum"))->asFloat(), 2.5);
    EXPECT_EQ(q.fieldByName(QStringLiteral("catavalue"))->asInteger(), 42);
    EXPECT_EQ(q.fieldByName(QStringLiteral("riqi"))->asDate(), QDate(2024, 3, 15));
    EXPECT_EQ(text(q, "memo"), memo);
    if (pg) {
        EXPECT_EQ(q.fieldByName(QStringLiteral("t"))->value().toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    }
    q.next();
    for (const char* f : {"GoodsName", "GoodsNum", "catavalue", "riqi", "memo"})
        EXPECT_TRUE(q.fieldByName(QString::fromLatin1(f))->isNull()) << f;
}

TEST_P(DatasetReadTest, LocateAndBookmarks)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("Bolt"), 5, 1);
    addGoods(QStringLiteral("A2"), QStringLiteral("bolt"), 6, 2);
    addGoods(QStringLiteral("A3"), QStringLiteral("螺丝刀"), 7, 2);
    addGoods(QStringLiteral("A4"), QStringLiteral("Nut"), 7.5, 3);
    TableDataset t(QStringLiteral("dt_goods"));
    t.open();
    const struct {
        QStringList fields;
        QVariantList values;
        LocateOptions options;
        const char* expected;   // ourserial, nullptr = not found (cursor stays)
    } cases[] = {
        {{QStringLiteral("GoodsName")}, {QStringLiteral("bolt")}, 0, "A2"},
        {{QStringLiteral("goodsname")}, {QStringLiteral("BOLT")}, LocateCaseInsensitive, "A1"},
        {{QStringLiteral("GoodsName")}, {QStringLiteral("螺丝")}, LocatePartialKey, "A3"},
        {{QStringLiteral("GoodsName")}, {QStringLiteral("螺丝")}, 0, nullptr},
        {{QStringLiteral("GoodsNum")}, {7.5}, 0, "A4"},
        {{QStringLiteral("GoodsNum")}, {QStringLiteral("7")}, 0, "A3"},
        {{QStringLiteral("catavalue"), QStringLiteral("GoodsName")}, {2, QStringLiteral("BOLT")}, LocateCaseInsensitive, "A2"},
        {{QStringLiteral("catavalue"), QStringLiteral("GoodsName")}, {3, QStringLiteral("bolt")}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.last().toString().toStdString());
        t.first();
        t.next();
        const bool found = t.locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expected != nullptr);
        EXPECT_EQ(text(t, "ourserial"), QString::fromLatin1(c.expected ? c.expected : "A2"));
    }
    EXPECT_THROW(t.locate(QStringLiteral("nosuch"), 1), DataError);

    // Bookmarks survive moves and refresh, and die with their row.
    ASSERT_TRUE(t.locate(QStringLiteral("ourserial"), QStringLiteral("A3")));
    const Bookmark b3 = t.bookmark();
    t.last();
    const Bookmark b4 = t.bookmark();
    t.gotoBookmark(b3);
    EXPECT_EQ(text(t, "ourserial"), QStringLiteral("A3"));
    db().execute(QStringLiteral("INSERT INTO dt_goods (ourserial) VALUES ('A0')"));
    t.refresh();
    EXPECT_EQ(text(t, "ourserial"), QStringLiteral("A3"));
    EXPECT_TRUE(t.bookmarkValid(b4));
    t.gotoBookmark(b4);
    EXPECT_EQ(text(t, "ourserial"), QStringLiteral("A4"));
    t.gotoBookmark(b3);
    t.remove();
    EXPECT_FALSE(t.bookmarkValid(b3));
    EXPECT_THROW(t.gotoBookmark(b3), DataError);
    t.close();
    t.open();
    EXPECT_FALSE(t.bookmarkValid(b4));
}

TEST_P(DatasetReadTest, FiltersAreSwitchedOnAndOff)
{
    TableDataset serial(QStringLiteral("dt_serial"));
    serial.setFilter({{QStringLiteral("seri_cata"), QStringLiteral("RK")}});
    serial.setFiltered(true);
    serial.open();
    EXPECT_EQ(serial.recordCount(), 1);
    EXPECT_EQ(text(serial, "seri_cata"), QStringLiteral("RK"));
    serial.setFiltered(false);
    EXPECT_EQ(serial.recordCount(), 3);
    serial.setFilter({{QStringLiteral("seri_cata"), QStringLiteral("rk")}});
    serial.setFiltered(true);
    EXPECT_TRUE(serial.isEmpty());   // text compares exactly

    addGoods(QStringLiteral("A"), QStringLiteral("x"), 1, 1);
    addGoods(QStringLiteral("B"), QStringLiteral("y"), 2, 2);
    addGoods(QStringLiteral("C"), QStringLiteral("z"), 3, 2);
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT * FROM dt_goods ORDER BY ourserial DESC"));
    q.setFilter({{QStringLiteral("CataValue"), 2}});
    q.setFiltered(true);
    q.open();
    QStringList seen;
    for (q.first(); !q.eof(); q.next())
        seen << text(q, "ourserial");
    EXPECT_EQ(seen, (QStringList{QStringLiteral("C"), QStringLiteral("B")}));
    q.setFilter({{QStringLiteral("CataValue"), 2}, {QStringLiteral("GoodsNum"), 2}});
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(text(q, "ourserial"), QStringLiteral("B"));
}

TEST_P(DatasetReadTest, LargeResultsAreReadAsNeeded)
{
    const int total = 3000;
    fillLines(total);
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY id"));
    q.open();
    EXPECT_LT(q.rowCount(), 300);
    EXPECT_TRUE(q.canFetchMore());
    for (int i = 0; i < 500; ++i)
        q.next();
    EXPECT_EQ(text(q, "goin_no"), QStringLiteral("L000500"));
    // Reading on that runs on reads more at a time the further it goes,
    // but not the whole list.
    EXPECT_LT(q.rowCount(), total / 2);

    // Rows not read yet do not hold up writes on the same connection, even
    // after another user committed meanwhile.
    auto other = lctest::openSecond(db());
    other->execute(QStringLiteral("UPDATE dt_lines SET goin_goodsnum = -1 WHERE goin_no = 'L000001'"));
    {
        Transaction tx;
        db().execute(QStringLiteral("UPDATE dt_lines SET goin_goodsnum = -2 WHERE goin_no = 'L000002'"));
        q.edit();
        q.fieldByName(QStringLiteral("goin_goodsnum"))->setValue(-3);
        q.post();
        tx.commit();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(goin_goodsnum) FROM dt_lines WHERE goin_goodsnum < 0")).toInt(), -6);
    // A result opened now sees those writes, though the first one still has rows to read.
    ASSERT_TRUE(q.canFetchMore());
    QueryDataset fresh;
    fresh.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY goin_goodsnum, id"));
    fresh.open();
    EXPECT_EQ(text(fresh, "goin_no"), QStringLiteral("L000500"));
    fresh.next();
    EXPECT_EQ(text(fresh, "goin_no"), QStringLiteral("L000002"));

    EXPECT_EQ(q.recordCount(), total);
    EXPECT_FALSE(q.canFetchMore());
    q.last();
    EXPECT_EQ(text(q, "goin_no"), QStringLiteral("L%1").arg(total - 1, 6, 10, QLatin1Char('0')));

    // A whole table comes in pages; a row inserted midway is not read twice.
    TableDataset whole(QStringLiteral("dt_lines"));
    whole.open();
    EXPECT_LT(whole.rowCount(), 300);
    whole.setRecNo(10);
    whole.insert();
    whole.fieldByName(QStringLiteral("goin_no"))->setValue(QStringLiteral("MID"));
    whole.post();
    EXPECT_EQ(whole.recordCount(), total + 1);
    int mids = 0;
    const int noField = whole.fieldByName(QStringLiteral("goin_no"))->index();
    for (int r = 0; r < whole.rowCount(); ++r)
        mids += whole.textAt(r, noField) == QStringLiteral("MID");
    EXPECT_EQ(mids, 1);
    EXPECT_EQ(whole.textAt(9, noField), QStringLiteral("MID"));

    // Inside a transaction a dataset sees the transaction's own rows.
    Transaction tx;
    db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no) VALUES ('NEW')"));
    QueryDataset inside;
    inside.setSql(QStringLiteral("SELECT * FROM dt_lines WHERE goin_no = ?"), {QStringLiteral("NEW")});
    inside.open();
    EXPECT_EQ(inside.recordCount(), 1);
}

// The engine fails on a row far down a list (a number out of range in a
// column worked out for it): the list is not taken as ended there. The
// failure is told, the rows read stay, and once the row is mended reading
// goes on to the last row, each row once; a failure in the first page fails
// the opening. Lists read a page at a time and lists read whole alike.
TEST_P(DatasetReadTest, AnEngineFailureAmongTheRowsIsToldNotTakenForTheEnd)
{
    const bool sqlite = GetParam() == lctest::Backend::SQLite;
    db().execute(QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 20000) "
                                "INSERT INTO dt_times (t_name, t_n) SELECT 'ok', n FROM g"));
    // Out of range for the engine's integers where the row is named 'bad'.
    const QString failing = sqlite ? QStringLiteral("abs(CASE WHEN t_name = 'bad' THEN -9223372036854775807 - 1 ELSE t_n END)")
                                   : QStringLiteral("abs(CASE WHEN t_name = 'bad' THEN -2147483647 - 1 ELSE t_n END)");
    const struct {
        const char* name;
        QString sql;
        int badRow;
        bool inOrder;   // of the ids
    } cases[] = {
        {"in order, far down", QStringLiteral("SELECT t_n, %1 AS f FROM dt_times ORDER BY id").arg(failing), 12000, true},
        {"without an order, in the first page", QStringLiteral("SELECT t_n, %1 AS f FROM dt_times").arg(failing), 30, true},
        {"read whole", QStringLiteral("SELECT t_n, %1 AS f FROM dt_times, (SELECT 1 AS one) s").arg(failing), 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("UPDATE dt_times SET t_name = 'bad' WHERE t_n = ?"), {c.badRow});
        QueryDataset list;
        list.setSql(c.sql);
        if (c.badRow < 40) {
            EXPECT_THROW(list.open(), DatabaseError);
            EXPECT_FALSE(list.isActive());
        } else {
            list.open();
            EXPECT_THROW(list.fetchAll(), DatabaseError);
            EXPECT_LT(list.rowCount(), c.badRow);
            EXPECT_TRUE(list.canFetchMore());
        }
        db().execute(QStringLiteral("UPDATE dt_times SET t_name = 'ok' WHERE t_n = ?"), {c.badRow});
        if (!list.isActive())
            list.open();
        list.fetchAll();
        ASSERT_EQ(list.rowCount(), 20000);
        // Each row once (in the order of the ids where the list has an order).
        std::vector<int> numbers;
        for (int r = 0; r < list.rowCount(); ++r)
            numbers.push_back(list.valueAt(r, 1).toInt());
        if (c.inOrder)
            EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
        std::sort(numbers.begin(), numbers.end());
        for (int r = 0; r < 20000; ++r) {
            if (numbers[size_t(r)] != r + 1) {
                ADD_FAILURE() << "row " << r + 1 << " missing or twice";
                break;
            }
        }
    }
}

// A move far down reads the rows to the place and a part after it; the
// part a view reads right after it is a part, not the rest of the list,
// while reading on that runs on still grows to the end in a few parts.
TEST_P(DatasetReadTest, AReadToAPlaceIsNoPartOfARun)
{
    fillLines(5000);
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT * FROM dt_lines ORDER BY goin_no DESC"));
    q.open();
    q.moveToRow(3000);
    EXPECT_EQ(text(q, "goin_no"), QStringLiteral("L001999"));
    EXPECT_GT(q.rowCount(), 3001);
    EXPECT_LT(q.rowCount(), 4500);
    q.fetchMore(256);
    EXPECT_LT(q.rowCount(), 4500);
    EXPECT_TRUE(q.canFetchMore());
    for (int i = 0; i < 3 && q.canFetchMore(); ++i)
        q.fetchMore(256);
    EXPECT_EQ(q.rowCount(), 5000);
    EXPECT_EQ(q.valueAt(4999, q.fieldByName(QStringLiteral("goin_no"))->index()).toString(), QStringLiteral("L000000"));
}

// Large reads keep the text of the keys as the engine's bytes and make the
// place of the last row only: reading on from a text key (ties broken by
// the ids, text beyond ASCII) after a read to a place, a part and the rest
// gives every row once, in the engine's order.
TEST_P(DatasetReadTest, ReadingOnFromATextKeyAfterLargeReads)
{
    db().execute(QStringLiteral(
        "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 20000) "
        "INSERT INTO dt_lines (goin_no, goin_ourserial) "
        "SELECT 'L' || n, CASE n % 3 WHEN 0 THEN '甲' WHEN 1 THEN 'é' ELSE 'z' END || (n / 7) FROM g"));
    std::vector<QString> expected;
    for (const auto& row : datatest::rowsByDriver(db(), QStringLiteral("SELECT goin_ourserial FROM dt_lines ORDER BY goin_ourserial DESC"), {}))
        expected.push_back(row[0].toString());
    QueryDataset q;
    q.setSql(QStringLiteral("SELECT goin_no, goin_ourserial FROM dt_lines ORDER BY goin_ourserial DESC"));
    q.open();
    q.moveToRow(9500);   // a read to a place, larger than a prepared part
    EXPECT_GT(q.rowCount(), 9500);
    q.fetchMore(256);    // a part from the place
    q.fetchAll();        // the rest
    ASSERT_EQ(q.rowCount(), 20000);
    QSet<QString> seen;
    const int no = q.fieldByName(QStringLiteral("goin_no"))->index();
    const int key = q.fieldByName(QStringLiteral("goin_ourserial"))->index();
    for (int r = 0; r < q.rowCount(); ++r) {
        seen.insert(q.valueAt(r, no).toString());
        if (q.valueAt(r, key).toString() != expected[size_t(r)]) {
            ADD_FAILURE() << "row " << r << " out of the engine's order";
            break;
        }
    }
    EXPECT_EQ(seen.size(), 20000);
}

TEST_P(DatasetReadTest, AutoRefreshFollowsWritesElsewhere)
{
    for (const char* s : {"A", "B", "C"})
        addGoods(QString::fromLatin1(s), QString::fromLatin1(s), 0);
    TableDataset shared(QStringLiteral("dt_goods"));
    shared.setAutoRefresh(true);
    shared.open();
    shared.locate(QStringLiteral("ourserial"), QStringLiteral("B"));
    QSignalSpy resets(&shared, &Dataset::dataReset);

    // A burst of writes gives one refresh, and the current row stays.
    db().execute(QStringLiteral("UPDATE dt_goods SET GoodsName = '新' WHERE ourserial = 'B'"));
    db().execute(QStringLiteral("INSERT INTO dt_goods (ourserial) VALUES ('0')"));
    TableDataset writer(QStringLiteral("dt_goods"));
    writer.open();
    writer.edit();
    writer.fieldByName(QStringLiteral("GoodsNum"))->setValue(9);
    writer.post();
    processEvents();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(text(shared, "ourserial"), QStringLiteral("B"));
    EXPECT_EQ(text(shared, "GoodsName"), QStringLiteral("新"));
    EXPECT_EQ(shared.rowCount(), 4);

    // While the dataset is being edited the refresh waits for the post.
    shared.edit();
    shared.fieldByName(QStringLiteral("GoodsName"))->setValue(QStringLiteral("改"));
    db().execute(QStringLiteral("DELETE FROM dt_goods WHERE ourserial = 'C'"));
    processEvents();
    EXPECT_EQ(shared.state(), DatasetState::Edit);
    shared.post();
    processEvents();
    EXPECT_EQ(shared.rowCount(), 3);
    EXPECT_EQ(text(shared, "GoodsName"), QStringLiteral("改"));

    // Without the switch nothing is re-read.
    TableDataset plain(QStringLiteral("dt_goods"));
    plain.open();
    db().execute(QStringLiteral("DELETE FROM dt_goods"));
    processEvents();
    EXPECT_EQ(plain.rowCount(), 3);
    EXPECT_TRUE(shared.isEmpty());
}

TEST_P(DatasetReadTest, AutoRefreshNobodyShowsWaitsUntilRead)
{
    for (const char* s : {"A", "B", "C"})
        addGoods(QString::fromLatin1(s), QString::fromLatin1(s), 0);
    TableDataset shared(QStringLiteral("dt_goods"));
    shared.setAutoRefresh(true);
    shared.setRefreshWhenRead(true);
    shared.open();
    shared.locate(QStringLiteral("ourserial"), QStringLiteral("B"));
    db().execute(QStringLiteral("UPDATE dt_goods SET GoodsName = '新' WHERE ourserial = 'B'"));
    db().execute(QStringLiteral("INSERT INTO dt_goods (ourserial) VALUES ('0')"));
    db().execute(QStringLiteral("DELETE FROM dt_goods WHERE ourserial = 'C'"));
    processEvents();
    // Read now: the writes show, and the current row stays.
    EXPECT_EQ(text(shared, "GoodsName"), QStringLiteral("新"));
    EXPECT_EQ(text(shared, "ourserial"), QStringLiteral("B"));
    EXPECT_EQ(shared.rowCount(), 3);

    // Editing after a write starts from the stored row.
    db().execute(QStringLiteral("UPDATE dt_goods SET GoodsNum = 7 WHERE ourserial = 'B'"));
    shared.edit();
    EXPECT_EQ(shared.fieldByName(QStringLiteral("GoodsNum"))->asFloat(), 7.0);
    shared.cancel();

    // Once something listens, the event loop brings the next write.
    QSignalSpy resets(&shared, &Dataset::dataReset);
    db().execute(QStringLiteral("INSERT INTO dt_goods (ourserial) VALUES ('D')"));
    processEvents();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(shared.rowCount(), 4);
}

TEST_P(DatasetReadTest, ControlsCanBeSilencedDuringLoops)
{
    for (const char* s : {"A", "B"})
        addGoods(QString::fromLatin1(s), QString::fromLatin1(s), 0);
    TableDataset t(QStringLiteral("dt_goods"));
    t.open();
    QSignalSpy scrolls(&t, &Dataset::scrolled);
    QSignalSpy resets(&t, &Dataset::dataReset);
    QSignalSpy flushes(&t, &Dataset::updateRecord);
    QSignalSpy states(&t, &Dataset::stateChanged);
    t.disableControls();
    t.disableControls();
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.fieldByName(QStringLiteral("GoodsNum"))->setValue(3);
        t.post();
    }
    t.edit();
    t.enableControls();
    EXPECT_TRUE(t.controlsDisabled());
    EXPECT_EQ(resets.count(), 0);
    t.enableControls();
    EXPECT_EQ(scrolls.count(), 0);
    EXPECT_EQ(flushes.count(), 0);   // widgets showing an older row must not write it
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.at(0).at(0).value<DatasetState>(), DatasetState::Edit);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(GoodsNum) FROM dt_goods")).toInt(), 6);
}

LC_BOTH_BACKENDS(DatasetReadTest);

} // namespace
