// The program end to end, as a user works it from the main window with the
// real windows: lookup values and goods are set up, materials are received
// and issued (lines typed and saved with the keyboard alone; the no-negative
// rule; the printed form), an empty finished-goods document gives its number
// back, a supplier is added, and the goods master shows the stock the
// documents left. Every window the main
// window opens is modal and is driven by a script that the scripted dialogs
// run while the window is shown.
#include "app/Main.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "masterdata/Formbasesetting.h"
#include "masterdata/Formgoods.h"
#include "masterdata/Formsearchgoods.h"
#include "masterdata/Formsupplier.h"
#include "reports/page_model.h"
#include "stock/Formchuku.h"
#include "stock/Formoutstock.h"
#include "stock/Formruku.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/button_keys.h"
#include "ui/page_control.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kUnit = u"卷"_s;
const QString kColour = u"古铜"_s;

struct Goods {
    QString number;
    QString name;
    QString category;   // as the category drop-down shows it
};
const Goods kWire{u"CL-001"_s, u"紫铜漆包线"_s, u"材料"_s};
const Goods kScrew{u"CL-002"_s, u"十字螺丝M3"_s, u"材料"_s};
const Goods kFan{u"CP-001"_s, u"台式电风扇"_s, u"成品"_s};

class EndToEndTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        lc::app::prepareApplication();   // the keyboard behaviour start-up gives every window
        lc::app::registerProgramWindows();
        main = new TfrmMain;
        main->resize(1200, 860);
        main->show();
        lctest::shot(*main, "e2e_main");
    }
    void TearDown() override
    {
        delete main.data();
        AppTest::TearDown();
    }

    // Clicks the main window's control `name` and drives the modal window it
    // opens with `script`, which must be a `W` named `windowName`. The script
    // ends the window itself (its exit button); the test fails when no such
    // window was opened.
    template <class W>
    void openFromMain(const char* name, const QString& windowName, const std::function<void(W&)>& script)
    {
        bool opened = false;
        dialogs->answerModal([&](QWidget* win) -> int {
            opened = true;
            W* w = qobject_cast<W*>(win);
            EXPECT_NE(w, nullptr) << "opened instead: " << win->metaObject()->className();
            if (!w)
                return lc::ModalCancel;
            EXPECT_EQ(w->objectName(), windowName);
            EXPECT_EQ(w->parentWidget(), main.data());   // owned by the main window
            script(*w);
            return lc::ScriptedDialogs::UseWindowResult;
        });
        // The user's click comes through the event loop, which first runs
        // what is pending: the shared lists refresh themselves (queued) after
        // a window wrote their table.
        QApplication::processEvents();
        QWidget* control = main->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_TRUE(opened) << name << " opened no window";
        EXPECT_TRUE(dialogs->allAnswered()) << name;
        EXPECT_TRUE(dialogs->failures().isEmpty()) << dialogs->failures().join('\n').toStdString();
    }

    // ---- the database ----
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    QVariant stockOf(const QString& goods)
    {
        return scalar(u"select GoodsNum from goodsdetail where ourserial = ?"_s, {goods});
    }
    int counter(const QString& category)
    {
        return scalar(u"select Seri_Num from Serial where seri_cata = ?"_s, {category}).toInt();
    }

    // ---- driving windows ----
    // Brings up the tab with object name `tabName` and clicks its tool button.
    static void clickOnTab(TfrmBaseSetting& w, const QString& tabName, const char* button)
    {
        QWidget* page = w.findChild<QWidget*>(tabName);
        ASSERT_NE(page, nullptr) << tabName.toStdString();
        w.PageControl1->setCurrentWidget(page);
        auto* b = w.findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Chooses the entry `text` of a lookup drop-down, as a user would.
    static void choose(lc::DbLookupComboBox* c, const QString& text)
    {
        c->loadEntries();
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << "not offered: " << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }

    // Replaces the text of a line edit as a user types it.
    static void type(QLineEdit* edit, const QString& text)
    {
        lctest::typeInto(edit, text);
    }

    // Queues the goods picker's answer: the rows of `goods` are clicked in
    // its grid (the later ones with Ctrl) and "确 定" is pressed.
    void pickGoods(const QStringList& goods, const QString& shotName)
    {
        dialogs->answerModal([goods, shotName](QWidget* win) -> int {
            auto* f = qobject_cast<TfrmSearchGoods*>(win);
            EXPECT_NE(f, nullptr) << "the goods picker was not shown";
            if (!f)
                return lc::ModalCancel;
            lctest::clickRowsByValue(*f->DBGrid1, u"ourserial"_s, goods);
            EXPECT_EQ(f->selectedRows().size(), goods.size());
            lctest::shot(*f, shotName);
            QTest::mouseClick(f->BitBtn2, Qt::LeftButton);
            return lc::ScriptedDialogs::UseWindowResult;
        });
    }

    // Moves the document's lines to the line of `goods`, types `qty` into the
    // quantity edit and presses the detail page's save button.
    static void saveLine(lc::StockDocumentWindow& w, const QString& goods, const QString& qty)
    {
        ASSERT_TRUE(w.Q_GoodsInfo->locate(u"goin_ourserial"_s, goods)) << goods.toStdString();
        lc::DbEdit* e = w.quantityEdit();
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, qty);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
    }

    // The same with the keyboard alone: the quantity is typed, Enter goes
    // on (through the remark where the window asks for one) to the save
    // button, which shows the focus ring, and Enter there saves the line.
    static void saveLineByKeys(lc::StockDocumentWindow& w, const QString& goods, const QString& qty)
    {
        ASSERT_TRUE(w.Q_GoodsInfo->locate(u"goin_ourserial"_s, goods)) << goods.toStdString();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        lc::DbEdit* e = w.quantityEdit();
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, qty);
        for (int i = 0; i < 3 && QApplication::focusWidget() && QApplication::focusWidget() != w.Button1; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), w.Button1);
        EXPECT_EQ(lc::focusRingTarget(), w.Button1);
        ASSERT_TRUE(w.Button1->isEnabled());
        QTest::keyClick(w.Button1, Qt::Key_Return);
        EXPECT_FALSE(w.Q_GoodsInfo->isEditing());
    }

    void newGoods(TfrmGoods& w, const Goods& g)
    {
        dialogs->answerInput(g.number, u"请输入新产品的编号:         "_s);
        QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
        ASSERT_EQ(w.tsShangPing->currentWidget(), w.ShangPingDetail);
        choose(w.DBLookupComboBox3, g.category);
        choose(w.DBLookupComboBox1, kUnit);
        choose(w.DBLookupComboBox2, kColour);
        type(w.DBEdit7, g.name);
        lctest::shot(w, u"e2e_goods_new_"_s + g.number);
        QTest::mouseClick(w.s_baocun, Qt::LeftButton);
        EXPECT_EQ(w.Q_List->state(), lc::DatasetState::Browse) << g.number.toStdString();
    }

    QPointer<TfrmMain> main;
};

