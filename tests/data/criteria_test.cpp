// Ticked criteria as one WHERE clause: which rows each kind of criterion
// finds on both drivers, with the awkward texts, NULL columns and the ends of
// date ranges.
#include "fixtures.h"

#include "data/criteria.h"

#include <QDateTime>
#include <functional>

using namespace lc;

namespace {

// Each test gets a fresh dt_crit holding rows A to G, chosen so that each kind of criterion has a
// row it must find and a row it must miss.
class CriteriaTest : public datatest::DataTest {
protected:
    void prepareSchema() override
    {
        datatest::registerTables();
        // cata is the integer column for equals(). riqi and stamp are a date and a date-time, so
        // dateRange() and month() are checked on both column types.
        Schema::global().addTable({QStringLiteral("dt_crit"),
                                   {textCol(QStringLiteral("k"), 10), textCol(QStringLiteral("name"), 20),
                                    intCol(QStringLiteral("cata")), dateCol(QStringLiteral("riqi")),
                                    dateTimeCol(QStringLiteral("stamp"))},
                                   {},
                                   {}});
    }
    void SetUp() override
    {
        DataTest::SetUp();
        // When the base fixture skips the backend, there is no connection to insert into.
        if (IsSkipped())
            return;
        // A null QVariant binds SQL NULL, so NULL names and dates can be told apart from empty
        // ones.
        const QVariant none;
        const auto at = [](const char* s) { return QDateTime::fromString(QString::fromLatin1(s), Qt::ISODate); };
        // A and B differ in case. C and D carry LIKE's wildcards and a backslash. E has an empty
        // name and F a NULL one. G has a quote and Chinese text. The stamps sit on the last second
        // of a day and the first second of the next, and 2024-02-29 covers the leap day.
        const QVariantList rows[] = {
            {"A", "Screw", 1, QDate(2024, 1, 31), at("2024-01-31T23:59:59")},
            {"B", "screw nail", 2, QDate(2024, 2, 1), at("2024-02-01T00:00:00")},
            {"C", QStringLiteral("50%棉"), 2, QDate(2024, 2, 29), at("2024-02-29T12:00:00")},
            {"D", "a_b\\c", none, none, none},
            {"E", "", 3, QDate(2024, 3, 1), none},
            {"F", none, 1, QDate(2023, 12, 31), none},
            {"G", QStringLiteral("螺丝 O'Brien"), 3, none, none},
        };
        for (const QVariantList& r : rows)
            db().execute(QStringLiteral("INSERT INTO dt_crit (k, name, cata, riqi, stamp) VALUES (?, ?, ?, ?, ?)"), r);
    }
    // where() is either empty or starts with " where", so it can be appended straight after the
    // table name. ORDER BY k makes the keys comparable with the sorted expected lists.
    QStringList found(const Criteria& c)
    {
        QSqlQuery q = db().exec(QStringLiteral("SELECT k FROM dt_crit") + c.where() + QStringLiteral(" ORDER BY k"),
                                c.params());
        QStringList keys;
        while (q.next())
            keys << q.value(0).toString();
        return keys;
    }
};

// `a` and `b` with a NUL, an escape, a lone low surrogate and a lone high
// surrogate between them: text that reaches no statement.
QString withDropped(const QString& a, const QString& b)
{
    // The four characters are NUL, ESC, a low surrogate (0xDC00) and a high surrogate (0xD800),
    // each standing alone.
    return a + QChar(u'\0') + QChar(0x1b) + QChar(0xDC00) + QChar(0xD800) + b;
}

TEST_P(CriteriaTest, EachKindFindsItsRows)
{
    using Build = std::function<void(Criteria&)>;
    const QStringList all{"A", "B", "C", "D", "E", "F", "G"};
    // The fixed-condition case proves grouping. cata = 1 or 3 matches A, E, F and G. Contains "r"
    // then leaves A and G, because E is empty and F is NULL. An ungrouped "or" would let F back in
    // through cata = 1.
    const struct {
        const char* what;
        Build build;
        QStringList expected;
    } cases[] = {
        {"no criteria", [](Criteria&) {}, all},
        {"exact keeps case", [](Criteria& c) { c.exact("name", "screw"); }, {}},
        {"exact", [](Criteria& c) { c.exact("name", "Screw"); }, {"A"}},
        {"exact empty text: empty names, not NULL", [](Criteria& c) { c.exact("name", ""); }, {"E"}},
        {"a null text is the empty text", [](Criteria& c) { c.exact("name", QString()); }, {"E"}},
        {"exact with a quote stays text", [](Criteria& c) { c.exact("name", "x' or '1'='1"); }, {}},
        {"contains, Latin letters in any case", [](Criteria& c) { c.contains("name", "SCREW"); }, {"A", "B"}},
        {"contains Chinese and a quote", [](Criteria& c) { c.contains("name", QStringLiteral("丝 O'B")); }, {"G"}},
        {"percent matches itself", [](Criteria& c) { c.contains("name", "0%"); }, {"C"}},
        {"underscore matches itself", [](Criteria& c) { c.contains("name", "a_"); }, {"D"}},
        {"escape character matches itself", [](Criteria& c) { c.contains("name", "b\\c"); }, {"D"}},
        {"contains empty text: every name but NULL", [](Criteria& c) { c.contains("name", QString()); },
         {"A", "B", "C", "D", "E", "G"}},
        {"text() picks the match", [](Criteria& c) { c.text("name", "screw", false).text("name", "Screw", true); },
         {"A"}},
        {"lookup id", [](Criteria& c) { c.equals("cata", 2); }, {"B", "C"}},
        {"no lookup id matches nothing", [](Criteria& c) { c.equals("cata", QVariant()); }, {}},
        {"date range includes both end days", [](Criteria& c) { c.dateRange("riqi", {2024, 1, 31}, {2024, 2, 29}); },
         {"A", "B", "C"}},
        {"one-day range", [](Criteria& c) { c.dateRange("riqi", {2024, 2, 1}, {2024, 2, 1}); }, {"B"}},
        {"start after end", [](Criteria& c) { c.dateRange("riqi", {2024, 3, 1}, {2024, 1, 1}); }, {}},
        {"date-times to the end of the last day",
         [](Criteria& c) { c.dateRange("stamp", {2024, 1, 1}, {2024, 1, 31}); }, {"A"}},
        {"date-times from the start of the first day",
         [](Criteria& c) { c.dateRange("stamp", {2024, 2, 1}, {2024, 2, 29}); }, {"B", "C"}},
        {"month of a date", [](Criteria& c) { c.month("riqi", {2024, 2, 15}); }, {"B", "C"}},
        {"month of a date-time", [](Criteria& c) { c.month("stamp", {2024, 1, 1}); }, {"A"}},
        {"any of several texts", [](Criteria& c) { c.anyOf("k", {"C", "A", "a", "Z"}); }, {"A", "C"}},
        {"any of no texts", [](Criteria& c) { c.anyOf("k", {}); }, {}},
        // Typed text is looked for as a field stores it: without NUL, the
        // other control characters and halves of surrogate pairs standing
        // alone (PostgreSQL refuses a NUL in a statement).
        {"typed exact text drops what a field drops",
         [](Criteria& c) { c.text("name", withDropped("Scr", "ew"), true); }, {"A"}},
        {"typed contained text drops what a field drops",
         [](Criteria& c) { c.text("name", withDropped("SCR", "EW"), false); }, {"A", "B"}},
        {"contains drops what a field drops", [](Criteria& c) { c.contains("name", withDropped("SCR", "EW")); },
         {"A", "B"}},
        {"fixed condition with or stays apart",
         [](Criteria& c) { c.condition("cata = ? or cata = ?", {1, 3}).contains("name", "r"); }, {"A", "G"}},
        {"criteria combine with and",
         [](Criteria& c) { c.contains("name", "screw").equals("cata", 2).dateRange("riqi", {2024, 2, 1}, {2024, 2, 1}); },
         {"B"}},
    };
    // A new Criteria per case keeps conditions from carrying over. SCOPED_TRACE names the case
    // that fails.
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        Criteria c(db().dialect());
        t.build(c);
        EXPECT_EQ(found(c), t.expected);
    }
}

