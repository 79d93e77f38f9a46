// The main window: the delivered layout, the page switching of the left
// column, every hot-spot's hide-first rule and the window it opens, the
// non-modal windows, and the ways out.
#include "app/Main.h"
#include "app/main_parts.h"
#include "app_test_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <set>

namespace {

// Holds what the answer set up by expectModal sees of each window at the moment it is run modally:
// the object name (which registerModal sets to the class name), the parent, the geometry and the
// current index of its tab widget "PageControl1", or -1 when the window has none.
struct Opened {
    QString cls;
    QWidget* owner = nullptr;
    QRect geometry;
    int page = -1;
};

// Each test gets its own TfrmMain, resized to 1200 x 860 and shown. TearDown deletes it along with
// every window the registered factories made. Windows that already deleted themselves are held by
// QPointer and read as null, so deleting them again does nothing.
class MainWindowTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        w = new TfrmMain;
        w->resize(1200, 860);
        w->show();
    }
    void TearDown() override
    {
        // After the exit tests the main window has deleted itself, so w.data() is null here and
        // the delete is a no-op.
        delete w.data();
        // Dialogs that were deleted on closing are already null here; only windows still alive are
        // freed.
        for (QPointer<QWidget>& p : made)
            delete p.data();
        AppTest::TearDown();
    }

    // A stand-in for a window of another subsystem, with a page control
    // standing on its second page.
    void registerModal(const QString& cls)
    {
        // The factory captures cls and uses it as the object name of each dialog it makes, so
        // expectModal can report which class the main window asked for.
        lc::app::registerWindow(cls, [this, cls](QWidget* owner) {
            auto* d = new QDialog(owner);
            d->setObjectName(cls);
            auto* pages = new QTabWidget(d);
            pages->setObjectName("PageControl1");
            pages->addTab(new QWidget, "1");
            pages->addTab(new QWidget, "2");
            // The dialog starts on its second tab. If the opener moved it to the first tab,
            // expectModal records page 0; if it left the tab alone, it records page 1. The
            // firstPage column of the hot-spot table checks this.
            pages->setCurrentIndex(1);
            // Tracking each dialog lets TearDown free leftovers and lets a test check, through
            // made.last().isNull(), that the main window deleted the dialog after it closed.
            made << QPointer<QWidget>(d);
            return d;
        });
    }
    void expectModal()
    {
        // The callback receives each window that is run modally. It records that window's state
        // and answers ModalOk. A test calls expectModal before each opening it wants to observe.
        dialogs->answerModal([this](QWidget* win) {
            Opened o;
            o.cls = win->objectName();
            o.owner = win->parentWidget();
            o.geometry = win->geometry();
            if (auto* pages = win->findChild<QTabWidget*>("PageControl1"))
                o.page = pages->currentIndex();
            opened << o;
            return int(lc::ModalOk);
        });
    }
    void registerNonModal(const QString& cls)
    {
        // A non-modal window is a plain widget parented to the given owner and tracked in made.
        // Its object name is the class name it was registered under.
        lc::app::registerWindow(cls, [this, cls](QWidget* owner) {
            auto* win = new QWidget(owner);
            win->setObjectName(cls);
            made << QPointer<QWidget>(win);
            return win;
        });
    }

    // Making all four pages visible before each handler call means hiddenPages afterwards lists
    // exactly the pages that handler hid.
    void showAllPages()
    {
        for (QWidget* p : pages())
            p->show();
    }
    // Only these four pages are counted by showAllPages and hiddenPages; Panel3 is not among them.
    QList<QWidget*> pages() { return {w->Panel1, w->Panel2, w->Panel4, w->Panel5}; }
    // isHidden reads each page's own hidden flag, so the result does not depend on whether the
    // main window itself is on screen.
    std::set<QString> hiddenPages()
    {
        std::set<QString> r;
        for (QWidget* p : pages())
            if (p->isHidden())
                r.insert(p->objectName());
        return r;
    }
    // findChild searches the main window's whole tree by object name and returns null when no
    // child has that name.
    QWidget* child(const QString& name) { return w->findChild<QWidget*>(name); }

    // Held in a QPointer so that, once the window deletes itself, the pointer turns null instead
    // of dangling.
    QPointer<TfrmMain> w;
    QList<Opened> opened;
    QList<QPointer<QWidget>> made;
};

