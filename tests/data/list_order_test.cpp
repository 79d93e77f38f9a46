// A list shows each row of its statement once and in the statement's order:
// when its sort keys tie or are NULL, when its first page and the rest come
// from several statements, and when another user adds, removes or changes
// rows while it is read (a row another user touched shows at most once, and
// no untouched row is lost).
#include "fixtures.h"

#include "data/sql_text.h"

#include <QSet>
#include <QSqlQuery>
#include <random>

using namespace lc;
using datatest::DataTest;

namespace {

TEST(SqlTextTest, TotalOrderAddsTheIdOfEachTableThatNeedsIt)
{
    // Tables t, a, b; a.s and b.u are unique, the other columns plain.
    auto kind = [](const QString& table, const QString& column) {
        using sqltext::ColumnUse;
        if (table != QLatin1String("t") && table != QLatin1String("a") && table != QLatin1String("b"))
            return ColumnUse::Unknown;
        if (column == QLatin1String("id") || (table == QLatin1String("a") && column == QLatin1String("s"))
            || (table == QLatin1String("b") && column == QLatin1String("u")))
            return ColumnUse::Unique;
        return ColumnUse::Plain;
    };
    const struct {
        const char* sql;
        const char* total;   // "" when the order cannot be made total
    } cases[] = {
        {"select * from t order by k", "select * from t order by k\n, t.id"},
        {"select * from t order by k desc, id;", "select * from t order by k desc, id"},
        {"SELECT * FROM t ORDER BY k -- newest", "SELECT * FROM t ORDER BY k\n, t.id"},
        {"select * from t order by k DESC nulls last", "select * from t order by k DESC nulls last\n, t.id desc"},
        {"select * from a order by s desc", "select * from a order by s desc"},
        {"select * from a join b on a.x = b.y where a.k = ? order by a.k desc",
         "select * from a join b on a.x = b.y where a.k = ? order by a.k desc\n, a.id desc, b.id desc"},
        {"select * from a join b on a.x = b.u order by a.k desc", "select * from a join b on a.x = b.u order by a.k desc\n, a.id desc"},
        {"select * from a join b on b.u = a.x and b.y >= a.y order by a.k",
         "select * from a join b on b.u = a.x and b.y >= a.y order by a.k\n, a.id"},
        {"select * from a join b on b.u = a.x or b.y = a.y order by a.k", "select * from a join b on b.u = a.x or b.y = a.y order by a.k\n, a.id, b.id"},
        {"select * from t join a on t.x = cast(a.id as varchar(30)) left join b on b.u = a.k order by t.k",
         "select * from t join a on t.x = cast(a.id as varchar(30)) left join b on b.u = a.k order by t.k\n, t.id"},
        {"select x.*, y.n from a x left join b as y on y.s = x.s order by x.k, x.id asc",
         "select x.*, y.n from a x left join b as y on y.s = x.s order by x.k, x.id asc\n, y.id"},
        {"select * from a cross join b where a.i = b.i order by case when b.d is null then 1 else 0 end, b.d",
         "select * from a cross join b where a.i = b.i order by case when b.d is null then 1 else 0 end, b.d\n, a.id, b.id"},
        {"select * from a where a.i in (select i from b order by i limit 3) order by a.k",
         "select * from a where a.i in (select i from b order by i limit 3) order by a.k\n, a.id"},
        {"select * from t where n = 'order by' order by k", "select * from t where n = 'order by' order by k\n, t.id"},
        {"select k, (select count(*) from a where a.i = t.i) as n from t order by k",
         "select k, (select count(*) from a where a.i = t.i) as n from t order by k\n, t.id"},
        {"select max(k, j) as m from t order by m", "select max(k, j) as m from t order by m\n, t.id"},
        // Without an order: the order the rows were made in.
        {"select * from t", "select * from t\nORDER BY t.id"},
        {"select * from t where i in (select i from a order by i)",
         "select * from t where i in (select i from a order by i)\nORDER BY t.id"},
        {"select * from a join b on b.y = a.x", "select * from a join b on b.y = a.x\nORDER BY a.id, b.id"},
        // No row of the table joined comes from its unique column alone.
        {"select * from t join a on t.x >= a.s order by t.k", "select * from t join a on t.x >= a.s order by t.k\n, t.id, a.id"},
        {"select * from t join a on a.s <= t.x order by t.k", "select * from t join a on a.s <= t.x order by t.k\n, t.id, a.id"},
        {"select * from t join a on a.s != t.x order by t.k", "select * from t join a on a.s != t.x order by t.k\n, t.id, a.id"},
        {"select * from t join a on t.x = cast(a.id as varchar(3)) order by t.k",
         "select * from t join a on t.x = cast(a.id as varchar(3)) order by t.k\n, t.id, a.id"},
        {"select * from t right join a on a.s = t.x order by t.k", "select * from t right join a on a.s = t.x order by t.k\n, t.id, a.id"},
        // A key that names an output column is that column's expression.
        {"select t.x as s, a.n from t join a on a.n = t.y order by s", "select t.x as s, a.n from t join a on a.n = t.y order by s\n, t.id, a.id"},
        {"select t.x as s from t join a on a.s = t.x order by s", "select t.x as s from t join a on a.s = t.x order by s\n, t.id"},
        // Read whole.
        {"select * from t order by k limit 5", ""},
        {"select distinct k from t order by k", ""},
        {"select k, count(*) from t group by k order by k", ""},
        {"select count(*), max(k) from t", ""},
        {"select k from t union select k from a order by k", ""},
        {"select * from (select * from t) s order by k", ""},
        {"select * from t join unknown u on u.k = t.k order by t.k", ""},
        {"select * from t order by 1", ""},
        {"select * from t order by coalesce(k, ?)", ""},
        {"update t set k = 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(sqltext::totalOrder(QString::fromUtf8(c.sql), kind), QString::fromUtf8(c.total));
    }
}

class ListOrderTest : public DataTest {
protected:
    // `count` lines, twelve to a document number (D0000, D0001, ...), a
    // date shared by `perDay` lines in turn, goods G0 and G1 in turn; the
    // table's earlier lines are removed first.
    void fillLines(int count, int perDay)
    {
        if (!goodsAdded) {
            addGoods(QStringLiteral("G0"), QStringLiteral("甲"), 0);
            addGoods(QStringLiteral("G1"), QStringLiteral("乙"), 0);
            goodsAdded = true;
        }
        Transaction tx;
        db().execute(QStringLiteral("DELETE FROM dt_lines"));
        for (int from = 0; from < count; from += 500) {
            QStringList rows;
            QVariantList values;
            for (int i = from; i < std::min(count, from + 500); ++i) {
                rows << QStringLiteral("(?, ?, ?, ?)");
                values << QStringLiteral("D%1").arg(i / 12, 4, 10, QLatin1Char('0')) << QStringLiteral("G%1").arg(i % 2)
                       << i << QDate(2026, 1, 1).addDays(i / perDay);
            }
            db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) VALUES ")
                             + rows.join(QStringLiteral(", ")),
                         values);
        }
        tx.commit();
    }
    bool goodsAdded = false;