// A row stored with a control character before such characters were dropped
// is found by the values taken from it: an exact criterion, a choice among
// texts, a list's parameter and locate look for them as given. What a user
// types is still looked for without them.
TEST_P(CriteriaTest, ValuesTakenFromRowsFindTheirRowsAndTypedTextIsCleaned)
{
    // SOH and ESC go in through a plain INSERT, so this row keeps characters that text() would
    // drop.
    const QString stored = QStringLiteral("Scr") + QChar(0x01) + QStringLiteral("ew") + QChar(0x1b);
    db().execute(QStringLiteral("INSERT INTO dt_crit (k, name, cata) VALUES (?, ?, 1)"), {QStringLiteral("S"), stored});
    const struct {
        const char* what;
        std::function<void(Criteria&)> build;
        QStringList expected;
    } cases[] = {
        {"exact", [&](Criteria& c) { c.exact("name", stored); }, {"S"}},
        {"any of", [&](Criteria& c) { c.anyOf("name", {stored, "nothing"}); }, {"S"}},
        {"typed exact text", [&](Criteria& c) { c.text("name", stored, true); }, {"A"}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        Criteria c(db().dialect());
        t.build(c);
        EXPECT_EQ(found(c), t.expected);
    }

    // name = stored matches S and k = 'G' matches G, so two rows are expected.
    QueryDataset q;
    q.setSql(QStringLiteral("select k, name from dt_crit where name = ? or k = ? order by k"), {stored, "G"});
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_TRUE(q.locate(QStringLiteral("name"), stored));
    EXPECT_EQ(q.fieldByName(QStringLiteral("k"))->asString(), "S");
    q.close();
    // New parameters take effect at the next open(). "Screw" matches A, "none" matches no key, and
    // S is no longer in the result, so locate() fails.
    q.setParams({QStringLiteral("Screw"), "none"});
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("k"))->asString(), "A");
    EXPECT_FALSE(q.locate(QStringLiteral("name"), stored));
}

// Criteria is expected to join its parts with " and ", in the order they were added. anyOf() adds
// one placeholder per value, and params() lists the values in that same order.
TEST_P(CriteriaTest, FragmentAndParametersInOrder)
{
    Criteria c(db().dialect());
    EXPECT_EQ(c.where(), QString());
    EXPECT_TRUE(c.params().isEmpty());
    c.exact("k", "A").anyOf("k", {"B", "C"}).equals("cata", 2);
    EXPECT_EQ(c.where(), QStringLiteral(" where k = ? and k in (?, ?) and cata = ?"));
    EXPECT_EQ(c.params(), (QVariantList{"A", "B", "C", 2}));
}

// Instantiates every CriteriaTest case once per backend.
LC_BOTH_BACKENDS(CriteriaTest);

} // namespace
