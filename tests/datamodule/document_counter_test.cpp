// Document counters: number formats, New storing the header and raising the
// counter together, the give-back at close, two users of one category, and a
// counter that goes on after the server was down.
#include "datamodule/document_counter.h"
#include "business_db_test.h"

#include <QObject>
#include <QThread>
#include <functional>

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

TEST_P(DocumentCounterTest, StaleWindowIsRefusedAndStoresNothing)
{
    auto second = lctest::openSecond(db());
    Window a("CRK", db(), "crukugoods");
    Window b("CRK", *second, "crukugoods");   // another user, same counter value

    EXPECT_EQ(a.counter.newDocument(a.header, "rkgo_no"), "000001");
    // b still holds 1: its header "000001" is refused by the database.
    EXPECT_THROW(b.counter.newDocument(b.header, "rkgo_no"), lc::DataError);
    EXPECT_EQ(counter("CRK"), 2);
    EXPECT_EQ(headers("000001"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM crukugoods"), 1);
    EXPECT_FALSE(b.header.isEditing());
    EXPECT_FALSE(b.counter.dataset()->isEditing());
    EXPECT_EQ(b.header.recordCount(), 0);   // the refused row is not on show

    // The refusal re-read the counter, so b's next New goes on from there.
    EXPECT_EQ(b.counter.newDocument(b.header, "rkgo_no"), "000002");
    EXPECT_EQ(counter("CRK"), 3);
}

TEST_P(DocumentCounterTest, RefusedRaiseRollsBackTheHeader)
{
    Window w("CK", db(), "chukugoods");
    // Another user moves the counter after this window read it.
    auto other = lctest::openSecond(db());
    other->execute("UPDATE Serial SET Seri_Num = 5 WHERE seri_cata = 'CK'");

    const QDate today = QDate::currentDate();
    EXPECT_THROW(w.counter.newDocument(w.header, "ckgo_no",
                                       [&] { w.header.fieldByName("ckgo_date")->setAsDate(today); }),
                 lc::DataError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM chukugoods"), 0);
    EXPECT_EQ(w.header.recordCount(), 0);
    EXPECT_FALSE(w.header.isEditing());
    EXPECT_EQ(counter("CK"), 5);
    EXPECT_FALSE(w.counter.dataset()->isEditing());
    EXPECT_EQ(w.counter.currentValue(), 5);   // re-read

    EXPECT_EQ(w.counter.newDocument(w.header, "ckgo_no"), "000005");
    EXPECT_EQ(counter("CK"), 6);
    EXPECT_EQ(w.header.fieldByName("ckgo_no")->asString(), "000005");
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
    QThread::msleep(1100);   // past the pause before a refused connection is tried again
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
    // The other user's raise from the same value is refused, not lost.
    EXPECT_THROW(cb.takeAndRaise(), lc::ConflictError);
    EXPECT_EQ(counter("KH"), 2);
    EXPECT_FALSE(cb.dataset()->isEditing());
    EXPECT_EQ(cb.takeAndRaise(), "000002");

    // "修正编号" skips one number.
    ca.reread();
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
