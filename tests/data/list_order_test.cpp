// A list shows each row of its statement once and in the statement's order:
// when its sort keys tie, when its first page and the rest come from two
// statements, when it reads on after giving its statement back, and when
// another user adds or removes rows before the place it has read to.
#include "fixtures.h"

#include "data/sql_text.h"

#include <QSet>
#include <chrono>
#include <thread>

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

    // Leaves the list unused for longer than it keeps its statement, then
    // writes elsewhere, which makes it give the statement back.
    void letStatementGo()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(650));
        static int n = 0;
        addGoods(QStringLiteral("W%1").arg(++n), QStringLiteral("写"), 1);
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
        for (const bool pauses : {false, true}) {
            SCOPED_TRACE(std::string(l.name) + (pauses ? ", with pauses" : ""));
            const QSet<QString> all = allKeys(l);
            ASSERT_EQ(all.size(), 1200);
            QueryDataset list;
            list.setSql(l.sql);
            list.open();
            // Read on page by page, as a grid scrolled by hand does.
            while (list.canFetchMore()) {
                list.fetchMore(300);
                if (pauses)
                    letStatementGo();
            }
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
            if (!afterFirstPage) {
                list.fetchMore();
                letStatementGo();
            }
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

LC_BOTH_BACKENDS(ListOrderTest);

} // namespace
