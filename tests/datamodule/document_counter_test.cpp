// Document counters: number formats, New storing the header and raising the
// counter together, the give-back at close, several users of one category,
// and a counter that goes on after the server was down.
#include "datamodule/document_counter.h"
#include "business_db_test.h"

#include <QObject>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(DocumentNumberFormat, SixDigitsAndDeliveryNotes)
{
    const struct {
        int n;
        const char* text;
    } six[] = {{0, "000000"},       {7, "000007"},       {10, "000010"},   {99, "000099"},
               {1000, "001000"},    {99999, "099999"},   {123456, "123456"}, {999999, "999999"},
               {1000000, ""},       {2000000, ""},       {-1, ""}};
    for (const auto& c : six)
        EXPECT_EQ(DocumentNumberPadding(c.n), QString(c.text)) << c.n;

    const QDate day(2024, 3, 15);
    EXPECT_EQ(DeliveryNoteNumber(day, 7), "20240315-00007");
    EXPECT_EQ(DeliveryNoteNumber(day, 8), "20240315-00008");
    EXPECT_EQ(DeliveryNoteNumber(day, 99999), "20240315-99999");
    EXPECT_EQ(DeliveryNoteNumber(day, 100000), "20240315-100000");
}

class DocumentCounterTest : public StockDbTest {
protected:
    // A stock-in window: its header list and its counter.
    struct Window {
        QObject owner;
        lc::QueryDataset header;
        lc::DocumentCounter counter;
        Window(const QString& category, lc::Database& db, const QString& headerTable)
            : header(&owner, &db), counter(category, &owner, &db)
        {
            header.setSql(QString("SELECT * FROM %1 ORDER BY id DESC").arg(headerTable));
            header.open();
            counter.open();
        }
    };

    int headers(const QString& number, const QString& table = "crukugoods")
    {
        return count(QString("SELECT COUNT(*) FROM %1 WHERE rkgo_no = ?").arg(table), {number});
    }
    bool giveBack(Window& w, const QString& number)
    {
        return w.counter.giveBack(number, "crukugoods", "rkgo_no", "crukugoodsinfo", "goin_no");
    }
};

TEST_P(DocumentCounterTest, WindowGetsItsOwnCounterRow)
{
    Window w("CRK", db(), "crukugoods");
    auto* serial = w.owner.findChild<lc::TableDataset*>("T_Serial");
    ASSERT_EQ(serial, w.counter.dataset());
    EXPECT_EQ(serial->recordCount(), 1);
    EXPECT_EQ(serial->fieldByName("seri_cata")->asString(), "CRK");
    EXPECT_EQ(w.counter.currentNumber(), "000001");
}

TEST_P(DocumentCounterTest, NewTwiceThenGiveBackOnlyTheSecond)
{
    Window w("CRK", db(), "crukugoods");
    const QString first = w.counter.newDocument(w.header, "rkgo_no", [&] {
        w.header.fieldByName("rkgo_rkmatype")->setAsString("生产入库");
    });
    const QString second = w.counter.newDocument(w.header, "rkgo_no");
    EXPECT_EQ(first, "000001");
    EXPECT_EQ(second, "000002");
    EXPECT_EQ(w.counter.issuedNumber(), "000002");
    EXPECT_EQ(counter("CRK"), 3);
    EXPECT_EQ(w.counter.currentValue(), 3);
    EXPECT_EQ(scalar("SELECT rkgo_rkmatype FROM crukugoods WHERE rkgo_no = ?", {first}).toString(), "生产入库");

    // Closing gives back the number on show, the second.
    EXPECT_TRUE(giveBack(w, second));
    EXPECT_EQ(counter("CRK"), 2);
    EXPECT_EQ(headers(second), 0);
    EXPECT_EQ(headers(first), 1);
    EXPECT_EQ(w.counter.currentValue(), 2);

    // The next New hands out the given-back number again.
    EXPECT_EQ(w.counter.newDocument(w.header, "rkgo_no"), "000002");
    EXPECT_EQ(counter("CRK"), 3);
}

TEST_P(DocumentCounterTest, GiveBackChangesNothingWhenItMayNot)
{
    Window w("CRK", db(), "crukugoods");
    const QString number = w.counter.newDocument(w.header, "rkgo_no");

    // Empty number.
    EXPECT_FALSE(giveBack(w, ""));
    // The document has a line.
    db().execute("INSERT INTO crukugoodsinfo (goin_no, goin_ourserial) VALUES (?, ?)", {number, "G1"});
    EXPECT_FALSE(giveBack(w, number));
    EXPECT_EQ(headers(number), 1);
    EXPECT_EQ(counter("CRK"), 2);
    db().execute("DELETE FROM crukugoodsinfo");

    // Another user took a number since: no give-back, no error, header kept.
    auto other = lctest::openSecond(db());
    other->execute("UPDATE Serial SET Seri_Num = 3 WHERE seri_cata = 'CRK'");
    EXPECT_FALSE(giveBack(w, number));
    EXPECT_EQ(counter("CRK"), 3);
    EXPECT_EQ(headers(number), 1);
}