    // The lists: a table's rows sorted by document number (ties of twelve),
    // and a join without a key of its own sorted by a date many lines share.
    struct List {
        const char* name;
        QString sql;
        QString key;   // the column that names a line
        QString sort;  // the column the list is sorted on, descending
    };
    static std::vector<List> lists()
    {
        return {
            {"table", QStringLiteral("SELECT * FROM dt_lines ORDER BY goin_no DESC"), QStringLiteral("id"),
             QStringLiteral("goin_no")},
            {"join",
             QStringLiteral("SELECT dt_lines.goin_goodsnum AS line, dt_lines.goin_riqi AS riqi, dt_goods.GoodsName AS name "
                            "FROM dt_lines JOIN dt_goods ON dt_goods.ourserial = dt_lines.goin_ourserial "
                            "ORDER BY dt_lines.goin_riqi DESC"),
             QStringLiteral("line"), QStringLiteral("riqi")},
        };
    }

    // The values of a column as text (dates as yyyy-MM-dd).
    static QStringList column(Dataset& d, const QString& name)
    {
        QStringList out;
        const int f = d.fieldByName(name)->index();
        for (int r = 0; r < d.rowCount(); ++r) {
            const QVariant v = d.valueAt(r, f);
            out << (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
        }
        return out;
    }

    // Each line shown once; the sort column never rises.
    static void expectOnceInOrder(Dataset& d, const List& l, const QSet<QString>& mustShow)
    {
        const QStringList keys = column(d, l.key);
        QSet<QString> seen;
        for (const QString& k : keys) {
            EXPECT_FALSE(seen.contains(k)) << "line " << k.toStdString() << " shown twice";
            seen.insert(k);
        }
        for (const QString& k : mustShow)
            EXPECT_TRUE(seen.contains(k)) << "line " << k.toStdString() << " never shown";
        const QStringList sorts = column(d, l.sort);
        for (int i = 1; i < sorts.size(); ++i) {
            if (sorts[i] > sorts[i - 1]) {
                ADD_FAILURE() << "row " << i << " out of order: " << sorts[i - 1].toStdString() << " then "
                              << sorts[i].toStdString();
                break;
            }
        }
    }

    QSet<QString> allKeys(const List& l)
    {
        QueryDataset whole;
        whole.setSql(l.sql);
        whole.open();
        whole.fetchAll();
        const QStringList keys = column(whole, l.key);
        return QSet<QString>(keys.cbegin(), keys.cend());
    }
};

TEST_P(ListOrderTest, TiedSortKeysShowEachRowOnce)
{
    fillLines(1200, 100);
    for (const List& l : lists()) {
        for (const int page : {1, 300}) {
            SCOPED_TRACE(std::string(l.name) + ", pages of " + std::to_string(page));
            const QSet<QString> all = allKeys(l);
            ASSERT_EQ(all.size(), 1200);
            QueryDataset list;
            list.setSql(l.sql);
            list.open();
            // Read on page by page, as a grid scrolled by hand does.
            while (list.canFetchMore())
                list.fetchMore(page);
            EXPECT_EQ(list.rowCount(), 1200);
            expectOnceInOrder(list, l, all);
        }
    }
}

TEST_P(ListOrderTest, RowsAnotherUserAddsOrRemovesBeforeThePlaceReadShowNoRowTwice)
{
    auto other = lctest::openSecond(db());
    for (const List& l : lists()) {
        for (const bool afterFirstPage : {true, false}) {
            SCOPED_TRACE(std::string(l.name) + (afterFirstPage ? ", after the first page" : ", midway"));
            fillLines(600, 10);
            QueryDataset list;
            list.setSql(l.sql);
            list.open();
            if (!afterFirstPage)
                list.fetchMore();
            const int held = list.rowCount();
            ASSERT_TRUE(list.canFetchMore());
            const QStringList shown = column(list, l.key);
            QSet<QString> stayed = allKeys(l);
            for (const QString& k : shown)
                stayed.remove(k);
            // Another user adds two lines that sort first and removes one shown.
            other->execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) "
                                          "VALUES ('D9999', 'G0', 100000, '2027-12-31'), ('D9999', 'G1', 100001, '2027-12-31')"));
            const QString removed = shown.at(5);
            other->execute(l.key == QLatin1String("id") ? QStringLiteral("DELETE FROM dt_lines WHERE id = ?")
                                                        : QStringLiteral("DELETE FROM dt_lines WHERE goin_goodsnum = ?"),
                           {removed.toLongLong()});
            list.fetchAll();
            EXPECT_EQ(column(list, l.key).mid(0, held), shown) << "rows read before must stay as they were";
            expectOnceInOrder(list, l, stayed);
            // The removed line stays as it was read; the added ones sort
            // before the rows read and are not put after them.
            EXPECT_EQ(list.rowCount(), 600);
        }
    }
}

