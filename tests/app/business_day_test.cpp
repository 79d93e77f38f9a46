// One business day as a user works it from the main window, on both drivers:
// goods get their bills of materials, a customer orders whole machines, the
// order becomes a production plan, the material requirement list is printed,
// the plan's materials are ordered from a supplier and received in two parts
// (the order lines close), the materials of the fans made are issued by the
// bill and the fans stocked and delivered, the receipts are settled with the
// supplier, a payment voucher is printed and the month is closed. Each
// printed document's pages are checked where a step prints. At the end the
// stock, the document numbers and the shared work tables are checked against
// everything the day wrote. Every window is opened by the main window's
// hot-spot handler (hidden ones through their handler slots) and driven,
// while it is shown modally, by a script run from the scripted dialogs.
#include "app/Main.h"
#include "app_test_support.h"
#include "common/money.h"
#include "finance/Formfcyjiezhang.h"
#include "finance/Formpiaojudayin.h"
#include "finance/Formqjiezhang.h"
#include "masterdata/Chanpinjiegou.h"
#include "masterdata/Formsearchgoods.h"
#include "production/FormShengchanJihualb.h"
#include "production/Formqwuliao.h"
#include "reports/page_model.h"
#include "stock/Formchuku.h"
#include "stock/Formqcangkutongji.h"
#include "stock/Formqtruku.h"
#include "trade/Formcaigou.h"
#include "trade/Formcaigourecord.h"
#include "trade/Formsale.h"
#include "trade/Formsalerecord.h"
#include "trade/Formsearchgoods2.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kSet = u"TZ-01"_s;      // the whole machine sold: a fan in its box
const QString kFan = u"CP-01"_s;      // the fan, made here
const QString kMotor = u"CL-01"_s;    // its materials, one and three per fan
const QString kBlade = u"CL-02"_s;
const QString kSupplier = u"余姚精工"_s;
const QString kCustomer = u"杭州东兴"_s;

class BusinessDayTest : public apptest::AppFixture<lctest::DbTest> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (IsSkipped())
            return;
        lc::app::registerProgramWindows();
        main = new TfrmMain;
    }
    void TearDown() override
    {
        delete main.data();
        AppFixture::TearDown();
    }

    // Runs the main window's handler `handler` and drives the modal `W` it
    // opens with `script`; the window must be owned by the main window.
    template <class W>
    void openFromMain(const char* handler, const std::function<void(W&)>& script)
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
        QApplication::processEvents();
        ASSERT_TRUE(QMetaObject::invokeMethod(main.data(), handler)) << handler;
        EXPECT_TRUE(opened) << handler << " opened no window";
        EXPECT_TRUE(dialogs->allAnswered()) << handler;
        EXPECT_TRUE(dialogs->failures().isEmpty()) << dialogs->failures().join('\n').toStdString();
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
    }

    // Queues the order-line picker's answer: the purchase order lines of
    // these goods are clicked.
    void pickOrderLines(const QStringList& goods)
    {
        QStringList ids;
        for (const QString& g : goods)
            ids << scalar(u"SELECT id FROM caigoudetail WHERE scod_ourserial = ?"_s, {g}).toString();
        dialogs->answerModal([ids](QWidget* win) -> int {
            auto* f = qobject_cast<TfrmSearchGoods2*>(win);
            EXPECT_NE(f, nullptr) << "the order-line picker was not shown";
            if (!f)
                return lc::ModalCancel;
            lctest::clickRowsByValue(*f->DBGrid1, u"id"_s, ids);
            return lc::ModalOk;
        });
    }
    // Types the received quantity of the line for `goods` and saves it.
    void receive(TfrmCaigou& w, const QString& goods, const QString& qty)
    {
        const QString id = scalar(u"SELECT id FROM caigoudetail WHERE scod_ourserial = ?"_s, {goods}).toString();
        ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate(u"kdgd_dingdanid"_s, id)) << goods.toStdString();
        type(w.shippedEdit, qty);
        click(w.Button1);
    }
    QString lineState(const QString& goods)
    {
        return scalar(u"SELECT scod_state FROM caigoudetail WHERE scod_ourserial = ?"_s, {goods}).toString();
    }
    double stockOf(const QString& goods)
    {
        return number(u"SELECT GoodsNum FROM goodsdetail WHERE ourserial = ?"_s, {goods});
    }
    // Types into `e` as a user would, replacing its text: one key event
    // carrying the text (Chinese text has no keys).
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(e, &press);
    }
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    double number(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toDouble(); }
    // "goods=quantity" of every row `sql` selects (two columns), in its order.
    QStringList pairs(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q = db().exec(sql, params);
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + u"="_s + QString::number(q.value(1).toDouble());
        return out;
    }

    QPointer<TfrmMain> main;
};

