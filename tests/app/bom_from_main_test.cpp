// Bills of materials from the main window with the real windows: a structure
// is kept in the editor (modal, opened on its list page; non-modal from the
// stock page), a requirement list is computed and printed, and a product's
// materials are issued from the materials stock-out in one run.
#include "app/Main.h"
#include "app/window_factories.h"
#include "app_test_support.h"
#include "masterdata/Chanpinjiegou.h"
#include "masterdata/Formsearchgoods.h"
#include "production/Formqwuliao.h"
#include "reports/report_preview.h"
#include "stock/Formchuku.h"
#include "ui/db_widgets.h"
#include "ui/page_control.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

class BomFromMainTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        lc::app::registerProgramWindows();
        main = new TfrmMain;
        for (const char* g : {"M1", "M2"})
            db().execute("INSERT INTO goodsdetail (ourserial, goodsnamecn, catavalue, GoodsNum) VALUES (?, ?, 3, 100)",
                         {QString(g), QStringLiteral("材料") + g});
        db().execute("INSERT INTO goodsdetail (ourserial, goodsnamecn, catavalue, GoodsNum) VALUES ('P', '风扇', 1, 0)");
    }
    void TearDown() override
    {
        delete main.data();
        lc::app::clearWindowFactories();
        AppTest::TearDown();
    }

    // Runs `script` on the modal window `handler` opens, which must be a `W`.
    template <class W>
    void openFromMain(void (TfrmMain::*handler)(), const std::function<void(W&)>& script)
    {
        bool opened = false;
        dialogs->answerModal([&](QWidget* win) -> int {
            opened = true;
            W* w = qobject_cast<W*>(win);
            EXPECT_NE(w, nullptr) << "opened instead: " << win->metaObject()->className();
            if (w) {
                EXPECT_EQ(w->parentWidget(), main.data());
                script(*w);
            }
            return lc::ModalCancel;
        });
        (main->*handler)();
        EXPECT_TRUE(opened);
    }
    static void type(QLineEdit* e, const QString& text)
    {
        e->selectAll();
        QTest::keyClicks(e, text);
    }

    QPointer<TfrmMain> main;
};

TEST_F(BomFromMainTest, KeepAStructureComputeRequirementsAndIssueMaterials)
{
    // The editor from the left column opens on its list page.
    openFromMain<TfrmChanpinJiegou>(&TfrmMain::Label6Click, [&](TfrmChanpinJiegou& w) {
        EXPECT_EQ(w.PageControl1->currentIndex(), 0);
        w.s_xinjian->click();
        type(w.DBEdit1, "P");
        pickGoods({"M1", "M2"});
        w.SpeedButton7->click();
        type(w.DBEdit3, "2");
        w.SpeedButton1->click();
        type(w.DBEdit3, "0.5");
        w.SpeedButton1->click();
    });
    EXPECT_EQ(db().scalar("SELECT SUM(cpjg_num) FROM chanpinjiegou WHERE cpjg_ourserial = 'P'").toDouble(), 2.5);

    // The requirement list for 10 products, printed with the stock.
    openFromMain<TfrmQwuliao>(&TfrmMain::Label8Click, [&](TfrmQwuliao& w) {
        pickGoods({"P"});
        w.s_charuhang->click();
        type(w.DBEdit1, "10");
        w.Button1->click();
        const lc::PageModel pages = lctest::printThroughPreview(*dialogs, w.SpeedButton2, &w, "bom_e2e_wuliao",
                                                                QSize(800, 1000));
        ASSERT_EQ(pages.pageCount(), 1);
        const QStringList texts = pages.pages[0].texts();
        EXPECT_TRUE(texts.contains("材料M1") && texts.contains("20") && texts.contains("5") && texts.contains("100"))
            << texts.join("|").toStdString();
    });

    // The materials of 10 products issued in one run.
    openFromMain<TfrmChuku>(&TfrmMain::Image8Click, [&](TfrmChuku& w) {
        w.s_xinjian->click();
        w.SpeedButton2Click();
        w.Edit3->setText("P");
        w.Edit4->setText("10");
        w.Button3->click();
        EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 2);
    });
    EXPECT_EQ(db().scalar("SELECT GoodsNum FROM goodsdetail WHERE ourserial = 'M1'").toDouble(), 80.0);
    EXPECT_EQ(db().scalar("SELECT GoodsNum FROM goodsdetail WHERE ourserial = 'M2'").toDouble(), 95.0);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();

    // The production page's hot-spot opens the editor too; the stock page's
    // opens it without owner, 700 x 550, freed when closed.
    openFromMain<TfrmChanpinJiegou>(&TfrmMain::Image19Click, [](TfrmChanpinJiegou&) {});
    main->Label18Click();
    QPointer<TfrmChanpinJiegou> free;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<TfrmChanpinJiegou*>(top))
            free = w;
    ASSERT_TRUE(free);
    EXPECT_EQ(free->size(), QSize(700, 550));
    free->exit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(free.isNull());
}

} // namespace
