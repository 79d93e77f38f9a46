// The warehouse statistics window: closing a month from each half, the
// refusal of a month already closed, deleting it, and the month's report.
#include "stock/Formqcangkutongji.h"
#include "stock_window_fixture.h"

#include <QDateEdit>

namespace {

// Seeds one March 2024 movement per table for a finished goods F1 (stock 100, in 30, out 50) and a
// material M1 (stock 10, in 4), so each half of the window has exactly one month to close.
class StockClosingWindowTest : public StockWindowTest {
protected:
    void seed() override
    {
        // The base seed runs first, so the rows below are added to whatever it sets up.
        StockWindowTest::seed();
        // F1 of the finished-goods category of a new database (成品, 1).
        db().execute("INSERT INTO goodsdetail (ourserial, catavalue, goodsnamecn, goodsspec, GoodsNum) VALUES "
                     "('F1', 1, '电机', 'Φ80', 100), ('M1', 3, '铜线', '2mm', 10)");
        db().execute("INSERT INTO rukugoodsinfoqt (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) VALUES "
                     "('000001', 'F1', 30, '2024-03-02')");
        db().execute("INSERT INTO chukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) VALUES "
                     "('000001', 'F1', 50, '2024-03-30')");
        db().execute("INSERT INTO crukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) VALUES "
                     "('000001', 'M1', 4, '2024-03-02')");
    }
    // Covers 1 to 31 March, so both the 2nd and the 30th fall inside the closed range.
    static void range(QDateEdit* from, QDateEdit* to)
    {
        from->setDate(QDate(2024, 3, 1));
        to->setDate(QDate(2024, 3, 31));
    }
    void click(QPushButton* b, const QString& message)
    {
        // Clearing first makes the check below see only this click's box, and exactly one of it.
        dialogs->clearShown();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(dialogs->messages(), QStringList{message});
    }
};

TEST_P(StockClosingWindowTest, CloseRefuseDeleteAndPrintAMonth)
{
    // A February row from another month, which must survive the March delete below.
    db().execute("INSERT INTO temp_crknum (ourserial, cz_month) VALUES ('OLD', '2024-02')");
    TfrmQCangkutongji w;
    EXPECT_EQ(w.objectName(), "frmQCangkutongji");
    EXPECT_EQ(w.DateTimePicker1->date(), QDate::currentDate());
    // Opened on the pickers' month only, never the whole table.
    EXPECT_TRUE(w.Q_crknum->isActive());
    EXPECT_EQ(w.Q_crknum->recordCount(), 0);

    range(w.DateTimePicker1, w.DateTimePicker3);
    click(w.Button3, "提交成功");
    EXPECT_EQ(count("SELECT COUNT(*) FROM temp_crknum WHERE cz_month = '2024-03'"), 1);
    // 120 is 100 − 30 + 50: the current stock with the month's 30 received taken off and its 50
    // issued added back.
    EXPECT_EQ(scalar("SELECT skucun_num FROM temp_crknum WHERE ourserial = 'F1'").toDouble(), 120.0);
    // A second submit for the same month is refused and leaves the single March row as it was.
    click(w.Button3, "该月份已经上报，要重新上报，先要删除");
    EXPECT_EQ(count("SELECT COUNT(*) FROM temp_crknum WHERE cz_month = '2024-03'"), 1);

    // The month's report, with the goods' names and figures.
    const lc::PageModel pages = lctest::printThroughPreview(*dialogs, w.Button1, &w, "stock_closing_finished",
                                                            QSize(800, 900));
    ASSERT_EQ(pages.pageCount(), 1);
    const QStringList details = pages.pages[0].texts(lc::ReportBandType::Detail);
    // Row number, goods, name, spec, the month's 30 in, 50 out and the current stock of 100.
    EXPECT_EQ(details, QStringList({"1", "F1", "电机", "Φ80", "30", "50", "100"}));

    click(w.Button4, "删除成功");
    EXPECT_EQ(count("SELECT COUNT(*) FROM temp_crknum WHERE cz_month = '2024-03'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM temp_crknum"), 1);   // other months stay
    // Deleting a month that has no rows still reports success.
    click(w.Button4, "删除成功");                              // also when nothing was there
    click(w.Button3, "提交成功");

    // The materials half on its own pickers.
    range(w.DateTimePicker2, w.DateTimePicker4);
    // The materials half reads only the materials stock-in lines, so M1 gets its 4 and F1 gets no
    // row.
    click(w.Button5, "提交成功");
    EXPECT_EQ(scalar("SELECT ruku_num FROM temp_ccrknum WHERE ourserial = 'M1' AND cz_month = '2024-03'").toDouble(), 4.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM temp_ccrknum WHERE ourserial = 'F1'"), 0);
    const lc::PageModel materials = lctest::printThroughPreview(*dialogs, w.Button2, &w, "stock_closing_materials",
                                                                QSize(800, 900));
    EXPECT_TRUE(materials.pages.value(0).texts(lc::ReportBandType::Detail).contains("铜线"));
    click(w.Button6, "删除成功");
    // Only March rows existed in the materials table, so the delete empties it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM temp_ccrknum"), 0);
    shot(w, "stock_closing");
}

LC_BOTH_BACKENDS(StockClosingWindowTest);

} // namespace