// New takes the counter as the database holds it, whatever the window read
// before: after another user's New, after a number set by hand.
TEST_P(DocumentCounterTest, NewTakesTheCounterAsTheDatabaseHoldsIt)
{
    auto second = lctest::openSecond(db());
    Window a("CRK", db(), "crukugoods");
    Window b("CRK", *second, "crukugoods");   // another user, same counter value

    EXPECT_EQ(a.counter.newDocument(a.header, "rkgo_no"), "000001");
    EXPECT_EQ(b.counter.newDocument(b.header, "rkgo_no"), "000002");
    second->execute("UPDATE Serial SET Seri_Num = 5 WHERE seri_cata = 'CRK'");
    EXPECT_EQ(a.counter.newDocument(a.header, "rkgo_no"), "000005");
    EXPECT_EQ(counter("CRK"), 6);
    EXPECT_EQ(a.counter.currentValue(), 6);   // the window's copy follows
    EXPECT_EQ(a.header.fieldByName("rkgo_no")->asString(), "000005");
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods"), 3);
    EXPECT_EQ(headers("000002"), 1);
}

// A header stored under the number the counter stands at (written without
// the counter, or the counter set back by hand) refuses New: neither the
// header nor the raise is stored, nothing is left in edit or on show.
TEST_P(DocumentCounterTest, StoredHeaderWithTheNumberRefusesNewAndStoresNothing)
{
    Window w("CK", db(), "chukugoods");
    auto other = lctest::openSecond(db());
    other->execute("INSERT INTO chukugoods (ckgo_no) VALUES ('000001')");

    const QDate today = QDate::currentDate();
    EXPECT_THROW(w.counter.newDocument(w.header, "ckgo_no",
                                       [&] { w.header.fieldByName("ckgo_date")->setAsDate(today); }),
                 lc::DataError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoods"), 1);
    EXPECT_EQ(w.header.recordCount(), 0);
    EXPECT_FALSE(w.header.isEditing());
    EXPECT_EQ(counter("CK"), 1);
    EXPECT_FALSE(w.counter.dataset()->isEditing());
    EXPECT_EQ(w.counter.issuedNumber(), "");

    other->execute("UPDATE Serial SET Seri_Num = 2 WHERE seri_cata = 'CK'");
    EXPECT_EQ(w.counter.newDocument(w.header, "ckgo_no"), "000002");
    EXPECT_EQ(counter("CK"), 3);
}

// Eight desks take numbers at once, each from a window that read the counter
// before the others' News: none is refused, every number is handed out once
// and without a gap, and the counter stands after the last. For documents
// (New stores the header) and for customers (the number taken at New).
TEST_P(DocumentCounterTest, SeveralDesksAtOnceRefuseNoNew)
{
    constexpr int kDesks = 8;
    constexpr int kNews = 5;
    const struct {
        const char* name;
        const char* category;
        std::function<QString(Window&)> take;
    } paths[] = {
        {"documents", "CRK", [](Window& w) { return w.counter.newDocument(w.header, "rkgo_no"); }},
        {"customers", "KH", [](Window& w) { return w.counter.takeAndRaise(); }},
    };
    QStringList expected;
    for (int n = 1; n <= kDesks * kNews; ++n)
        expected << DocumentNumberPadding(n);

    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        std::mutex m;
        QStringList numbers, refused;
        std::latch opened(kDesks);
        std::vector<std::thread> desks;
        for (int d = 0; d < kDesks; ++d) {
            desks.emplace_back([&] {
                std::unique_ptr<lc::Database> conn;
                {
                    std::lock_guard<std::mutex> lock(m);
                    conn = lctest::openSecond(db());
                }
                Window w(path.category, *conn, "crukugoods");
                opened.arrive_and_wait();
                for (int i = 0; i < kNews; ++i) {
                    try {
                        const QString number = path.take(w);
                        std::lock_guard<std::mutex> lock(m);
                        numbers << number;
                    } catch (const lc::DataError& e) {
                        std::lock_guard<std::mutex> lock(m);
                        refused << e.message();
                    }
                }
            });
        }
        for (auto& desk : desks)
            desk.join();
        EXPECT_EQ(refused.size(), 0) << refused.join("\n").toStdString();
        numbers.sort();
        EXPECT_EQ(numbers, expected);
        EXPECT_EQ(counter(path.category), kDesks * kNews + 1);
    }
    EXPECT_EQ(count("SELECT COUNT(DISTINCT rkgo_no) FROM crukugoods"), kDesks * kNews);
}