// Sort keys with few values, NULLs among them, fractions no binary number
// holds exactly, directions that differ, NULLS FIRST / LAST written, an
// expression, and a join whose rows a line without goods gives with no
// goods id: read a page at a time, each list comes in its statement's order
// with each of its rows once.
TEST_P(ListOrderTest, KeysWithTiesAndNullsReadOnInTheirOrder)
{
    auto text = [](const QVariant& v) {
        return v.isNull() ? QStringLiteral("<null>")
                          : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                            : v.toString();
    };
    const QString select = QStringLiteral(
        "SELECT l.id AS line, g.id AS goods, %1 AS k1, %2 AS k2, %3 AS k3 "
        "FROM dt_lines l LEFT JOIN dt_goods g ON g.GoodsName = l.goin_ourserial ORDER BY %4");
    const struct {
        const char* keys[3];
        const char* order;
    } orders[] = {
        {{"l.goin_no", "0", "0"}, "l.goin_no"},
        {{"l.goin_no", "0", "0"}, "l.goin_no DESC"},
        {{"l.goin_goodsnum", "l.goin_no", "0"}, "l.goin_goodsnum DESC, l.goin_no"},
        {{"l.goin_riqi", "l.goin_goodsnum", "0"}, "l.goin_riqi NULLS FIRST, l.goin_goodsnum DESC NULLS LAST"},
        {{"CASE WHEN l.goin_riqi IS NULL THEN 1 ELSE 0 END", "l.goin_riqi", "g.GoodsName"},
         "CASE WHEN l.goin_riqi IS NULL THEN 1 ELSE 0 END, l.goin_riqi DESC, g.GoodsName"},
        {{"g.GoodsName", "l.goin_goodsnum", "0"}, "g.GoodsName DESC, l.goin_goodsnum"},
        {{"g.GoodsNum", "l.goin_no", "l.goin_riqi"}, "g.GoodsNum, l.goin_no DESC, l.goin_riqi"},
    };
    // Goods named G0 twice: their lines come twice; lines of G3 or none join none.
    addGoods(QStringLiteral("S1"), QStringLiteral("G0"), 1);
    addGoods(QStringLiteral("S2"), QStringLiteral("G0"), 2);
    addGoods(QStringLiteral("S3"), QStringLiteral("G1"), 1);
    addGoods(QStringLiteral("S4"), QStringLiteral("G2"), 3);
    for (const unsigned seed : {7u, 11u, 23u}) {
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        {
            Transaction tx;
            db().execute(QStringLiteral("DELETE FROM dt_lines"));
            for (int i = 0; i < 330; ++i) {
                const QVariant no = pick(6) == 0 ? QVariant() : QVariant(QStringLiteral("D%1").arg(pick(8)));
                const QVariant goods = pick(5) == 0 ? QVariant() : QVariant(QStringLiteral("G%1").arg(pick(4)));
                const QVariant num = pick(5) == 0 ? QVariant() : QVariant(0.1 * pick(7));
                const QVariant day = pick(4) == 0 ? QVariant() : QVariant(QDate(2026, 1, 1 + pick(3)));
                db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) "
                                            "VALUES (?, ?, ?, ?)"),
                             {no, goods, num, day});
            }
            tx.commit();
        }
        for (const auto& o : orders) {
            const QString sql = select.arg(QString::fromLatin1(o.keys[0]), QString::fromLatin1(o.keys[1]),
                                           QString::fromLatin1(o.keys[2]), QString::fromLatin1(o.order));
            // The statement's own order, as plain SQL reads it whole.
            QStringList keys;
            QStringList rows;
            QSqlQuery plain = db().exec(sql);
            while (plain.next()) {
                keys << text(plain.value(2)) + QLatin1Char('|') + text(plain.value(3)) + QLatin1Char('|') + text(plain.value(4));
                rows << text(plain.value(0)) + QLatin1Char('/') + text(plain.value(1));
            }
            ASSERT_GT(rows.size(), 330);
            for (const int page : {1, 100}) {
                SCOPED_TRACE(QStringLiteral("seed %1, %2, pages of %3").arg(seed).arg(QString::fromLatin1(o.order)).arg(page).toStdString());
                QueryDataset list;
                list.setSql(sql);
                list.open();
                while (list.canFetchMore())
                    list.fetchMore(page);
                QStringList gotKeys, gotRows;
                for (int r = 0; r < list.rowCount(); ++r) {
                    gotKeys << text(list.valueAt(r, 2)) + QLatin1Char('|') + text(list.valueAt(r, 3)) + QLatin1Char('|')
                            + text(list.valueAt(r, 4));
                    gotRows << text(list.valueAt(r, 0)) + QLatin1Char('/') + text(list.valueAt(r, 1));
                }
                EXPECT_EQ(gotKeys, keys);
                QStringList sortedGot = gotRows, sortedRows = rows;
                sortedGot.sort();
                sortedRows.sort();
                EXPECT_EQ(sortedGot, sortedRows);
            }
        }
    }
}

