// A list shows each row of its statement once and in the statement's order:
// when its sort keys tie or are NULL, when its first page and the rest come
// from several statements, and when another user adds, removes or changes
// rows while it is read (a row another user touched shows at most once, and
// no untouched row is lost).
#include "fixtures.h"

#include "data/dataset_p.h"
#include "data/sql_text.h"

#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <ctime>
#include <functional>
#include <random>
#include <set>

using namespace lc;
using datatest::DataTest;

namespace {

TEST(SqlTextTest, TotalOrderAddsTheIdOfEveryTableAndReadsWholeWhatItCannotPlace)
{
    // Tables t, a and b, with any column; other tables are not described.
    auto described = [](const QString& table, const QString&) {
        return table == QLatin1String("t") || table == QLatin1String("a") || table == QLatin1String("b");
    };
    const struct {
        const char* sql;
        const char* total;   // "" when the order cannot be made total
    } cases[] = {
        {"select * from t order by k", "select * from t order by k\n, t.id"},
        {"select * from t order by k desc, id;", "select * from t order by k desc, id"},
        {"SELECT * FROM t ORDER BY k -- newest", "SELECT * FROM t ORDER BY k\n, t.id"},
        {"select * from t order by k DESC nulls last", "select * from t order by k DESC nulls last\n, t.id desc"},
        {"select * from a order by s desc", "select * from a order by s desc\n, a.id desc"},
        {"select * from a join b on a.x = b.y where a.k = ? order by a.k desc",
         "select * from a join b on a.x = b.y where a.k = ? order by a.k desc\n, a.id desc, b.id desc"},
        {"select * from a join b on a.x = b.u order by a.k desc", "select * from a join b on a.x = b.u order by a.k desc\n, a.id desc, b.id desc"},
        {"select * from a join b on b.u = a.x and b.y >= a.y order by a.k",
         "select * from a join b on b.u = a.x and b.y >= a.y order by a.k\n, a.id, b.id"},
        {"select * from a join b on b.u = a.x or b.y = a.y order by a.k", "select * from a join b on b.u = a.x or b.y = a.y order by a.k\n, a.id, b.id"},
        {"select * from t join a on t.x = cast(a.id as varchar(30)) left join b on b.u = a.k order by t.k",
         "select * from t join a on t.x = cast(a.id as varchar(30)) left join b on b.u = a.k order by t.k\n, t.id, a.id, b.id"},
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
                {"select * from t join a on t.x >= a.s order by t.k", "select * from t join a on t.x >= a.s order by t.k\n, t.id, a.id"},
        {"select * from t join a on a.s <= t.x order by t.k", "select * from t join a on a.s <= t.x order by t.k\n, t.id, a.id"},
        {"select * from t join a on a.s != t.x order by t.k", "select * from t join a on a.s != t.x order by t.k\n, t.id, a.id"},
        {"select * from t join a on t.x = cast(a.id as varchar(3)) order by t.k",
         "select * from t join a on t.x = cast(a.id as varchar(3)) order by t.k\n, t.id, a.id"},
        {"select * from t right join a on a.s = t.x order by t.k", "select * from t right join a on a.s = t.x order by t.k\n, t.id, a.id"},
        // A key that names an output column is that column's expression.
        {"select t.x as s, a.n from t join a on a.n = t.y order by s", "select t.x as s, a.n from t join a on a.n = t.y order by s\n, t.id, a.id"},
        {"select t.x as s from t join a on a.s = t.x order by s", "select t.x as s from t join a on a.s = t.x order by s\n, t.id, a.id"},
        {"select k as 单号 from t order by 单号 desc", "select k as 单号 from t order by 单号 desc\n, t.id desc"},
        {"select k as \"Doc No\" from t order by \"Doc No\"", "select k as \"Doc No\" from t order by \"Doc No\"\n, t.id"},
        {"select * from t order by k collate nocase, cast(n as double precision) desc",
         "select * from t order by k collate nocase, cast(n as double precision) desc\n, t.id desc"},
        {"select * from t order by (t.n % 3) / 3.0, t.id", "select * from t order by (t.n % 3) / 3.0, t.id"},
        // Functions of the row's values alone; lists in parentheses that are no row.
        {"select * from t order by coalesce(nullif(k, ''), substr(n, 1, 3)), case when j in (1, 2) then 0 end",
         "select * from t order by coalesce(nullif(k, ''), substr(n, 1, 3)), case when j in (1, 2) then 0 end\n, t.id"},
        {"select * from t order by cast(n as numeric(14, 3)), n::varchar(10) desc",
         "select * from t order by cast(n as numeric(14, 3)), n::varchar(10) desc\n, t.id desc"},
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
        {"select coalesce(k, ?) as m from t order by m", ""},
        {"select * from t order by (1)", ""},
        {"select k as m from t order by m + 0", ""},
        {"select row_number() over (order by k) as r, k from t order by k", ""},
        {"select lag(k) over w, k from t order by k", ""},
        {"select * from t order by u.k", ""},
        {"select * from t order by (select k from a where a.i = t.i)", ""},
        {"select * from t order by count(*)", ""},
        {"select * from t order by \"k\"", ""},
        // Keys that follow the clock or chance, and a row of values.
        {"select * from t order by julianday('now') - julianday(k) desc", ""},
        {"select * from t order by strftime('%s', 'now') - k", ""},
        {"select * from t order by datetime('now'), k", ""},
        {"select * from t order by k - date(k)", ""},
        {"select * from t order by statement_timestamp() - k", ""},
        {"select * from t order by transaction_timestamp() - k", ""},
        {"select * from t order by timeofday() || k", ""},
        {"select * from t order by k - date 'today'", ""},
        {"select * from t order by k - 'now'::timestamp", ""},
        {"select * from t order by k * random()", ""},
        {"select * from t order by (k, n)", ""},
        {"select * from t order by (k, n) desc, j", ""},
        {"update t set k = 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(sqltext::totalOrder(QString::fromUtf8(c.sql), described), QString::fromUtf8(c.total));
    }
}

// Statement text is read piece by piece: what stands in quotes (a quote
// doubled inside), in quoted names or in comments is never taken for a mark,
// an owner prefix or a keyword.
TEST(SqlTextTest, QuotesAndCommentsAreLeftAlone)
{
    const struct {
        const char* sql;
        const char* numbered;
        const char* portable;
        const char* withoutComments;
    } cases[] = {
        {"select * from dbo.t where a = ? and b = 'it''s ?' -- why?\n and c = ?",
         "select * from dbo.t where a = $1 and b = 'it''s ?' -- why?\n and c = $2",
         "select * from t where a = ? and b = 'it''s ?' -- why?\n and c = ?",
         "select * from dbo.t where a = ? and b = 'it''s ?'  \n and c = ?"},
        {"select \"a?\" /* ? dbo.x */ from DBO.t, xdbo.u where d = 'dbo.v'",
         "select \"a?\" /* ? dbo.x */ from DBO.t, xdbo.u where d = 'dbo.v'",
         "select \"a?\" /* ? dbo.x */ from t, xdbo.u where d = 'dbo.v'",
         "select \"a?\"   from DBO.t, xdbo.u where d = 'dbo.v'"},
        {"select ? from t where x = 'open", "select $1 from t where x = 'open", "select ? from t where x = 'open",
         "select ? from t where x = 'open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(sqltext::numberedPlaceholders(sql), QString::fromUtf8(c.numbered));
        EXPECT_EQ(sqltext::portable(sql), QString::fromUtf8(c.portable));
        EXPECT_EQ(sqltext::withoutComments(sql), QString::fromUtf8(c.withoutComments));
    }
    // A comment's words are no clause; an unended quote makes no list.
    EXPECT_EQ(sqltext::totalOrder(QStringLiteral("select * from t /* order by k */ where n = 'group by'"),
                                  [](const QString& t, const QString&) { return t == QLatin1String("t"); }),
              QStringLiteral("select * from t   where n = 'group by'\nORDER BY t.id"));
    EXPECT_EQ(sqltext::totalOrder(QStringLiteral("select * from t where n = 'x order by k"),
                                  [](const QString& t, const QString&) { return t == QLatin1String("t"); }),
              QString());
}

// The rows after a place: where every key goes one way, the place holds no
// NULL and no key after the first can be NULL, one comparison of the keys as
// a row (the first key bounded on its own too, for an index on it when the
// keys come from several tables), then the first key's NULLs where they
// come last; otherwise the rest of the ties and the rows after them in one
// part, and the NULLs in another. PostgreSQL's NULLs here: last when
// ascending.
TEST(SqlTextTest, KeysGoingOneWayAreComparedAsOneRow)
{
    auto described = [](const QString& table, const QString&) {
        return table == QLatin1String("t") || table == QLatin1String("a") || table == QLatin1String("b");
    };
    const QVariant null;
    const struct {
        const char* sql;
        QVariantList place;
        const char* asRow;   // the row part's condition, "" when there is none
        int parts;           // parts that can give rows
    } cases[] = {
        {"select * from t order by k desc", {5, 9}, "(k) <= ? AND ((k), (t.id)) < (?, ?)", 1},
        {"select * from t order by k", {5, 9}, "(k) >= ? AND ((k), (t.id)) > (?, ?)", 2},
        {"select * from a join b on b.u = a.x order by a.k desc", {5, 9, 4},
         "(a.k) <= ? AND ((a.k), (a.id), (b.id)) < (?, ?, ?)", 1},
        {"select * from t order by k desc, n", {5, 1, 9}, "", 1},
        {"select * from t order by k desc, n desc", {5, 1, 9}, "", 1},
        {"select * from t order by k, n desc", {5, 1, 9}, "", 2},
        {"select * from t order by k desc", {null, 9}, "", 2},
        {"select * from a left join b on b.u = a.x order by a.k desc", {5, 9, 4}, "", 1},
        {"select * from t order by k desc", {}, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const sqltext::ListOrder order = sqltext::listOrder(QString::fromUtf8(c.sql), described);
        ASSERT_TRUE(order.total);
        const QList<sqltext::Seek> seeks = sqltext::seekAfter(order, c.place, false);
        int parts = 0;
        QString rowPart;
        for (const sqltext::Seek& s : seeks) {
            if (s.nothing)
                continue;
            ++parts;
            if (s.condition.contains(QLatin1String(") < (")) || s.condition.contains(QLatin1String(") > ("))) {
                rowPart = s.condition;
                EXPECT_EQ(s.params, QVariantList{c.place.first()} + c.place);
            }
        }
        EXPECT_EQ(rowPart, QString::fromUtf8(c.asRow));
        EXPECT_EQ(parts, c.parts);
    }
    // Keys in mixed directions: the first key bounded once, its equality
    // left out of the ties (a row before the place's first key passes as
    // beyond it anyway).
    const sqltext::ListOrder mixed = sqltext::listOrder(QStringLiteral("select * from t order by k desc, n"), described);
    const sqltext::Seek first = sqltext::seekAfter(mixed, {5, 1, 9}, false).first();
    EXPECT_EQ(first.condition,
              QStringLiteral("(k) <= ? AND (((n) = ? AND (t.id) > ?) OR (((n) > ? OR (n) IS NULL)) OR ((k) < ?))"));
    EXPECT_EQ(first.params, (QVariantList{5, 1, 9, 1, 5}));
}

// The rows a list holds are known by their identities: each value is held
// once, whether the values come in order, backwards, scattered over a wide
// range, or as the packed ids of a join, however the set keeps them.
TEST(IdentitySetTest, EachValueIsHeldOnce)
{
    std::mt19937_64 random(5);
    const struct {
        const char* name;
        std::function<quint64(int)> value;
    } patterns[] = {
        {"ascending", [](int i) { return quint64(i + 1); }},
        {"descending", [](int i) { return quint64(200000 - i); }},
        {"scattered", [&](int) { return random() % 5000000 + 1; }},
        {"packed join ids", [](int i) { return (quint64(i % 977 + 1) << 31) | quint64(i + 1); }},
        {"mixed", [&](int i) { return i % 3 ? quint64(i + 1) : (random() | (quint64(1) << 63)); }},
    };
    for (const auto& p : patterns) {
        SCOPED_TRACE(p.name);
        IdentitySet set;
        std::set<quint64> seen;
        std::vector<quint64> values;
        for (int i = 0; i < 60000; ++i)
            values.push_back(p.value(i));
        for (const quint64 v : values)
            ASSERT_EQ(set.insert(v), seen.insert(v).second) << v;
        for (const quint64 v : values)
            ASSERT_FALSE(set.insert(v)) << v;
        set.clear();
        EXPECT_TRUE(set.insert(values.front()));
    }
}

// A row held by a list gives back each value as it was read: its type and
// value, NULLs as NULL (of any type), text in one byte a character and
// beyond, and the values Qt streams; more values than are kept read as NULL.
TEST(PackedRowTest, EveryKindOfValueComesBackAsRead)
{
    const QDateTime at(QDate(2024, 3, 31), QTime(2, 30, 15, 250));
    const std::vector<QVariant> values{
        QVariant(qlonglong(-9007199254740993LL)), QVariant(int(-7)), QVariant(0.1), QVariant(-0.0), QVariant(true),
        QVariant(false), QVariant(QDate(1899, 12, 30)), QVariant(QString()), QVariant(QStringLiteral("abc\u00e9\u00ff")),
        QVariant(QStringLiteral("销售出库")), QVariant(QStringLiteral("a\U0001F600")), QVariant(at),
        QVariant(QByteArray("\0x", 2)), QVariant(), QVariant(QMetaType::fromType<qlonglong>()),
        QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QDateTime>())};
    // Each alone, and all in one row (a block of many values).
    std::vector<std::vector<QVariant>> rows;
    for (const QVariant& v : values)
        rows.push_back({v});
    rows.push_back(values);
    std::vector<QVariant> wide;
    for (int i = 0; i < 100; ++i)
        wide.push_back(values[size_t(i) % values.size()]);
    rows.push_back(wide);
    for (const auto& row : rows) {
        const PackedRow packed(row, row.size());
        ASSERT_EQ(packed.size(), row.size());
        for (size_t i = 0; i < row.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "value " << i << " of " << row.size() << ": " << row[i].typeName());
            const QVariant back = packed[i];
            if (row[i].isNull()) {
                EXPECT_TRUE(back.isNull());
                continue;
            }
            EXPECT_EQ(back.metaType(), row[i].metaType());
            EXPECT_EQ(back, row[i]);
        }
        EXPECT_FALSE(packed[row.size()].isValid());
        const std::vector<QVariant> unpacked = packed.unpack(row.size() + 2);
        EXPECT_EQ(unpacked.size(), row.size() + 2);
    }
    // Fewer kept than given: the rest are not packed.
    const PackedRow firstTwo(values, 2);
    EXPECT_EQ(firstTwo.size(), 2u);
    EXPECT_EQ(firstTwo[1], QVariant(int(-7)));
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

// Keys that follow the clock give another value in every statement, and a
// row of columns is no value the engine takes back as a place: 2,000 lines
// on five dates read 100 at a time, ordered by such keys each way round,
// show every line once, and the list ends.
TEST_P(ListOrderTest, KeysThatFollowTheClockOrAreRowsShowEveryRowOnceAndEnd)
{
    fillLines(2000, 400);
    const bool sqlite = GetParam() == lctest::Backend::SQLite;
    const QStringList keys = sqlite
        ? QStringList{QStringLiteral("julianday('now') - julianday(goin_riqi)"),
                      QStringLiteral("strftime('%s', 'now') - strftime('%s', goin_riqi)"),
                      QStringLiteral("datetime('now') || goin_riqi"), QStringLiteral("random()")}
        : QStringList{QStringLiteral("statement_timestamp() - goin_riqi"), QStringLiteral("transaction_timestamp() - goin_riqi"),
                      QStringLiteral("clock_timestamp() - goin_riqi"), QStringLiteral("timeofday() || goin_riqi"),
                      QStringLiteral("goin_riqi - date 'now'"), QStringLiteral("random()"),
                      QStringLiteral("(goin_riqi, goin_no)")};
    for (const QString& key : keys) {
        for (const char* direction : {"", " DESC"}) {
            const QString sql = QStringLiteral("SELECT goin_goodsnum, goin_riqi FROM dt_lines ORDER BY ") + key
                + QString::fromLatin1(direction);
            SCOPED_TRACE(sql.toStdString());
            QueryDataset list;
            list.setSql(sql);
            list.open();
            for (int parts = 0; list.canFetchMore() && parts < 100; ++parts)
                list.fetchMore(100);
            EXPECT_FALSE(list.canFetchMore());
            QSet<int> seen;
            for (int r = 0; r < list.rowCount(); ++r)
                seen.insert(list.valueAt(r, 0).toInt());
            EXPECT_EQ(list.rowCount(), 2000);
            EXPECT_EQ(seen.size(), 2000);
        }
    }
    // The row of columns in the order plain SQL gives (lines of one
    // document tie on both keys).
    if (!sqlite) {
        QueryDataset list;
        list.setSql(QStringLiteral("SELECT goin_no, goin_riqi FROM dt_lines ORDER BY (goin_riqi, goin_no) DESC"));
        list.open();
        while (list.canFetchMore())
            list.fetchMore(100);
        QStringList read, plain;
        for (int r = 0; r < list.rowCount(); ++r)
            read << list.valueAt(r, 0).toString() + list.valueAt(r, 1).toString();
        QSqlQuery q = db().exec(QStringLiteral("SELECT goin_no, goin_riqi FROM dt_lines ORDER BY goin_riqi DESC, goin_no DESC"));
        while (q.next())
            plain << q.value(0).toString() + q.value(1).toString();
        EXPECT_EQ(read, plain);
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

// Lists whose keys hold values a client does not give back exactly, or
// whose columns do not tell rows apart: each is read a page at a time and
// whole after its first page, and shows every row once in the order plain
// SQL gives (the plain statement closes the order with the same ids).
class ListPlaceTest : public DataTest {
protected:
    struct Case {
        const char* name;
        QString sql;     // the list; its first column names a row
        QString plain;   // the same in its total order
        QVariantList params = {};
    };

    QStringList plainRows(const Case& c)
    {
        QStringList out;
        QSqlQuery q = db().exec(c.plain, c.params);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    void expectEveryRowOnceInOrder(const Case& c, int expected)
    {
        SCOPED_TRACE(c.name);
        const QStringList want = plainRows(c);
        EXPECT_EQ(want.size(), expected);
        auto rows = [](Dataset& d) {
            QStringList out;
            for (int r = 0; r < d.rowCount(); ++r)
                out << d.valueAt(r, 0).toString();
            return out;
        };
        for (const int page : {1, 7, 0}) {
            SCOPED_TRACE(page ? "pages of " + std::to_string(page) : std::string("whole after the first page"));
            QueryDataset list;
            list.setSql(c.sql, c.params);
            list.open();
            if (page == 0) {
                list.fetchAll();
            } else {
                while (list.canFetchMore())
                    list.fetchMore(page);
            }
            EXPECT_EQ(rows(list), want);
        }
    }

    // `count` rows of dt_times, made by `row(i)`: name, number, float, time.
    void fillTimes(int count, const std::function<QVariantList(int)>& row)
    {
        Transaction tx;
        db().execute(QStringLiteral("DELETE FROM dt_times"));
        for (int i = 0; i < count; ++i)
            db().execute(QStringLiteral("INSERT INTO dt_times (t_name, t_n, t_f, t_at) VALUES (?, ?, ?, ?)"), row(i));
        tx.commit();
    }
    bool postgres() const { return GetParam() == lctest::Backend::PostgreSQL; }
};

// Lines without a date (a delivery date not yet known) among dated ones, in
// the orders the document lists, the plan query and the goods pickers use,
// and a truth value with NULLs as a key, both ways round.
TEST_P(ListPlaceTest, UndatedLinesAndTruthValuesShowEveryRowOnce)
{
    fillTimes(150, [](int i) {
        const QVariant at = i % 3 == 0 ? QVariant(QStringLiteral("2026-0%1-1%2 08:30:00").arg(1 + i % 4).arg(i % 7))
                                       : QVariant();
        const QVariant name = i % 5 == 0 ? QVariant() : QVariant(i % 2 ? QStringLiteral("x") : QStringLiteral("y"));
        return QVariantList{name, i % 11, 0.0, at};
    });
    const Case cases[] = {
        {"newest first", QStringLiteral("SELECT id, t_at FROM dt_times ORDER BY t_at DESC"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY t_at DESC, id DESC")},
        {"oldest first", QStringLiteral("SELECT id, t_at FROM dt_times ORDER BY t_at"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY t_at, id")},
        {"undated last", QStringLiteral("SELECT id, t_at FROM dt_times ORDER BY case when t_at is null then 1 else 0 end, t_at, t_name, id"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY case when t_at is null then 1 else 0 end, t_at, t_name, id")},
        {"open lines by deadline, newest first",
         QStringLiteral("select * from dt_times where t_n <> ? order by t_at desc"),
         QStringLiteral("select id from dt_times where t_n <> ? order by t_at desc, id desc"), {3}},
        {"truth value", QStringLiteral("SELECT id FROM dt_times ORDER BY t_name = 'x', t_n"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY t_name = 'x', t_n, id")},
        {"truth value descending", QStringLiteral("SELECT id FROM dt_times ORDER BY t_name = 'x' DESC, t_n DESC"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY t_name = 'x' DESC, t_n DESC, id DESC")},
    };
    for (const Case& c : cases)
        expectEveryRowOnceInOrder(c, c.params.isEmpty() ? 150 : 136);
}

// Keys a client holds only approximately: decimal fractions, times with
// microseconds, times in the hour a change to summer time skips in the
// desk's time zone, and doubles from a server set to write 15 digits.
TEST_P(ListPlaceTest, KeysAClientCannotHoldExactlyReadOnToTheLastRow)
{
    const QByteArray tz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    auto restore = qScopeGuard([&] {
        if (tz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", tz);
        tzset();
    });
    fillTimes(300, [](int i) {
        const QString at = i % 2 ? QStringLiteral("2026-03-29 02:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))
                                 : QStringLiteral("2026-01-01 10:00:00.%1").arg(123456 + i * 7919 % 1000, 6, 10, QLatin1Char('0'));
        return QVariantList{QStringLiteral("n"), i, 0.1 * (i % 10) * 3, at};
    });
    if (postgres()) {
        // A server whose databases write 15 digits of a double: the desk's
        // connection, made again, still reads its keys in full.
        auto other = lctest::openSecond(db());
        QSqlQuery q = db().exec(QStringLiteral("SELECT current_database()"));
        q.next();
        other->execute(QStringLiteral("ALTER DATABASE \"%1\" SET extra_float_digits = 0").arg(q.value(0).toString()));
        lctest::endOtherSessions(*other);
    }
    const Case cases[] = {
        {"decimal fraction", QStringLiteral("SELECT id FROM dt_times ORDER BY (t_n % 3) / 3.0"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY (t_n % 3) / 3.0, id")},
        {"decimal fraction descending", QStringLiteral("SELECT id FROM dt_times ORDER BY (t_n % 3) / 3.0 DESC"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY (t_n % 3) / 3.0 DESC, id DESC")},
        {"microseconds and a skipped hour", QStringLiteral("SELECT id FROM dt_times ORDER BY t_at"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY t_at, id")},
        {"microseconds and a skipped hour descending", QStringLiteral("SELECT id FROM dt_times ORDER BY t_at DESC"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY t_at DESC, id DESC")},
        {"doubles", QStringLiteral("SELECT id FROM dt_times ORDER BY t_f"), QStringLiteral("SELECT id FROM dt_times ORDER BY t_f, id")},
        {"doubles descending", QStringLiteral("SELECT id FROM dt_times ORDER BY t_f DESC"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY t_f DESC, id DESC")},
    };
    for (const Case& c : cases)
        expectEveryRowOnceInOrder(c, 300);
}

// A unique column may hold many NULLs (goods imported without a number), and
// a join on a unique column may match one value to several by the engine's
// comparison ('7', '07' and '7.0' to the number 7; text of another case):
// no column but the ids tells rows apart.
TEST_P(ListPlaceTest, UniqueColumnsAndJoinsOnThemDoNotTellRowsApart)
{
    for (int i = 0; i < 100; ++i)
        addGoods(i % 10 == 0 ? QString() : QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("货"), i);
    QList<Case> cases = {
        {"unique column with NULLs", QStringLiteral("SELECT id FROM dt_goods ORDER BY ourserial"),
         QStringLiteral("SELECT id FROM dt_goods ORDER BY ourserial, id")},
        {"unique column with NULLs descending", QStringLiteral("SELECT id FROM dt_goods ORDER BY ourserial DESC"),
         QStringLiteral("SELECT id FROM dt_goods ORDER BY ourserial DESC, id DESC")},
    };
    for (const Case& c : cases)
        expectEveryRowOnceInOrder(c, 100);
    if (postgres())
        return;   // the joins below compare text with numbers and without case, as SQLite does
    db().execute(QStringLiteral("DELETE FROM dt_goods"));
    Transaction tx;
    for (int i = 0; i < 50; ++i) {
        addGoods(QString::number(i), QStringLiteral("a"), 0);
        addGoods(QStringLiteral("0%1").arg(i), QStringLiteral("b"), 0);
        addGoods(QStringLiteral("%1.0").arg(i), QStringLiteral("c"), 0);
        addGoods(QStringLiteral("K%1").arg(i), QStringLiteral("d"), 0);
        addGoods(QStringLiteral("k%1").arg(i), QStringLiteral("e"), 0);
    }
    for (int i = 0; i < 50; ++i)
        db().execute(QStringLiteral("INSERT INTO dt_lines (goin_no, goin_ourserial, goin_goodsnum) VALUES (?, ?, ?)"),
                     {QStringLiteral("D%1").arg(i % 5), QStringLiteral("K%1").arg(i), i});
    tx.commit();
    const Case joins[] = {
        {"text codes joined to a number",
         QStringLiteral("SELECT l.id || '/' || g.id FROM dt_lines l JOIN dt_goods g ON g.ourserial = l.goin_goodsnum ORDER BY l.goin_no"),
         QStringLiteral("SELECT l.id || '/' || g.id FROM dt_lines l JOIN dt_goods g ON g.ourserial = l.goin_goodsnum ORDER BY l.goin_no, l.id, g.id")},
        {"codes joined without case",
         QStringLiteral("SELECT l.id || '/' || g.id FROM dt_lines l JOIN dt_goods g ON g.ourserial = l.goin_ourserial COLLATE NOCASE ORDER BY l.goin_no DESC"),
         QStringLiteral("SELECT l.id || '/' || g.id FROM dt_lines l JOIN dt_goods g ON g.ourserial = l.goin_ourserial COLLATE NOCASE "
                        "ORDER BY l.goin_no DESC, l.id DESC, g.id DESC")},
    };
    expectEveryRowOnceInOrder(joins[0], 150);
    expectEveryRowOnceInOrder(joins[1], 100);
}

// Statements whose keys are not plain values of the rows (a parameter behind
// an output name, a window function, a name in another script or quoted, a
// position in parentheses, an output name inside an expression) are read
// whole and show every row once, in their order.
TEST_P(ListPlaceTest, StatementsThatCannotBePlacedAreReadWhole)
{
    fillTimes(200, [](int i) { return QVariantList{QStringLiteral("N%1").arg(i % 13), i, 0.0, QVariant()}; });
    QList<Case> cases = {
        {"parameter behind an output name", QStringLiteral("SELECT id, coalesce(t_name, ?) AS m FROM dt_times ORDER BY m, t_n"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY coalesce(t_name, ?), t_n"), {QStringLiteral("z")}},
        {"window function", QStringLiteral("SELECT id, row_number() OVER (ORDER BY t_n DESC) AS r, lag(t_n) OVER (ORDER BY t_n) AS p "
                                           "FROM dt_times ORDER BY t_name, t_n"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY t_name, t_n, id")},
        {"name in Chinese", QStringLiteral("SELECT id, t_name AS 单号 FROM dt_times ORDER BY 单号 DESC"),
         QStringLiteral("SELECT id FROM dt_times ORDER BY t_name DESC, id DESC")},
        {"quoted name", QStringLiteral("SELECT id, t_name AS \"Doc No\" FROM dt_times ORDER BY \"Doc No\""),
         QStringLiteral("SELECT id FROM dt_times ORDER BY t_name, id")},
    };
    if (!postgres()) {
        cases << Case{"position in parentheses", QStringLiteral("SELECT t_n, id FROM dt_times ORDER BY (1) DESC"),
                      QStringLiteral("SELECT t_n FROM dt_times ORDER BY t_n DESC")}
              << Case{"output name in an expression", QStringLiteral("SELECT id, t_n % 7 AS m FROM dt_times ORDER BY m + 0, t_n"),
                      QStringLiteral("SELECT id FROM dt_times ORDER BY t_n % 7, t_n")};
    }
    for (const Case& c : cases)
        expectEveryRowOnceInOrder(c, 200);
    // The window function counts every row, as plain SQL does.
    QueryDataset list;
    list.setSql(cases[1].sql);
    list.open();
    list.fetchAll();
    QSet<int> numbers;
    for (int r = 0; r < list.rowCount(); ++r)
        numbers.insert(list.valueAt(r, 1).toInt());
    EXPECT_EQ(numbers.size(), 200);
}

LC_BOTH_BACKENDS(ListPlaceTest);

LC_BOTH_BACKENDS(ListOrderTest);

} // namespace