// While the server is down every way of taking a number fails as the lost
// connection (never as a counter without its row) and stores nothing; once
// it is back, the same counter goes on from the row as the database holds it.
TEST_P(DocumentCounterTest, CounterGoesOnAfterTheServerWasDown)
{
    if (db().driver() == lc::Driver::SQLite)
        GTEST_SKIP() << "SQLite reads a file";
    Window w("CRK", db(), "crukugoods");
    auto other = lctest::openSecond(db());
    const struct {
        const char* name;
        std::function<void()> take;
    } takes[] = {
        {"New", [&] { w.counter.newDocument(w.header, "rkgo_no"); }},
        {"customers' New", [&] { w.counter.takeAndRaise(); }},
        {"修正编号", [&] { w.counter.raiseByOne(); }},
    };

    lctest::refuseConnections(db(), true);
    lctest::endOtherSessions(*other);
    for (const auto& t : takes) {
        // The first attempt finds the connection gone, the later ones are refused.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(std::string(t.name) + ", attempt " + std::to_string(attempt));
            try {
                t.take();
                ADD_FAILURE() << "no failure";
            } catch (const lc::DatabaseError& e) {
                EXPECT_EQ(e.kind(), lc::DatabaseError::Kind::ConnectionLost) << e.message().toStdString();
            } catch (const lc::DataError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }
    }
    EXPECT_EQ(other->scalar("SELECT Seri_Num FROM Serial WHERE seri_cata = 'CRK'").toInt(), 1);

    lctest::refuseConnections(db(), false);
    EXPECT_EQ(w.counter.newDocument(w.header, "rkgo_no"), "000001");
    EXPECT_EQ(w.counter.takeAndRaise(), "000002");
    w.counter.raiseByOne();
    EXPECT_EQ(counter("CRK"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods"), 1);
    EXPECT_EQ(headers("000001"), 1);
}

TEST_P(DocumentCounterTest, ExhaustedCounterRefusesBeforeStoring)
{
    db().execute("UPDATE Serial SET Seri_Num = 1000000 WHERE seri_cata = 'CRK'");
    Window w("CRK", db(), "crukugoods");
    EXPECT_THROW(w.counter.newDocument(w.header, "rkgo_no"), lc::CounterError);
    EXPECT_THROW(w.counter.takeAndRaise(), lc::CounterError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods"), 0);
    EXPECT_EQ(counter("CRK"), 1000000);
    EXPECT_FALSE(w.header.isEditing());
}

TEST_P(DocumentCounterTest, CustomerNumbersAndCorrection)
{
    auto second = lctest::openSecond(db());
    QObject a, b;
    lc::DocumentCounter ca("KH", &a);
    lc::DocumentCounter cb("KH", &b, second.get());
    ca.open();
    cb.open();

    EXPECT_EQ(ca.takeAndRaise(), "000001");
    EXPECT_EQ(counter("KH"), 2);
    // The other user's copy still shows 1: it takes the next number.
    EXPECT_EQ(cb.takeAndRaise(), "000002");
    EXPECT_EQ(counter("KH"), 3);

    // "修正编号" skips one number; from a copy another user has moved on
    // it is refused and the row re-read.
    EXPECT_THROW(ca.raiseByOne(), lc::ConflictError);
    EXPECT_EQ(counter("KH"), 3);
    EXPECT_FALSE(ca.dataset()->isEditing());
    ca.raiseByOne();
    EXPECT_EQ(counter("KH"), 4);
    EXPECT_EQ(ca.currentNumber(), "000004");

    // The correction panel: a typed value is posted; a stale one is refused
    // and the row re-read.
    lc::TableDataset* panel = ca.dataset();
    panel->edit();
    panel->fieldByName("Seri_Num")->setValue(10);
    ca.postCorrection();
    EXPECT_EQ(counter("KH"), 10);
    lc::TableDataset* stale = cb.dataset();   // still holds 3
    stale->edit();
    stale->fieldByName("Seri_Num")->setValue(20);
    EXPECT_THROW(cb.postCorrection(), lc::ConflictError);
    EXPECT_EQ(counter("KH"), 10);
    EXPECT_FALSE(stale->isEditing());
    EXPECT_EQ(cb.currentValue(), 10);
    panel->edit();
    panel->fieldByName("Seri_Num")->setValue(4);
    ca.postCorrection();

    // Close without saving: the number comes back and the record (if it
    // was posted meanwhile) goes.
    const QString number = ca.takeAndRaise();
    db().execute("INSERT INTO customer (cust_no, cust_company) VALUES (?, ?)", {number, "乙公司"});
    EXPECT_TRUE(ca.giveBack(number, "customer", "cust_no"));
    EXPECT_EQ(counter("KH"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customer"), 0);
}

TEST_P(DocumentCounterTest, DeliveryNoteCounter)
{
    QObject w;
    lc::DocumentCounter c("XSHT", &w, nullptr, lc::DocumentCounter::Form::DeliveryNote);
    c.open();
    const QDate today = QDate::currentDate();
    const QString number = c.takeAndRaise();
    EXPECT_EQ(number, today.toString("yyyyMMdd") + "-00001");
    EXPECT_EQ(counter("XSHT"), 2);
    // (No header table holds delivery notes yet; any header table will do.)
    EXPECT_TRUE(c.giveBack(number, "crukugoods", "rkgo_no"));
    EXPECT_EQ(counter("XSHT"), 1);
}

LC_BOTH_BACKENDS(DocumentCounterTest);

} // namespace