TEST_F(MainWindowTest, DeliveredLayout)
{
    // frmMain is the global pointer that refers to the main window, and it must be this instance.
    EXPECT_EQ(frmMain, w.data());
    EXPECT_EQ(w->objectName(), "frmMain");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ORV仓库管理软件"));
    EXPECT_NE(w->mdiArea(), nullptr);

    // The stock page on top; sales and purchasing hidden; production present but below.
    EXPECT_EQ(hiddenPages(), (std::set<QString>{"Panel2", "Panel5"}));
    // QObject::children() lists widgets in stacking order, with a raised widget moved to the end.
    // A higher index therefore means higher in the stack, so Panel1 lies above Panel4.
    const QObjectList siblings = w->Panel1->parentWidget()->children();
    EXPECT_GT(siblings.indexOf(w->Panel1), siblings.indexOf(w->Panel4));
    EXPECT_EQ(w->Panel1->size(), QSize(850, 645));
    EXPECT_EQ(w->Panel2->size(), QSize(840, 645));
    EXPECT_EQ(w->Panel3->width(), 161);

    // visible is compared with the control's own hidden flag, not with isVisible, so controls on a
    // hidden page are still judged by their own setting.
    struct Vis {
        const char* name;
        bool visible;
        bool enabled;
    } controls[] = {
        {"Label1", true, true},   {"Label5", true, true},   {"Label9", true, true},
        {"Label3", false, false}, {"Label4", false, false}, {"Label2", false, false},
        {"Label6", false, true},  {"Label8", false, true},
        {"Image20", true, true},  {"Image7", true, true},   {"Image8", true, true},
        {"Image5", true, true},   {"Image6", true, true},   {"Image22", false, true},
        {"Image26", false, true}, {"Label21", false, false}, {"Label7", true, true},
        {"Image3", false, true},  {"Image15", true, true},  {"Label25", false, true},
        {"Label26", false, true}, {"Label24", false, true}, {"Label13", true, true},
        {"Label16", true, true},  {"Label17", true, true},  {"Label18", true, true},
        {"Label11", true, true},  {"Label15", true, true},  {"Label14", true, true},
        {"Image9", true, true},   {"Image11", true, true},  {"Image24", true, true},
        {"Label19", true, true},  {"Label20", true, true},  {"Image10", true, true},
        {"Image12", true, true},  {"Image25", true, true},  {"Label28", true, true},
        {"Label23", true, true},  {"Image16", true, true},  {"Image19", true, true},
        {"Image17", false, true}, {"Image18", false, true}, {"Image21", false, true},
        {"Image14", true, true},  {"Panel6", true, true},   {"Panel7", true, true},
        {"Panel8", true, true},   {"Panel9", true, true},
    };
    // ASSERT stops at the first name that is not found, because the checks below dereference x.
    for (const Vis& c : controls) {
        QWidget* x = child(c.name);
        ASSERT_NE(x, nullptr) << c.name;
        EXPECT_EQ(!x->isHidden(), c.visible) << c.name;
        EXPECT_EQ(x->isEnabled(), c.enabled) << c.name;
    }
    // Label13's caption is only spaces, yet it remains a hot-spot: Label13Click opens the stock
    // summary window later on.
    EXPECT_EQ(qobject_cast<QLabel*>(child("Label13"))->text(), QStringLiteral("         "));
    EXPECT_EQ(qobject_cast<QLabel*>(child("Label9"))->text(), QStringLiteral("退   出"));

    // The menu bar's ten entries; only "退出" has an action.
    QStringList captions;
    // None of the ten menu bar entries has a submenu.
    for (QAction* a : w->menuBar()->actions()) {
        captions << a->text();
        EXPECT_EQ(a->menu(), nullptr);
    }
    EXPECT_EQ(captions, QStringList({"基础设置", "购销管理", "生产管理", "库存管理", "工资结算", "财务管理",
                                     "系统维护", "背景设置", "帮助", "退出"}));
    EXPECT_EQ(w->N10->text(), QStringLiteral("退出"));
    // The popup menu is attached to nothing.
    EXPECT_EQ(w->PopupMenu1->actions().size(), 2);
    EXPECT_EQ(w->N11->text(), QStringLiteral("收款单"));
    EXPECT_EQ(w->N12->text(), QStringLiteral("领款单"));
    // With DefaultContextMenu the window does not show its own actions on a right click, so
    // PopupMenu1 does not appear by that route.
    EXPECT_EQ(w->contextMenuPolicy(), Qt::DefaultContextMenu);

    apptest::shot(*w, "main");
    // Each handler switches the visible page, so the three screenshots that follow capture the
    // sales, purchasing and production pages in turn.
    w->Label2Click();
    apptest::shot(*w, "main_sales");
    w->Label3Click();
    apptest::shot(*w, "main_purchasing");
    w->Label4Click();
    apptest::shot(*w, "main_production");
}