LC_BOTH_BACKENDS(BusinessDayTest);

TEST_P(BusinessDayTest, OneDayFromTheMainWindow)
{
    for (const auto& [goods, name, category] :
         {std::tuple{kSet, u"电风扇套装"_s, 1}, {kFan, u"台式电风扇"_s, 32}, {kMotor, u"电机"_s, 3},
          {kBlade, u"扇叶"_s, 3}})
        db().execute(u"INSERT INTO goodsdetail (ourserial, goodsnamecn, catavalue, GoodsNum, goodsprice) "
                     "VALUES (?, ?, ?, 0, 2)"_s,
                     {goods, name, category});
    db().execute(u"INSERT INTO supplier (supp_no, supp_company) VALUES ('000001', ?)"_s, {kSupplier});
    db().execute(u"INSERT INTO customer (cust_no, cust_company) VALUES ('000001', ?)"_s, {kCustomer});

    // ---- 1. The bills of materials, kept in the structure editor: the set
    // holds one fan, the fan is made of a motor and three blades. ----
    openFromMain<TfrmChanpinJiegou>("Label6Click", [&](TfrmChanpinJiegou& w) {
        click(w.s_xinjian);
        type(w.DBEdit1, kSet);
        pickGoods({kFan});
        click(w.SpeedButton7);
        type(w.DBEdit3, u"1"_s);
        click(w.SpeedButton1);
        click(w.s_xinjian);
        type(w.DBEdit1, kFan);
        pickGoods({kMotor, kBlade});
        click(w.SpeedButton7);
        type(w.DBEdit3, u"1"_s);
        click(w.SpeedButton1);
        type(w.DBEdit3, u"3"_s);
        click(w.SpeedButton1);
    });
    EXPECT_EQ(pairs(u"SELECT cpjg_ourserial || '>' || cpjg_bourserial, cpjg_num FROM chanpinjiegou "
                    "ORDER BY cpjg_ourserial, cpjg_bourserial"_s),
              (QStringList{kFan + u">"_s + kMotor + u"=1"_s, kFan + u">"_s + kBlade + u"=3"_s,
                           kSet + u">"_s + kFan + u"=1"_s}));

    // ---- 2. A customer order of 5 machines, inserted as a whole machine;
    // ---- 3. the production plan made from it. ----
    QString order;
    openFromMain<TfrmSaleRecord>("Image9Click", [&](TfrmSaleRecord& w) {
        click(w.s_xinjian);
        order = w.numberEdit()->text();
        click(w.bt_zhengji);
        w.t_zjbianhao->setText(kSet);
        w.t_zjnum->setText(u"5"_s);
        w.DateTimePicker2->setDate(QDate::currentDate().addDays(10));
        type(w.partnerOrderEdit, u"HF-01"_s);
        click(w.SpeedButton6);
        click(w.SpeedButton2);
        const lc::PageModel page =
            lctest::printThroughPreview(*dialogs, w.s_dayin, &w, u"day_order"_s, QSize(900, 700));
        ASSERT_EQ(page.pageCount(), 1);
        EXPECT_TRUE(page.pages[0].hasText(u"HF-01"_s) && page.pages[0].hasText(kFan))
            << page.dump().toStdString();

        dialogs->answerModal([&](QWidget* win) -> int {
            auto* f = qobject_cast<TfrmShengchanJihualb*>(win);
            EXPECT_NE(f, nullptr) << "opened instead: " << win->metaObject()->className();
            if (!f)
                return lc::ModalCancel;
            EXPECT_EQ(f->Edit1->text(), order);
            EXPECT_EQ(f->Q_SaleDetaillb->recordCount(), 1);
            click(f->Button1);   // planned as ordered
            const lc::PageModel plan =
                lctest::printThroughPreview(*dialogs, f->Button2, f, u"day_plan"_s, QSize(900, 700));
            EXPECT_EQ(plan.pageCount(), 1);
            EXPECT_TRUE(plan.pages.value(0).hasText(order)) << plan.dump().toStdString();
            return lc::ModalCancel;
        });
        click(w.SpeedButton3);
    });
    EXPECT_EQ(order, u"000001"_s);
    EXPECT_EQ(pairs(u"SELECT scod_ourserial, scod_dingdannum FROM sellcontractdetail WHERE scod_secono = ?"_s,
                    {order}),
              QStringList{kFan + u"=5"_s});
    EXPECT_EQ(pairs(u"SELECT p.scgi_ourserial, p.scgi_goodsnum FROM shengchangoodsinfo p "
                    "JOIN sellcontractdetail o ON o.id = p.scgi_dingdanid WHERE o.scod_secono = ?"_s,
                    {order}),
              QStringList{kFan + u"=5"_s});
    EXPECT_EQ(scalar(u"SELECT COUNT(DISTINCT scgi_no) FROM shengchangoodsinfo"_s).toInt(), 1);

    // ---- 4. The material requirement list: printed for 4 machines, then
    // for 10; the work table keeps the last run's rows only. ----
    openFromMain<TfrmQwuliao>("Label8Click", [&](TfrmQwuliao& w) {
        pickGoods({kFan});
        click(w.s_charuhang);
        for (const auto& [machines, motors, blades] : {std::tuple{"4", "4", "12"}, {"10", "10", "30"}}) {
            type(w.DBEdit1, QString::fromLatin1(machines));
            click(w.Button1);
            const lc::PageModel pages = lctest::printThroughPreview(*dialogs, w.SpeedButton2, &w,
                                                                    u"day_requirements"_s, QSize(800, 1000));
            ASSERT_EQ(pages.pageCount(), 1);
            const QStringList texts = pages.pages[0].texts();
            EXPECT_TRUE(texts.contains(u"电机"_s) && texts.contains(QString::fromLatin1(motors))
                        && texts.contains(QString::fromLatin1(blades)))
                << texts.join('|').toStdString();
        }
    });
    EXPECT_EQ(pairs(u"SELECT ourserial, goodsnum FROM temp_wuliao ORDER BY ourserial"_s),
              (QStringList{kMotor + u"=10"_s, kBlade + u"=30"_s}));

    // ---- 5. A purchase order from the plan: the fan's materials. ----
    const QString plan = scalar(u"SELECT MIN(scgi_no) FROM shengchangoodsinfo"_s).toString();
    openFromMain<TfrmCaigouRecord>("Image10Click", [&](TfrmCaigouRecord& w) {
        click(w.s_xinjian);
        type(w.partnerOrderEdit, u"CG-01"_s);
        type(w.partnerEdit, u"精工"_s);
        lctest::clickRowsByValue(*w.DBGrid3, u"supp_company"_s, {kSupplier});
        click(w.SpeedButton6);
        click(w.bt_zhengji);
        w.DateTimePicker2->setDate(QDate::currentDate().addDays(5));
        lctest::clickRowsByValue(*w.DBGrid4, u"scgi_no"_s, {plan});
        click(w.SpeedButton2);
        const lc::PageModel page =
            lctest::printThroughPreview(*dialogs, w.s_dayin, &w, u"day_purchase"_s, QSize(800, 900));
        EXPECT_TRUE(page.pages.value(0).hasText(kSupplier)) << page.dump().toStdString();
    });
    EXPECT_EQ(pairs(u"SELECT scod_ourserial, scod_dingdannum FROM caigoudetail WHERE scod_kehuming = ? "
                    "AND scod_state = '未完成' ORDER BY scod_ourserial"_s,
                    {kSupplier}),
              (QStringList{kMotor + u"=5"_s, kBlade + u"=15"_s}));

    // ---- 6. Two receipts: first all blades and 2 motors, then the other 3
    // motors; each order line closes when it is received in full. ----
    openFromMain<TfrmCaigou>("Image12Click", [&](TfrmCaigou& w) {
        click(w.s_xinjian);
        pickOrderLines({kMotor, kBlade});
        click(w.s_charuhang);
        receive(w, kMotor, u"2"_s);
        receive(w, kBlade, u"15"_s);
    });
    EXPECT_EQ(lineState(kMotor), u"未完成"_s);
    EXPECT_EQ(lineState(kBlade), u"完成"_s);
    openFromMain<TfrmCaigou>("Image12Click", [&](TfrmCaigou& w) {
        click(w.s_xinjian);
        pickOrderLines({kMotor});
        click(w.s_charuhang);
        receive(w, kMotor, u"3"_s);
        const lc::PageModel page =
            lctest::printThroughPreview(*dialogs, w.s_dayin, &w, u"day_receipt"_s, QSize(800, 900));
        const double amount = number(u"SELECT scod_price FROM caigoudetail WHERE scod_ourserial = ?"_s, {kMotor}) * 3;
        EXPECT_TRUE(page.pages.value(0).hasText(lc::MoneyToChineseCapitals(amount))) << page.dump().toStdString();
    });
    EXPECT_EQ(lineState(kMotor), u"完成"_s);
    EXPECT_EQ(stockOf(kMotor), 5.0);
    EXPECT_EQ(stockOf(kBlade), 15.0);

    // ---- 7. The materials of 4 fans issued by the bill of materials from
    // the materials stock-out (its batch panel's button is hidden: its
    // handler opens the panel); the 4 fans made go into stock. ----
    openFromMain<TfrmChuku>("Image8Click", [&](TfrmChuku& w) {
        click(w.s_xinjian);
        ASSERT_TRUE(QMetaObject::invokeMethod(&w, "SpeedButton2Click"));
        type(w.Edit3, kFan);
        type(w.Edit4, u"4"_s);
        click(w.Button3);
        EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 2);
    });
    EXPECT_EQ(stockOf(kMotor), 1.0);
    EXPECT_EQ(stockOf(kBlade), 3.0);
    openFromMain<Tfrmqtruku>("Image5Click", [&](Tfrmqtruku& w) {
        click(w.s_xinjian);
        pickGoods({kFan});
        click(w.s_charuhang);
        ASSERT_TRUE(w.Q_GoodsInfo->locate(u"goin_ourserial"_s, kFan));
        type(w.quantityEdit(), u"4"_s);
        click(w.Button1);
    });
    EXPECT_EQ(stockOf(kFan), 4.0);

    // ---- 8. A delivery note of 3 fans against stock, printed with the
    // amount in capitals. ----
    openFromMain<TfrmSale>("Image11Click", [&](TfrmSale& w) {
        click(w.s_xinjian);
        type(w.partnerEdit, u"东兴"_s);
        lctest::clickRowsByValue(*w.DBGrid3, u"cust_company"_s, {kCustomer});
        click(w.SpeedButton6);
        pickGoods({kFan});
        click(w.s_charuhang);
        ASSERT_TRUE(w.Q_KaidanGoodsdetail->locate(u"kdgd_ourserial"_s, kFan));
        type(w.shippedEdit, u"3"_s);
        click(w.Button1);
        const lc::PageModel page =
            lctest::printThroughPreview(*dialogs, w.s_dayin, &w, u"day_delivery"_s, QSize(800, 900));
        ASSERT_EQ(page.pageCount(), 1);
        EXPECT_TRUE(page.pages[0].hasText(lc::MoneyToChineseCapitals(6.0))) << page.dump().toStdString();
        EXPECT_TRUE(page.pages[0].hasText(kCustomer));
    });
    EXPECT_EQ(stockOf(kFan), 1.0);
    EXPECT_EQ(scalar(u"SELECT kdgd_kehuming FROM kaidangoodsdetail"_s).toString(), kCustomer);

    // ---- 9. The supplier's receipt lines priced and settled, with the
    // statistics of the settlement shown and printed. ----
    openFromMain<TfrmFCYJiezhang>("Image25Click", [&](TfrmFCYJiezhang& w) {
        w.ckehu->setChecked(true);
        w.ekehu->setText(kSupplier);
        click(w.Button1);
        EXPECT_EQ(w.Q_KaidanGoodsdetail->recordCount(), 3);
        w.Edit1->setText(u"3"_s);
        click(w.Button5);
        QStringList seen;
        dialogs->answerModal([&](QWidget* win) -> int {
            auto* s = qobject_cast<TfrmQJiezhang*>(win);
            EXPECT_NE(s, nullptr) << "opened instead: " << win->metaObject()->className();
            if (!s)
                return lc::ModalCancel;
            for (s->Q_tempjiezhang->first(); !s->Q_tempjiezhang->eof(); s->Q_tempjiezhang->next())
                seen << s->Q_tempjiezhang->fieldByName(u"goodsnamecn"_s)->asString() + u"@"_s
                            + s->Q_tempjiezhang->fieldByName(u"t_price"_s)->asString();
            const lc::PageModel pages =
                lctest::printThroughPreview(*dialogs, s->Button2, s, u"day_settlement"_s, QSize(900, 700));
            EXPECT_EQ(pages.pageCount(), 1);
            EXPECT_TRUE(pages.pages.value(0).hasText(u"电机"_s)) << pages.dump().toStdString();
            return lc::ModalCancel;
        });
        click(w.Button3);
        seen.sort();
        EXPECT_EQ(seen, (QStringList{u"扇叶@3"_s, u"电机@3"_s}));
        click(w.Button6);
        EXPECT_TRUE(w.Q_KaidanGoodsdetail->isEmpty());
    });
    EXPECT_EQ(pairs(u"SELECT kdgd_state, SUM(kdgd_total) FROM caigourukugoodsinfo GROUP BY kdgd_state"_s),
              QStringList{u"已结=60"_s});

    // ---- 10. The payment voucher for the settled 60, saved, then opened
    // from the list and printed with the amount in capitals. ----
    openFromMain<TfrmPiaojuDayin>("N12Click", [&](TfrmPiaojuDayin& w) {
        click(w.ToolButton1);
        EXPECT_EQ(w.DBEdit5->text(), u"000001"_s);
        type(w.findChild<lc::DbEdit*>(u"DBEdit1"_s), kSupplier);
        type(w.findChild<lc::DbEdit*>(u"DBEdit4"_s), u"货款"_s);
        type(w.DBEdit3, u"60"_s);
        click(w.ToolButton3);
    });
    openFromMain<TfrmPiaojuDayin>("N12Click", [&](TfrmPiaojuDayin& w) {
        ASSERT_EQ(lctest::clickRowsByValue(*w.DBGrid1, u"lkpz_no"_s, {u"000001"_s}), 1);
        w.voucherList()->fetchAll();
        const int row = w.voucherList()->recNo() - 1;
        QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {},
                           w.DBGrid1->visualRect(w.DBGrid1->model()->index(row, 0)).center());
        const lc::PageModel page =
            lctest::printThroughPreview(*dialogs, w.ToolButton13, &w, u"day_voucher"_s, QSize(900, 700));
        ASSERT_EQ(page.pageCount(), 1);
        EXPECT_TRUE(page.pages[0].hasText(lc::MoneyToChineseCapitals(60.0))) << page.dump().toStdString();
    });
    EXPECT_EQ(pairs(u"SELECT lkpz_lkr, lkpz_num FROM lkpz"_s), QStringList{kSupplier + u"=60"_s});

    // ---- 11. The monthly closing of both halves of the warehouse (the fan
    // is of the finished goods' category). ----
    openFromMain<TfrmQCangkutongji>("Image15Click", [&](TfrmQCangkutongji& w) {
        const QDate today = QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        w.DateTimePicker1->setDate(first);
        w.DateTimePicker3->setDate(first.addMonths(1).addDays(-1));
        w.DateTimePicker2->setDate(first);
        w.DateTimePicker4->setDate(first.addMonths(1).addDays(-1));
        click(w.Button3);
        click(w.Button5);
        EXPECT_EQ(dialogs->messages(), (QStringList{u"提交成功"_s, u"提交成功"_s}));
        dialogs->clearShown();
        const lc::PageModel pages =
            lctest::printThroughPreview(*dialogs, w.Button1, &w, u"day_closing"_s, QSize(800, 900));
        EXPECT_TRUE(pages.pages.value(0).texts(lc::ReportBandType::Detail).contains(u"台式电风扇"_s))
            << pages.dump().toStdString();
    });
    const QString month = QDate::currentDate().toString(u"yyyy-MM"_s);
    EXPECT_EQ(pairs(u"SELECT ourserial, ruku_num FROM temp_crknum WHERE cz_month = ? AND ruku_num <> 0"_s, {month}),
              QStringList{kFan + u"=4"_s});
    EXPECT_EQ(pairs(u"SELECT ourserial, chuku_num FROM temp_ccrknum WHERE cz_month = ? AND chuku_num <> 0 "
                    "ORDER BY ourserial"_s,
                    {month}),
              (QStringList{kMotor + u"=4"_s, kBlade + u"=12"_s}));

    // ---- At the end of the day. ----
    // Stock equals what came in minus what went out, for every goods.
    const QString moved = u"SELECT g.ourserial, COALESCE(g.GoodsNum, 0) - COALESCE(("
                          "SELECT SUM(q) FROM ("
                          "SELECT goin_ourserial AS s, goin_goodsnum AS q FROM crukugoodsinfo "
                          "UNION ALL SELECT goin_ourserial, goin_goodsnum FROM rukugoodsinfoqt "
                          "UNION ALL SELECT goin_ourserial, goin_goodsnum FROM brukugoodsinfo "
                          "UNION ALL SELECT d.scod_ourserial, r.kdgd_ssgoodsnum FROM caigourukugoodsinfo r "
                          "JOIN caigoudetail d ON CAST(d.id AS VARCHAR(20)) = r.kdgd_dingdanid "
                          "UNION ALL SELECT goin_ourserial, -goin_goodsnum FROM cchukugoodsinfo "
                          "UNION ALL SELECT goin_ourserial, -goin_goodsnum FROM chukugoodsinfo "
                          "UNION ALL SELECT goin_ourserial, -goin_goodsnum FROM bchukugoodsinfo "
                          "UNION ALL SELECT goin_ourserial, -goin_goodsnum FROM tchukugoodsinfo "
                          "UNION ALL SELECT kdgd_ourserial, -kdgd_ssgoodsnum FROM kaidangoodsdetail"
                          ") m WHERE m.s = g.ourserial), 0) FROM goodsdetail g ORDER BY g.ourserial"_s;
    EXPECT_EQ(pairs(moved), (QStringList{kMotor + u"=0"_s, kBlade + u"=0"_s, kFan + u"=0"_s, kSet + u"=0"_s}));
    // No counter handed out a number twice: the day's documents of each kind
    // carry the numbers 1..n once each, and the counter stands at n + 1.
    struct Numbered {
        const char* table;
        const char* number;   // the running part of the document number
        const char* counter;
        int documents;
    };
    const Numbered kinds[] = {{"sellcontract", "seco_no", "KHDD", 1},  {"shengchangoodsinfo", "scgi_no", "SCJH", 1},
                              {"caigou", "seco_no", "CGDD", 1},        {"caigouruku", "kdin_no", "CGRK", 2},
                              {"cchukugoods", "ckgo_no", "CCK", 1},    {"rukugoodsqt", "rkgo_no", "QTRK", 1},
                              {"kaidaninfo", "SUBSTR(kdin_no, 10)", "XSHT", 1}, {"lkpz", "lkpz_no", "LKPZ", 1}};
    for (const Numbered& n : kinds) {
        SCOPED_TRACE(n.table);
        const QString table = QString::fromLatin1(n.table), number = QString::fromLatin1(n.number);
        QSqlQuery q = db().exec(u"SELECT COUNT(DISTINCT %1), MIN(CAST(%1 AS INTEGER)), MAX(CAST(%1 AS INTEGER)) "
                                "FROM %2"_s.arg(number, table));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), n.documents);
        EXPECT_EQ(q.value(1).toInt(), 1);
        EXPECT_EQ(q.value(2).toInt(), n.documents);
        const QString counter = QString::fromLatin1(n.counter);
        EXPECT_EQ(scalar(u"SELECT Seri_Num FROM Serial WHERE seri_cata = ?"_s, {counter}).toInt(), n.documents + 1);
    }
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM lkpz"_s).toInt(), 1);

    // The shared work tables hold the rows of the day's last runs only: the
    // requirement list (checked above) and the settlement statistics; the
    // statistics that were not run hold nothing.
    EXPECT_EQ(pairs(u"SELECT t_custcomp || ' ' || t_ourserial, t_goodsnum FROM temp_jiezhang "
                    "WHERE t_price = 3 ORDER BY t_ourserial"_s),
              (QStringList{kSupplier + u" "_s + kMotor + u"=5"_s, kSupplier + u" "_s + kBlade + u"=15"_s}));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM temp_jiezhang"_s).toInt(), 2);
    for (const char* table : {"temp_dingdan", "temp_shenchan"})
        EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM "_s + QString::fromLatin1(table)).toInt(), 0) << table;
}

} // namespace