// Another desk changes rows while a list is read: the last row of the first
// page moved 1, 5 and 100 places further on, a row already shown moved past
// the place, a value of the last row read edited, the goods joined to many
// rows read changed (as any stock movement does). Each row shows once at
// most, and every row nobody touched shows, in order.
TEST_P(ListOrderTest, RowsAnotherDeskChangesShowAtMostOnceAndNoOtherRowIsLost)
{
    auto other = lctest::openSecond(db());
    addGoods(QStringLiteral("G0"), QStringLiteral("甲"), 0);
    addGoods(QStringLiteral("G1"), QStringLiteral("乙"), 0);
    const List lists[] = {
        {"table", QStringLiteral("SELECT * FROM dt_lines ORDER BY goin_no DESC"), QStringLiteral("id"), QStringLiteral("goin_no")},
        {"join",
         QStringLiteral("SELECT dt_lines.id AS line, dt_lines.goin_no, dt_lines.goin_goodsnum, dt_goods.GoodsNum "
                        "FROM dt_lines JOIN dt_goods ON dt_goods.ourserial = dt_lines.goin_ourserial "
                        "ORDER BY dt_lines.goin_no DESC"),
         QStringLiteral("line"), QStringLiteral("goin_no")},
    };
    // Numbers D0599 down to D0000 in the list's order; the line at index i
    // of the list is D(599 - i).
    auto number = [](int i) { return QStringLiteral("D%1").arg(599 - i, 4, 10, QLatin1Char('0')); };
    struct Change {
        std::string name;
        bool joinOnly;
        std::function<void(const QStringList& shown)> apply;   // the numbers shown so far
    };
    std::vector<Change> changes;
    for (const int places : {1, 5, 100}) {
        changes.push_back({"the last row read moved " + std::to_string(places) + " places on", false,
                           [&, places](const QStringList& shown) {
                               const int last = int(shown.size()) - 1;
                               other->execute(QStringLiteral("UPDATE dt_lines SET goin_no = ? WHERE goin_no = ?"),
                                              {number(last + places + 1) + QLatin1Char('~'), shown.last()});
                           }});
    }
    changes.push_back({"a row shown moved past the place", false, [&](const QStringList& shown) {
                           other->execute(QStringLiteral("UPDATE dt_lines SET goin_no = 'D0100~' WHERE goin_no = ?"), {shown.at(5)});
                       }});
    changes.push_back({"a value of the last row read edited", true, [&](const QStringList& shown) {
                           other->execute(QStringLiteral("UPDATE dt_lines SET goin_goodsnum = -1 WHERE goin_no = ?"), {shown.last()});
                       }});
    changes.push_back({"the goods of the rows read changed", true, [&](const QStringList&) {
                           other->execute(QStringLiteral("UPDATE dt_goods SET GoodsNum = GoodsNum + 1"));
                       }});
    for (const List& l : lists) {
        for (const Change& c : changes) {
            if (c.joinOnly && l.key == QLatin1String("id"))
                continue;
            for (const bool midway : {false, true}) {
                SCOPED_TRACE(std::string(l.name) + ", " + c.name + (midway ? ", midway" : ", after the first page"));
                {
                    Transaction tx;
                    db().execute(QStringLiteral("DELETE FROM dt_lines"));
                    QStringList marks;
                    QVariantList values;
                    for (int i = 0; i < 600; ++i) {
                        marks << QStringLiteral("(?, ?, ?)");
                        values << number(i) << QStringLiteral("G%1").arg(i % 2) << i;
                    }
                    db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum) VALUES ")
                                     + marks.join(QStringLiteral(", ")),
                                 values);
                    tx.commit();
                }
                const QSet<QString> before = allKeys(l);
                QueryDataset list;
                list.setSql(l.sql);
                list.open();
                if (midway)
                    list.fetchMore(100);
                ASSERT_TRUE(list.canFetchMore());
                const QStringList shown = column(list, l.sort);
                c.apply(shown);
                // The rows nobody changed: all but the one changed (a change
                // of the goods touches no line).
                QSet<QString> untouched = before;
                const QSet<QString> after = allKeys(l);
                QueryDataset now;
                now.setSql(l.sql);
                now.open();
                now.fetchAll();
                const QStringList nowKeys = column(now, l.key), nowSorts = column(now, l.sort);
                const QStringList heldKeys = column(list, l.key);
                for (int r = 0; r < nowKeys.size(); ++r) {
                    // A line whose number or quantity changed is touched.
                    const int was = int(number(0).size()) == nowSorts[r].size() ? 599 - nowSorts[r].mid(1).toInt() : -1;
                    if (was < 0 || nowSorts[r] != number(was))
                        untouched.remove(nowKeys[r]);
                }
                if (c.name.rfind("a value", 0) == 0)
                    untouched.remove(heldKeys.last());
                list.fetchAll();
                EXPECT_EQ(column(list, l.key).mid(0, shown.size()), heldKeys) << "rows read before must stay as they were";
                expectOnceInOrder(list, l, untouched);
                EXPECT_EQ(after.size(), 600);
            }
        }
    }
}