// Each page handler leaves its own page visible and hides the other three. invokeMethod returns
// false when no slot of that name exists, which the ASSERT catches.
TEST_F(MainWindowTest, LeftColumnSwitchesPages)
{
    struct Case {
        const char* slot;
        const char* shown;
    } cases[] = {{"Label3Click", "Panel5"}, {"Label4Click", "Panel4"}, {"Label2Click", "Panel2"},
                 {"Label5Click", "Panel1"}};
    for (const Case& c : cases) {
        showAllPages();
        ASSERT_TRUE(QMetaObject::invokeMethod(w, c.slot));
        std::set<QString> expected = {"Panel1", "Panel2", "Panel4", "Panel5"};
        expected.erase(c.shown);
        EXPECT_EQ(hiddenPages(), expected) << c.slot;
    }

    // A blank strip hides every page; "库存管理" brings the stock page back.
    QTest::mouseClick(child("Label11"), Qt::LeftButton);
    // Clicking the blank strip Label11 hides all four pages.
    EXPECT_EQ(hiddenPages().size(), 4u);
    QTest::mouseClick(child("Label5"), Qt::LeftButton);
    EXPECT_EQ(hiddenPages(), (std::set<QString>{"Panel2", "Panel4", "Panel5"}));
    EXPECT_FALSE(w->Panel1->isHidden());

    // Label14 has no action.
    showAllPages();
    QTest::mouseClick(child("Label14"), Qt::LeftButton);
    EXPECT_TRUE(hiddenPages().empty());
}