// The finished-goods stock-out path of the program, from set-up to the
// stock the goods master shows, walked through the main window.
TEST_F(EndToEndTest, FromLookupValuesToStockOnTheGoodsMaster)
{
    // ---- 1. Base settings: a unit and a colour; then three goods. ----
    openFromMain<TfrmBaseSetting>("Label1", u"frmBaseSetting"_s, [&](TfrmBaseSetting& w) {
        dialogs->answerInput(kUnit, u"单位[中文]     "_s);
        dialogs->answerInput(u"roll"_s, u"单位[英文]     "_s);
        clickOnTab(w, u"Tab_Unit"_s, "ToolButton19");
        dialogs->answerInput(kColour, u"表面     "_s);
        clickOnTab(w, u"Tab_Color"_s, "ToolButton25");
        lctest::shot(w, u"e2e_base_setting"_s);
        w.close();   // the window has no exit button: its title bar closes it
    });
    const int unit = scalar(u"select id from unit where unit_cn = ?"_s, {kUnit}).toInt();
    const int colour = scalar(u"select id from color where Color_Cn = ?"_s, {kColour}).toInt();
    ASSERT_GT(unit, 0);
    ASSERT_GT(colour, 0);
    EXPECT_EQ(scalar(u"select unit_en from unit where id = ?"_s, {unit}).toString(), "roll");

    openFromMain<TfrmGoods>("Image20", u"frmGoods"_s, [&](TfrmGoods& w) {
        EXPECT_EQ(w.geometry().size(), QSize(820, 680));
        for (const Goods& g : {kWire, kScrew, kFan})
            newGoods(w, g);
        lctest::shot(w, u"e2e_goods_after_new"_s);
        QTest::mouseClick(w.s_tuichu, Qt::LeftButton);
    });
    for (const auto& [g, cata] : {std::pair{kWire, 3}, {kScrew, 3}, {kFan, 1}}) {
        SCOPED_TRACE(g.number.toStdString());
        QSqlQuery q = db().exec(u"select goodsnamecn, catavalue, uniten, goodscolor, GoodsNum from goodsdetail "
                                "where ourserial = ?"_s,
                                {g.number});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), g.name);
        EXPECT_EQ(q.value(1).toInt(), cata);
        EXPECT_EQ(q.value(2).toInt(), unit);
        EXPECT_EQ(q.value(3).toInt(), colour);
        EXPECT_EQ(q.value(4).toDouble(), 0.0);
    }

    // ---- 2. Materials stock-in: 10 and 5. ----
    openFromMain<TfrmRuku>("Image7", u"frmRuku"_s, [&](TfrmRuku& w) {
        QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
        EXPECT_EQ(w.DBEdit1->text(), "000001");
        pickGoods({kWire.number, kScrew.number}, u"e2e_picker_stock_in"_s);
        QTest::mouseClick(w.s_charuhang, Qt::LeftButton);
        ASSERT_EQ(w.Q_GoodsInfo->recordCount(), 2);
        saveLineByKeys(w, kWire.number, u"10"_s);
        saveLineByKeys(w, kScrew.number, u"5"_s);
        lctest::shot(w, u"e2e_stock_in"_s);
        QTest::mouseClick(w.s_tuichu, Qt::LeftButton);
    });
    EXPECT_EQ(stockOf(kWire.number).toDouble(), 10.0);
    EXPECT_EQ(stockOf(kScrew.number).toDouble(), 5.0);
    EXPECT_EQ(counter(u"CRK"_s), 2);
    EXPECT_EQ(scalar(u"select count(*) from crukugoodsinfo where goin_no = '000001'"_s).toInt(), 2);

    // ---- 3. Materials stock-out: 4, a refused quantity, the printed form. ----
    openFromMain<TfrmChuku>("Image8", u"frmChuku"_s, [&](TfrmChuku& w) {
        QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
        const QString number = w.DBEdit1->text();
        EXPECT_EQ(number, "000001");
        pickGoods({kWire.number}, u"e2e_picker_stock_out"_s);
        QTest::mouseClick(w.s_charuhang, Qt::LeftButton);
        saveLineByKeys(w, kWire.number, u"4"_s);
        EXPECT_EQ(stockOf(kWire.number).toDouble(), 6.0);

        // The line's own saved 4 counts back (6 + 4 - new): 7 would still
        // leave 3, 11 would leave less than nothing and is refused.
        dialogs->clearShown();
        saveLine(w, kWire.number, u"11"_s);
        EXPECT_EQ(dialogs->messages(), QStringList{u"库存已经不足"_s});
        EXPECT_EQ(stockOf(kWire.number).toDouble(), 6.0);
        EXPECT_EQ(scalar(u"select goin_goodsnum from cchukugoodsinfo where goin_no = ?"_s, {number}).toDouble(),
                  4.0);
        EXPECT_FALSE(w.Q_GoodsInfo->isEditing());
        lctest::shot(w, u"e2e_stock_out"_s);

        const lc::PageModel m =
            lctest::printThroughPreview(*dialogs, w.s_dayin, &w, u"e2e_stock_out"_s, QSize(1000, 560));
        ASSERT_EQ(m.pageCount(), 1);
        const lc::ReportPage& p = m.pages[0];
        EXPECT_TRUE(p.hasText(number));
        EXPECT_EQ(p.texts(lc::ReportBandType::Detail),
                  (QStringList{QDate::currentDate().toString(u"yyyy-MM-dd"_s), kWire.name, u"4"_s, QString()}));
        QTest::mouseClick(w.s_tuichu, Qt::LeftButton);
    });
    EXPECT_EQ(stockOf(kWire.number).toDouble(), 6.0);
    EXPECT_EQ(stockOf(kScrew.number).toDouble(), 5.0);

    // ---- 4. Finished-goods stock-out left without lines: the number goes back. ----
    const int ckBefore = counter(u"CK"_s);
    openFromMain<TfrmOutStock>("Image6", u"frmOutStock"_s, [&](TfrmOutStock& w) {
        QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
        EXPECT_EQ(w.DBEdit1->text(), QString::number(ckBefore).rightJustified(6, u'0'));
        EXPECT_EQ(counter(u"CK"_s), ckBefore + 1);
        EXPECT_EQ(scalar(u"select count(*) from chukugoods"_s).toInt(), 1);
        lctest::shot(w, u"e2e_finished_out_empty"_s);
        QTest::mouseClick(w.s_tuichu, Qt::LeftButton);
    });
    EXPECT_EQ(counter(u"CK"_s), ckBefore);
    EXPECT_EQ(scalar(u"select count(*) from chukugoods"_s).toInt(), 0);

    // ---- 5. A supplier, offered at once by the data module's list. ----
    const QString supplier = u"宁波蓝川五金有限公司"_s;
    openFromMain<TfrmSupplier>("Label7", u"frmSupplier"_s, [&](TfrmSupplier& w) {
        QTest::mouseClick(w.s_xinjian, Qt::LeftButton);
        type(w.DBEdit2, supplier);
        type(w.DBEdit6, u"王经理"_s);
        lctest::shot(w, u"e2e_supplier"_s);
        QTest::mouseClick(w.s_baocun, Qt::LeftButton);
        EXPECT_FALSE(w.s_baocun->isEnabled());
        QTest::mouseClick(w.s_tuichu, Qt::LeftButton);
    });
    EXPECT_EQ(scalar(u"select supp_no from supplier where supp_company = ?"_s, {supplier}).toString(), "000001");
    QApplication::processEvents();   // back in the main window's event loop
    EXPECT_TRUE(dm->T_Supplier->locate(u"supp_company"_s, supplier));

    // ---- 6. The goods master lists the stock the documents left. ----
    openFromMain<TfrmGoods>("Image20", u"frmGoods"_s, [&](TfrmGoods& w) {
        EXPECT_EQ(w.tsShangPing->currentWidget(), w.ShangPingList);
        const int col = w.DBGrid1->columnIndex(u"goodsnum"_s);
        ASSERT_GE(col, 0);
        QAbstractItemModel* model = w.DBGrid1->model();
        QMap<QString, QString> shown;   // goods number -> stock as the list shows it
        const int numberCol = w.Q_List->fieldByName(u"ourserial"_s)->index();
        w.Q_List->fetchAll();
        ASSERT_EQ(model->rowCount(), 3);
        for (int r = 0; r < model->rowCount(); ++r)
            shown[w.Q_List->textAt(r, numberCol)] = model->index(r, col).data().toString();
        EXPECT_EQ(shown.value(kWire.number), "6");
        EXPECT_EQ(shown.value(kScrew.number), "5");
        EXPECT_EQ(shown.value(kFan.number), "");   // never moved: no stock figure stored yet
        lctest::shot(w, u"e2e_goods_stock"_s);
        QTest::mouseClick(w.s_tuichu, Qt::LeftButton);
    });
}

} // namespace