// A statement without ids among its columns: of many rows alike, one the
// list has shown is removed by another desk, and none of those after the
// place is lost.
TEST_P(ListOrderTest, RowsAlikeLoseNoneWhenOneShownGoes)
{
    {
        Transaction tx;
        QStringList marks;
        QVariantList values;
        for (int i = 0; i < 200; ++i) {
            marks << QStringLiteral("(?, ?, ?)");
            values << QStringLiteral("D1") << QStringLiteral("G0") << 1;
        }
        db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum) VALUES ")
                         + marks.join(QStringLiteral(", ")),
                     values);
        tx.commit();
    }
    auto other = lctest::openSecond(db());
    QueryDataset list;
    list.setSql(QStringLiteral("SELECT goin_ourserial, goin_goodsnum FROM dt_lines ORDER BY goin_ourserial"));
    list.open();
    ASSERT_EQ(list.rowCount(), 40);
    other->execute(QStringLiteral("DELETE FROM dt_lines WHERE id = (SELECT MIN(id) FROM dt_lines)"));
    EXPECT_EQ(list.recordCount(), 200);
}

// Without an order a statement reads its rows in the order they were made,
// on both engines, also after another desk changed some of them (PostgreSQL
// keeps a changed row elsewhere in its table).
TEST_P(ListOrderTest, WithoutAnOrderRowsComeInTheOrderTheyWereMade)
{
    QStringList made;
    {
        Transaction tx;
        for (int i = 0; i < 150; ++i) {
            made << QStringLiteral("G%1").arg((i * 37) % 150, 3, 10, QLatin1Char('0'));
            addGoods(made.last(), QStringLiteral("货"), i);
        }
        tx.commit();
    }
    auto other = lctest::openSecond(db());
    for (const int i : {0, 3, 64, 100})
        other->execute(QStringLiteral("UPDATE dt_goods SET GoodsNum = GoodsNum + 1 WHERE ourserial = ?"), {made.at(i)});
    for (const int page : {1, 500}) {
        QueryDataset picker;
        picker.setSql(QStringLiteral("select * from dt_goods"));
        picker.open();
        while (picker.canFetchMore())
            picker.fetchMore(page);
        EXPECT_EQ(column(picker, QStringLiteral("ourserial")), made) << "pages of " << page;
    }
}

LC_BOTH_BACKENDS(ListOrderTest);

} // namespace