// Each case runs three times. First with no factory registered, which only hides pages. Then
// through the slot with a registered dialog. Then through the control itself. For example,
// Image24Click hides only Panel1 and Panel4, so Panel2 and Panel5 stay shown.
TEST_F(MainWindowTest, HotSpotsHidePagesThenOpenTheirWindowModally)
{
    using S = std::set<QString>;
    struct Case {
        const char* slot;
        S hides;
        const char* cls;
        // firstPage marks openers that switch the dialog to its first tab. geometry defaults to an
        // empty QRect, which is invalid, so the geometry is checked only where a case gives one.
        bool firstPage = false;
        QRect geometry = {};
    } cases[] = {
        {"Label1Click", {}, "TfrmBaseSetting"},
        {"Label6Click", {}, "TfrmChanpinJiegou", true},
        {"Label8Click", {}, "TfrmQwuliao"},
        {"Image20Click", {"Panel5", "Panel2", "Panel4"}, "TfrmGoods", false, QRect(50, 0, 820, 680)},
        {"Image7Click", {"Panel5", "Panel2", "Panel4"}, "TfrmRuku"},
        {"Image8Click", {"Panel5", "Panel2", "Panel4"}, "TfrmChuku"},
        {"Image5Click", {"Panel5", "Panel2", "Panel4"}, "Tfrmqtruku"},
        {"Image6Click", {"Panel5", "Panel2", "Panel4"}, "TfrmOutStock"},
        {"Image22Click", {"Panel5", "Panel2", "Panel4"}, "TfrmRukub"},
        {"Image26Click", {"Panel5", "Panel2", "Panel4"}, "TfrmChukub"},
        {"Label21Click", {"Panel5", "Panel2", "Panel4"}, "Tfrmtchuku"},
        {"Label7Click", {"Panel5", "Panel2", "Panel4"}, "TfrmSupplier"},
        {"Image3Click", {"Panel2", "Panel4", "Panel5"}, "Tfrmprice"},
        {"Image15Click", {"Panel2", "Panel4", "Panel5"}, "TfrmQCangkutongji"},
        {"Label25Click", {"Panel1", "Panel2", "Panel4"}, "TfrmGoodsbf"},
        {"Label26Click", {"Panel1", "Panel2", "Panel4"}, "Tfrmqtrukubf"},
        {"Label24Click", {"Panel1", "Panel2", "Panel4"}, "TfrmOutStockbf"},
        {"Image9Click", {"Panel1", "Panel4", "Panel5"}, "TfrmSaleRecord", true},
        {"Image11Click", {"Panel1", "Panel4", "Panel5"}, "TfrmSale"},
        {"Image24Click", {"Panel1", "Panel4"}, "TfrmFYJiezhang"},
        {"Label19Click", {"Panel1", "Panel4", "Panel5"}, "TfrmCompanyInfo"},
        {"Label20Click", {"Panel1", "Panel4", "Panel5"}, "TfrmCustomer"},
        {"Image10Click", {"Panel1", "Panel2", "Panel4"}, "TfrmCaigouRecord"},
        {"Image12Click", {"Panel1", "Panel2", "Panel4"}, "TfrmCaigou"},
        {"Image25Click", {"Panel1", "Panel2", "Panel4"}, "TfrmFCYJiezhang"},
        {"Label28Click", {"Panel1", "Panel4", "Panel5"}, "TfrmCompanyInfo"},
        {"Label23Click", {"Panel1", "Panel2", "Panel4"}, "TfrmSupplier"},
        {"Image16Click", {"Panel1", "Panel2"}, "TfrmShengchanJihua"},
        {"Image19Click", {"Panel1", "Panel2"}, "TfrmChanpinJiegou"},
        {"Image17Click", {"Panel1", "Panel2", "Panel5"}, "TfrmShengchanJiegou"},
        {"Image18Click", {"Panel1", "Panel2"}, "Tfrmgongxu", true},
        {"Image21Click", {"Panel1", "Panel2"}, "Tfrmgongxuliucheng", true},
        {"N11Click", {}, "TfrmShoukuan"},
        {"N12Click", {}, "TfrmPiaojuDayin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // Without a registered window the hot-spot only hides the pages.
        showAllPages();
        ASSERT_TRUE(QMetaObject::invokeMethod(w, c.slot));
        EXPECT_EQ(hiddenPages(), c.hides);
        // Opening a class with no registered factory must not leave any failure in the dialogs
        // record.
        EXPECT_TRUE(dialogs->failures().isEmpty());

        registerModal(c.cls);
        expectModal();
        // Clearing the list means index 0 holds only the window opened by this call.
        opened.clear();
        showAllPages();
        ASSERT_TRUE(QMetaObject::invokeMethod(w, c.slot));
        EXPECT_EQ(hiddenPages(), c.hides);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].cls, c.cls);
        EXPECT_EQ(opened[0].owner, w.data());
        EXPECT_EQ(opened[0].page, c.firstPage ? 0 : 1);
        if (c.geometry.isValid()) {
            EXPECT_EQ(opened[0].geometry, c.geometry);
        }
        // Deleted as soon as it has closed.
        EXPECT_TRUE(made.last().isNull());

        // The control itself does the same as its handler.
        const QString control = QString::fromLatin1(c.slot).chopped(5);   // without "Click"
        expectModal();
        opened.clear();
        showAllPages();
        // Menu entries such as N11 and N12 are actions and are triggered. Every other control
        // emits its "clicked" signal, invoked by name.
        if (auto* action = w->findChild<QAction*>(control))
            action->trigger();
        else
            ASSERT_TRUE(QMetaObject::invokeMethod(w->findChild<QWidget*>(control), "clicked")) << control.toStdString();
        EXPECT_EQ(hiddenPages(), c.hides);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].cls, c.cls);
        // Clearing the factories ensures the next case's first pass really runs with no window
        // registered.
        lc::app::clearWindowFactories();
    }
}

TEST_F(MainWindowTest, VisibleHotSpotsOpenOnClick)
{
    for (const char* cls : {"TfrmGoods", "TfrmOutStock", "TfrmSupplier"})
        registerModal(cls);
    for (const char* name : {"Image20", "Image6", "Label7"}) {
        expectModal();
        // Label5Click brings back the stock page before each click on one of its hot-spots.
        w->Label5Click();
        QTest::mouseClick(child(name), Qt::LeftButton);
    }
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].cls, "TfrmGoods");
    EXPECT_EQ(opened[1].cls, "TfrmOutStock");
    EXPECT_EQ(opened[2].cls, "TfrmSupplier");

    registerModal("TfrmShoukuan");
    expectModal();
    w->N11->trigger();
    EXPECT_EQ(opened.last().cls, "TfrmShoukuan");
}

