// The scrap store from the main window, as a user works it: its hot-spots are
// hidden, so their handlers open the windows. A scrap goods is kept with a
// picture and its list printed, goods are received into the scrap store and
// issued from it, and the stock-out form is printed; the main goods table's
// stock never moves.
#include "app/Main.h"
#include "app_test_support.h"
#include "masterdata/Formgoodsbf.h"
#include "masterdata/Formsearchgoods.h"
#include "masterdata/goods_pictures.h"
#include "reports/page_model.h"
#include "stock/Formoutstockbf.h"
#include "stock/Formqtrukubf.h"
#include "ui/db_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// Fixture that gives each test a fresh main window over the test database, with goods pictures
// kept in a temporary folder that is removed with the fixture.
class ScrapStoreFlowTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        lc::app::registerProgramWindows();
        // The picture folder must exist before it is handed to the program, so a temporary
        // directory that could not be made stops the test here.
        ASSERT_TRUE(pictures.isValid());
        lc::setPictureFolder(pictures.path());
        main = new TfrmMain;
    }
    void TearDown() override
    {
        // main is a QPointer, so if the window is already gone this deletes null, which does
        // nothing.
        delete main.data();
        // The folder is reset so that later tests do not use a folder that is removed with this
        // fixture.
        lc::setPictureFolder({});
        AppTest::TearDown();
    }

    // Runs `handler` of the main window and drives the modal `W` it opens.
    template <class W>
    void openFromMain(void (TfrmMain::*handler)(), const std::function<void(W&)>& script)
    {
        bool opened = false;
        // The answer is queued before the handler runs, because the handler blocks in its modal
        // window; returning ModalCancel closes that window once the script has run.
        dialogs->answerModal([&](QWidget* win) -> int {
            opened = true;
            W* w = qobject_cast<W*>(win);
            // A window of the wrong type is reported by its class name, and the script is skipped
            // rather than run on a null pointer.
            EXPECT_NE(w, nullptr) << "opened instead: " << win->metaObject()->className();
            if (w)
                script(*w);
            return lc::ModalCancel;
        });
        (main->*handler)();
        // Fails when the handler returns without opening any modal window.
        EXPECT_TRUE(opened);
        EXPECT_TRUE(dialogs->failures().isEmpty()) << dialogs->failures().join('\n').toStdString();
    }
    void pick(lc::StockDocumentWindow& w, const QString& goods)
    {
        // The picker's answer is queued before the clicks below open it; it picks the row whose
        // ourserial is goods and accepts with ModalOk.
        dialogs->answerModal([goods](QWidget* f) -> int {
            auto* picker = qobject_cast<TfrmSearchGoods*>(f);
            EXPECT_NE(picker, nullptr);
            if (!picker)
                return lc::ModalCancel;
            lctest::clickRowsByValue(*picker->DBGrid1, QStringLiteral("ourserial"), {goods});
            return lc::ModalOk;
        });
        QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
        QTest::mouseClick(w.s_charuhang, Qt::LeftButton);
        // The quantity is selected so that the digits typed next replace it.
        w.quantityEdit()->selectAll();
    }
    // Stock of CP-001 in the scrap table goodsdetailbf, as opposed to the main goodsdetail.
    double scrapStock() { return db().scalar("select GoodsNum from goodsdetailbf where ourserial = 'CP-001'").toDouble(); }

    QPointer<TfrmMain> main;
    QTemporaryDir pictures;
};

TEST_F(ScrapStoreFlowTest, KeepReceiveIssueAndPrint)
{
    // The main table starts at 8, which the last check compares against to show that scrap moves
    // leave it alone.
    db().execute("insert into goodsdetail (ourserial, goodsnamecn, catavalue, GoodsNum) values ('CP-001', '台式电风扇', 1, 8)");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString photo = pictures.filePath("fan.jpg");
    ASSERT_TRUE(img.save(photo));

    openFromMain<TfrmGoodsbf>(&TfrmMain::Label25Click, [&](TfrmGoodsbf& w) {
        EXPECT_EQ(w.objectName(), "frmGoodsbf");
        // Answers the input prompt that the new-record click shows with the goods code.
        dialogs->answerInput("CP-001");
        QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
        // The entries are loaded first so that findText has texts to search.
        w.DBLookupComboBox3->loadEntries();
        w.DBLookupComboBox3->setCurrentIndex(w.DBLookupComboBox3->findText(QStringLiteral("成品")));
        // Setting the index does not emit activated, so it is emitted here as a user's pick would
        // emit it.
        emit w.DBLookupComboBox3->activated(w.DBLookupComboBox3->currentIndex());
        dialogs->answerFileName(photo);
        QTest::mouseClick(w.btnAddPic, Qt::LeftButton);
        QTest::mouseClick(w.s_baocun, Qt::LeftButton);
        EXPECT_EQ(w.CB_Pic->count(), 1);
        const lc::PageModel list = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, "scrap_goods_list", QSize(1000, 700));
        EXPECT_EQ(list.layoutName, "TfrmRGoodsprint");
        EXPECT_TRUE(list.pageCount() == 1 && list.pages[0].hasText("CP-001"));
    });
    // The picture row is still in the database after the window has closed.
    EXPECT_EQ(db().scalar("select count(*) from pic where pic_ourserial = 'CP-001'").toInt(), 1);

    openFromMain<Tfrmqtrukubf>(&TfrmMain::Label26Click, [&](Tfrmqtrukubf& w) {
        pick(w, "CP-001");
        QTest::keyClicks(w.quantityEdit(), "5");
        QTest::mouseClick(w.Button1, Qt::LeftButton);
    });
    // Receiving 5 into an empty scrap store leaves 5.
    EXPECT_EQ(scrapStock(), 5.0);

    openFromMain<TfrmOutStockbf>(&TfrmMain::Label24Click, [&](TfrmOutStockbf& w) {
        pick(w, "CP-001");
        QTest::keyClicks(w.quantityEdit(), "2");
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        const lc::PageModel form = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, "scrap_stock_out", QSize(1000, 560));
        EXPECT_EQ(form.layoutName, "TfrmRDOutstock");
        EXPECT_TRUE(form.pageCount() == 1 && form.pages[0].hasText(QStringLiteral("台式电风扇")));
    });
    // 5 received minus 2 issued leaves 3.
    EXPECT_EQ(scrapStock(), 3.0);
    EXPECT_EQ(db().scalar("select GoodsNum from goodsdetail where ourserial = 'CP-001'").toDouble(), 8.0);
    // No step showed a message.
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
}

} // namespace
