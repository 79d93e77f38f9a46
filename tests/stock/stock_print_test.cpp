// Printing from the stock-out windows: each window prints the document it has
// on show through the stock-out form, the print waits for an unsaved line, and
// every shipped layout finds its datasets and fields in the windows that open
// it.
#include "masterdata/Formgoods.h"
#include "masterdata/Formgoodsbf.h"
#include "reports/report_preview.h"
#include "reports/report_renderer.h"
#include "reports/report_window.h"
#include "stock/Formchuku.h"
#include "stock/Formchukub.h"
#include "stock/Formoutstock.h"
#include "stock/Formoutstockbf.h"
#include "stock_window_fixture.h"

#include <functional>
#include <iostream>

namespace {

using lc::PageModel;
using lc::ReportBandType;

const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

class StockPrintTest : public StockWindowTest {
protected:
    // Presses the window's print button and returns what its preview showed;
    // the preview is closed by the script. With SHOT_DIR set the preview and
    // its pages are saved as <name>_preview.png and <name>_p<N>.png.
    PageModel printFrom(lc::StockDocumentWindow& w, const QString& name)
    {
        EXPECT_TRUE(w.s_dayin->isEnabled());
        return lctest::printThroughPreview(*dialogs, w.s_dayin, &w, name, QSize(1000, 560));
    }
};

LC_BOTH_BACKENDS(StockPrintTest);

struct StockOutCase {
    const char* name;
    std::function<lc::StockDocumentWindow*()> make;
    const char* category;
    int firstNumber;
    QStringList goods;       // picked in this order
    QStringList quantities;  // saved for them
};

// The three printing stock-out windows are open at once, each on its own
// document; each print shows that window's number, date and lines only.
TEST_P(StockPrintTest, EachStockOutWindowPrintsTheDocumentOnShow)
{
    addGoods("P1", 50.0, QStringLiteral("成品电风扇"));
    addGoods("M1", 100.0, QStringLiteral("紫铜漆包线"));
    addGoods("M2", 100.0, QStringLiteral("十字螺丝M3"));
    addGoods("S1", 20.0, QStringLiteral("电机外壳"));
    const StockOutCase cases[] = {
        {"finished", [] { return new TfrmOutStock; }, "CK", 7, {"P1"}, {"5"}},
        {"materials", [] { return new TfrmChuku; }, "CCK", 12, {"M1", "M2"}, {"3.5", "40"}},
        {"semi", [] { return new TfrmChukub; }, "BCK", 30, {"S1"}, {"2"}},
    };
    std::vector<std::unique_ptr<lc::StockDocumentWindow>> windows;
    QStringList numbers;
    for (const StockOutCase& c : cases) {
        setCounter(c.category, c.firstNumber);
        windows.emplace_back(c.make());
        lc::StockDocumentWindow& w = *windows.back();
        numbers << newDocumentWithLines(w, c.goods);
        w.Q_GoodsInfo->first();
        for (const QString& q : c.quantities)
            saveQuantity(w, q);   // each save moves on to the next line
    }
    ASSERT_EQ(numbers, (QStringList{"000007", "000012", "000030"}));
    ASSERT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();

    for (size_t i = 0; i < std::size(cases); ++i) {
        const StockOutCase& c = cases[i];
        SCOPED_TRACE(c.name);
        lc::StockDocumentWindow& w = *windows[i];
        w.Q_GoodsInfo->first();
        const int row = w.Q_GoodsInfo->currentRow();

        const PageModel m = printFrom(w, QStringLiteral("stock_out_%1").arg(QLatin1String(c.name)));
        ASSERT_EQ(m.pageCount(), 1);
        EXPECT_EQ(m.layoutName, "TfrmRDOutstock");
        const lc::ReportPage& p = m.pages[0];
        const QStringList header = p.texts(ReportBandType::PageHeader);
        EXPECT_EQ(header.value(0), "出库单");
        EXPECT_EQ(header.value(1), "编号");
        EXPECT_EQ(header.value(2), numbers[int(i)]);
        EXPECT_EQ(header.value(5), "要货单位：");
        EXPECT_EQ(p.texts(ReportBandType::ColumnHeader),
                  (QStringList{"日 期", "品 名及规 格", "数 量", "备    注"}));
        QStringList detail;
        for (int k = 0; k < c.goods.size(); ++k) {
            const QString name = scalar("SELECT goodsnamecn FROM goodsdetail WHERE ourserial = ?", {c.goods[k]})
                                     .toString();
            detail << kToday << name << c.quantities[k] << QString();
        }
        EXPECT_EQ(p.texts(ReportBandType::Detail), detail);
        // Nothing of the other windows' documents.
        for (size_t j = 0; j < std::size(cases); ++j)
            if (j != i) {
                EXPECT_FALSE(p.hasText(numbers[int(j)]));
                for (const QString& g : cases[j].goods)
                    EXPECT_FALSE(p.texts().join('|').contains(
                        scalar("SELECT goodsnamecn FROM goodsdetail WHERE ourserial = ?", {g}).toString()));
            }
        EXPECT_TRUE(p.hasText("发货人："));
        EXPECT_TRUE(p.hasText("四联黄色"));
        // Printing reads the lines without moving the window's cursor.
        EXPECT_EQ(w.Q_GoodsInfo->currentRow(), row);
        EXPECT_FALSE(w.Q_GoodsInfo->isEditing());
    }
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
}

// A document opened from the list prints the header's own date and the
// requesting unit, which the windows never write but the form shows.
TEST_P(StockPrintTest, DocumentOpenedFromTheListPrintsItsHeader)
{
    addGoods("M1", 100.0, QStringLiteral("紫铜漆包线"));
    db().execute("INSERT INTO cchukugoods (ckgo_no, ckgo_date, ckgo_yaohuodanwei) VALUES (?, ?, ?)",
                 {"000003", QDateTime(QDate(2024, 2, 1), QTime(9, 30)), "装配一组"});
    db().execute("INSERT INTO cchukugoods (ckgo_no, ckgo_date, ckgo_yaohuodanwei) VALUES (?, ?, ?)",
                 {"000004", QDateTime(QDate(2024, 2, 5), QTime(8, 0)), "装配二组"});
    db().execute("INSERT INTO cchukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) VALUES (?, ?, ?, ?)",
                 {"000003", "M1", 12.0, QDate(2024, 2, 3)});
    db().execute("INSERT INTO cchukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum, goin_riqi) VALUES (?, ?, ?, ?)",
                 {"000004", "M1", 7.0, QDate(2024, 2, 6)});

    TfrmChuku w;
    ASSERT_TRUE(w.Q_GoodsInfolb->locate("goin_no", "000003"));
    w.DBGrid1DblClick();
    ASSERT_EQ(w.DBEdit1->text(), "000003");
    const PageModel m = printFrom(w, QStringLiteral("stock_out_from_list"));
    ASSERT_EQ(m.pageCount(), 1);
    const lc::ReportPage& p = m.pages[0];
    EXPECT_TRUE(p.hasText("000003"));
    EXPECT_TRUE(p.hasText("装配一组"));
    // The date column is the document's date, not the line's.
    EXPECT_EQ(p.texts(ReportBandType::Detail), (QStringList{"2024-02-01", "紫铜漆包线", "12", QString()}));
    EXPECT_FALSE(p.hasText("000004"));
    EXPECT_FALSE(p.hasText("装配二组"));
}

// While a line is unsaved the print is refused before any report exists
// (an unexpected preview would fail the scripted dialogs); once saved it prints.
TEST_P(StockPrintTest, UnsavedLineRefusesThePrint)
{
    addGoods("M1", 10.0, QStringLiteral("紫铜漆包线"));
    TfrmChukub w;
    newDocumentWithLines(w, {"M1"});
    typeQuantity(w, "4");
    ASSERT_TRUE(w.Button1->isEnabled());
    QTest::mouseClick(w.s_dayin, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages(), QStringList{"请先保存商品信息，然后在打印"});
    EXPECT_TRUE(w.Q_GoodsInfo->isEditing());   // the typed quantity is kept
    EXPECT_EQ(stockOf("M1").toDouble(), 10.0);

    QTest::mouseClick(w.Button1, Qt::LeftButton);
    const PageModel m = printFrom(w, QStringLiteral("stock_out_after_save"));
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_EQ(m.pages[0].texts(ReportBandType::Detail), (QStringList{kToday, "紫铜漆包线", "4", QString()}));
}

// Every layout the program ships names datasets and fields that its opening
// windows offer: the layout's window name is a real window's, and each dataset
// is found, open, with each field the layout reads.
TEST_P(StockPrintTest, EveryLayoutFitsTheWindowsThatOpenIt)
{
    using Factory = std::function<QWidget*()>;
    const QMap<QString, QList<Factory>> openers{
        {"TfrmRDOutstock",
         {[] { return new TfrmOutStock; }, [] { return new TfrmChuku; }, [] { return new TfrmChukub; },
          [] { return new TfrmOutStockbf; }}},
        {"TfrmRGoodsprint", {[] { return new TfrmGoods; }, [] { return new TfrmGoodsbf; }}},
    };
    const QStringList layouts = lc::ReportLayout::availableLayouts();
    for (const QString& name : openers.keys())
        EXPECT_TRUE(layouts.contains(name)) << name.toStdString();
    for (const QString& name : layouts) {
        SCOPED_TRACE(name.toStdString());
        if (!openers.contains(name)) {
            // Layouts of windows outside the stock and goods folders are
            // checked by those windows' own tests.
            std::cout << "[ note ] no opener here for " << name.toStdString() << "\n";
            continue;
        }
        const lc::ReportLayout layout = lc::ReportLayout::load(name);
        QStringList instances;
        for (const QString& ds : layout.datasetNames())
            instances << lc::splitDatasetName(ds).first;
        instances.removeDuplicates();
        QStringList openerNames;
        for (const Factory& make : openers[name]) {
            std::unique_ptr<QWidget> w(make());
            SCOPED_TRACE(w->objectName().toStdString());
            openerNames << w->objectName();
            lc::ReportWindow report(name, w.get());
            for (const QString& ds : layout.datasetNames()) {
                lc::Dataset* d = report.dataset(ds);
                ASSERT_NE(d, nullptr) << ds.toStdString();
                EXPECT_TRUE(d->isActive()) << ds.toStdString();
            }
            EXPECT_EQ(report.contractProblems(), QStringList());
            EXPECT_NO_THROW(report.pageModel());
        }
        for (const QString& inst : instances)
            EXPECT_TRUE(openerNames.contains(inst)) << "layout names window " << inst.toStdString();
    }
}

} // namespace