TEST_F(MainWindowTest, NonModalWindowsAreIndependentInstances)
{
    registerNonModal("TfrmGoodsdetail");
    registerNonModal("TfrmQJxc");
    registerNonModal("TfrmQCrz");
    registerNonModal("TfrmChanpinJiegou");

    // Two goods files: closing either frees only that one.
    QTest::mouseClick(child("Label17"), Qt::LeftButton);
    // frmGoodsdetail refers to the most recently opened instance, so it is captured now, before
    // the second click replaces it.
    QPointer<QWidget> first = frmGoodsdetail;
    // Opening the goods file hides all four pages.
    EXPECT_EQ(hiddenPages().size(), 4u);
    w->Label5Click();
    QTest::mouseClick(child("Label17"), Qt::LeftButton);
    QPointer<QWidget> second = frmGoodsdetail;
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    for (QWidget* x : {first.data(), second.data()}) {
        EXPECT_TRUE(x->isVisible());
        EXPECT_TRUE(x->isWindow());
        EXPECT_EQ(x->parentWidget(), nullptr);   // application-owned
        EXPECT_TRUE(x->testAttribute(Qt::WA_DeleteOnClose));
    }
    first->close();
    // WA_DeleteOnClose deletes the window through a deferred delete. Posted deferred deletes must
    // be processed before the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    second->close();

    // The stock journal is a child window of the MDI area, 700 x 550 at 0,0.
    w->Label16Click();
    ASSERT_TRUE(frmQCrz);
    auto* sub = qobject_cast<QMdiSubWindow*>(frmQCrz->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), w->mdiArea());
    EXPECT_EQ(sub->geometry(), QRect(0, 0, 700, 550));
    w->Label16Click();
    // A second Label16Click does not reuse the first journal window: it adds a second sub-window,
    // making two.
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 2);

    w->Label13Click();
    ASSERT_TRUE(frmQJxc);
    EXPECT_TRUE(frmQJxc->isWindow());

    w->Label18Click();
    ASSERT_TRUE(frmChanpinJiegou);
    // Only the size is checked for this window, not its position.
    EXPECT_EQ(frmChanpinJiegou->geometry().size(), QSize(700, 550));
    EXPECT_EQ(frmChanpinJiegou->parentWidget(), nullptr);

    lc::app::closeNonModalWindows();
    // The windows closed by closeNonModalWindows are freed only once the deferred deletes are
    // processed, after which both globals read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frmQJxc.isNull());
    EXPECT_TRUE(frmChanpinJiegou.isNull());
}

TEST_F(MainWindowTest, ExitLabelAndMenuCloseTheMainWindow)
{
    // Clicking Label9 closes the main window, which deletes itself and resets frmMain to null.
    QTest::mouseClick(child("Label9"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(frmMain, nullptr);

    // A fresh window is assigned to w so the menu path can be tested too. If the test fails before
    // deleting it, TearDown frees it.
    w = new TfrmMain;
    w->show();
    w->N10->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST_F(MainWindowTest, PagesDrawATileOnlyUnderVisibleHotSpots)
{
    // The tile under a hot-spot is part of the page picture: a visible
    // hot-spot has a drawn (non-white) area, a hidden one leaves white.
    const QImage page = w->Panel1->grab().toImage();
    // inked samples every third pixel in both directions and counts those with a lightness below
    // 200. For a 60 x 60 area that is 20 x 20 = 400 samples, so a result above 50 means more than
    // an eighth of the samples are drawn.
    auto inked = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); y += 3)
            for (int x = r.left(); x <= r.right(); x += 3)
                if (page.pixelColor(x, y).lightness() < 200)
                    ++n;
        return n;
    };
    EXPECT_GT(inked(child("Image20")->geometry()), 50);
    EXPECT_GT(inked(child("Label17")->geometry()), 50);
    EXPECT_EQ(inked(child("Image22")->geometry()), 0);
    EXPECT_EQ(inked(child("Image3")->geometry()), 0);
}

} // namespace
