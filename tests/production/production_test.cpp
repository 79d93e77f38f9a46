// The production windows on both drivers: numbered production orders with
// their process flow and delivery records, each product's process steps
// with their print, and the production parameters of the goods.
#include "data/field.h"
#include "datamodule/document_counter.h"
#include "masterdata/Formminisearch.h"
#include "masterdata/Formsearchgoods.h"
#include "production/FormShengchanJiegou.h"
#include "production/Formgongxu.h"
#include "production/Formgongxuliucheng.h"
#include "production/step_records.h"
#include "services/stock_movement.h"
#include "reports/page_model.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/edit_helpers.h"
#include "window_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class ProductionTest : public lctest::WindowFixture<lctest::DbTest> {
protected:
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
    int counter() { return count(u"SELECT Seri_Num FROM Serial WHERE seri_cata = 'GXSC'"_s); }
    void addGoods(const QString& goods, const QString& name, int category = 1)
    {
        db().execute(u"INSERT INTO goodsdetail (ourserial, goodsnamecn, catavalue, GoodsNum) VALUES (?, ?, ?, 0)"_s,
                     {goods, name, category});
    }
    void addStep(const QString& goods, const QString& sortKey, const QString& step, double price)
    {
        db().execute(u"INSERT INTO gongxu (gx_ourserial, gx_xuhao, gx_gongxu, gx_price) VALUES (?, ?, ?, ?)"_s,
                     {goods, sortKey, step, price});
    }
    double stepTotal(const QString& step)
    {
        return scalar(u"SELECT gxlc_num FROM gongxuliucheng WHERE gxlc_gongxu = ?"_s, {step}).toDouble();
    }

    // Makes the database refuse every insert into `table`, as a guarding
    // trigger would.
    void refuseInserts(const QString& table) { lctest::refuseWrites(db(), table, u"INSERT"_s, u"refused"_s); }

    // Replaces the text of an edit as a user types it.
    static void type(QLineEdit* edit, const QString& text)
    {
        lctest::typeInto(edit, text);
    }
    // The windows are driven without being shown: a button is clicked as
    // such (an enabled button emits clicked), not at a place on the screen.
    static void click(QAbstractButton* b) { b->click(); }

    // Queues the goods picker's answer: `goods` selected, or cancelled when empty.
    void pickGoods(const QStringList& goods)
    {
        dialogs->answerModal([goods](QWidget* w) -> int {
            auto* f = qobject_cast<TfrmSearchGoods*>(w);
            EXPECT_NE(f, nullptr);
            if (!f || goods.isEmpty())
                return lc::ModalCancel;
            lctest::clickRowsByValue(*f->DBGrid1, u"ourserial"_s, goods);
            return lc::ModalOk;
        });
    }

    // New order, then its lines from the picker; returns the number shown by New.
    QString newOrder(Tfrmgongxuliucheng& w, const QStringList& goods)
    {
        click(w.s_xinjian);
        const QString shown = w.DBEdit1->text();
        pickGoods(goods);
        click(w.s_charuhang);
        return shown;
    }

    // A delivery record of the current step, saved with its button.
    void deliver(Tfrmgongxuliucheng& w, const QString& who, const QString& qty)
    {
        click(w.SpeedButton1);
        type(w.DBEdit3, who);
        type(w.DBEdit4, qty);
        click(w.Button2);
    }
};

// Two users make production orders at once: the one whose shown number was
// taken meanwhile gets the next free one and is told; a number is consumed
// even when nothing was picked.
TEST_P(ProductionTest, OrdersOfTwoConnectionsGetDistinctNumbers)
{
    addGoods(u"CP1"_s, u"水泵"_s);
    addGoods(u"CP2"_s, u"阀门"_s);
    addGoods(u"CL1"_s, u"铜线"_s, 2);
    Tfrmgongxuliucheng w;
    click(w.s_xinjian);
    EXPECT_EQ(w.DBEdit1->text(), "000001");
    EXPECT_EQ(counter(), 1);   // New stores nothing

    // The other user, on a connection of its own, takes 000001 meanwhile.
    std::unique_ptr<lc::Database> user2 = lctest::openSecond();
    QObject owner;
    lc::DocumentCounter other(u"GXSC"_s, &owner, user2.get());
    const QString theirs = other.takeWith([&](const QString& number) {
        user2->execute(u"INSERT INTO gongxushengchan (gxsc_no, gxsc_ourserial) VALUES (?, 'CP2')"_s, {number});
    });
    EXPECT_EQ(theirs, "000001");

    pickGoods({u"CP1"_s});
    click(w.s_charuhang);
    EXPECT_EQ(dialogs->lastMessage(), u"编号 000001 已被其他用户使用，本生产单改用编号 000002"_s);
    EXPECT_EQ(w.numberOnShow(), "000002");
    EXPECT_EQ(w.DBEdit1->text(), "000002");
    EXPECT_EQ(counter(), 3);
    EXPECT_EQ(scalar(u"SELECT gxsc_ourserial FROM gongxushengchan WHERE gxsc_no = '000002'"_s).toString(), "CP1");
    EXPECT_EQ(scalar(u"SELECT gxsc_riqi FROM gongxushengchan WHERE gxsc_no = '000002'"_s).toDate(),
              QDate::currentDate());
    EXPECT_EQ(w.Q_gongxushengchan->recordCount(), 1);

    // A second insert adds to the same order without a new number.
    pickGoods({u"CP2"_s});
    click(w.s_charuhang);
    EXPECT_EQ(counter(), 3);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM gongxushengchan WHERE gxsc_no = '000002'"_s), 2);

    // The picker cancelled right after New: the number is consumed all the same.
    newOrder(w, {});
    EXPECT_EQ(counter(), 4);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM gongxushengchan"_s), 3);
    EXPECT_TRUE(dialogs->allAnswered());
}

// Lines that cannot be stored leave the number untaken: the counter raise
// and the lines go together or not at all.
TEST_P(ProductionTest, RefusedLinesTakeNoNumber)
{
    addGoods(u"CP1"_s, u"水泵"_s);
    refuseInserts(u"gongxushengchan"_s);
    Tfrmgongxuliucheng w;
    newOrder(w, {u"CP1"_s});
    EXPECT_EQ(dialogs->lastMessage().section('\n', 0, 0), u"生产单界面插入错误，请与管理员联系"_s);
    EXPECT_TRUE(dialogs->lastDetails().contains("refused")) << dialogs->lastDetails().toStdString();
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM gongxushengchan"_s), 0);
    EXPECT_TRUE(w.numberPending());
    EXPECT_EQ(w.DBEdit1->text(), "000001");
    EXPECT_TRUE(w.Q_gongxushengchan->isEmpty());
    EXPECT_FALSE(w.Q_gongxushengchan->isEditing());
}

// Import of a product's steps in sort-key order, the step totals through
// saves, a save by a cursor move and a delete, a quantity that is no number,
// and the step state buttons.
TEST_P(ProductionTest, ProcessFlowAndDeliveryRecords)
{
    addGoods(u"CP1"_s, u"水泵"_s);
    addGoods(u"CP2"_s, u"阀门"_s);
    addStep(u"CP1"_s, u"2"_s, u"去毛刺"_s, 0.2);
    addStep(u"CP1"_s, u"1"_s, u"注塑"_s, 0.35);
    addStep(u"CP1"_s, u"10"_s, u"包装"_s, 0.1);
    Tfrmgongxuliucheng w;
    newOrder(w, {u"CP2"_s, u"CP1"_s});
    ASSERT_EQ(w.Q_gongxushengchan->recordCount(), 2);

    // CP2 has no steps: nothing imported, the step buttons refuse.
    ASSERT_TRUE(w.Q_gongxushengchan->locate(u"gxsc_ourserial"_s, u"CP2"_s));
    click(w.s_daolu);
    EXPECT_TRUE(w.Q_gongxuliucheng->isEmpty());
    for (QPushButton* b : {w.SpeedButton2, w.SpeedButton1}) {
        click(b);
        EXPECT_EQ(dialogs->lastMessage(), u"还没有导入工序，请导入工序后在操作"_s);
    }

    ASSERT_TRUE(w.Q_gongxushengchan->locate(u"gxsc_ourserial"_s, u"CP1"_s));
    type(w.DBEdit2, u"500"_s);
    click(w.Button1);
    EXPECT_EQ(scalar(u"SELECT gxsc_num FROM gongxushengchan WHERE gxsc_ourserial = 'CP1'"_s).toDouble(), 500.0);
    click(w.s_daolu);
    QStringList steps;
    for (w.Q_gongxuliucheng->first(); !w.Q_gongxuliucheng->eof(); w.Q_gongxuliucheng->next())
        steps << w.Q_gongxuliucheng->fieldByName(u"gxlc_gongxu"_s)->asString();
    EXPECT_EQ(steps, (QStringList{u"注塑"_s, u"包装"_s, u"去毛刺"_s}));   // 1, 10, 2
    EXPECT_EQ(scalar(u"SELECT gxlc_state FROM gongxuliucheng WHERE gxlc_gongxu = '包装'"_s).toString(), u"未完成"_s);
    click(w.s_daolu);
    EXPECT_EQ(dialogs->lastMessage(), u"以前已经导入工序，现在不能导入"_s);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM gongxuliucheng"_s), 3);

    ASSERT_TRUE(w.Q_gongxuliucheng->locate(u"gxlc_gongxu"_s, u"注塑"_s));
    deliver(w, u"张三"_s, u"4"_s);
    deliver(w, u"李四"_s, u"6"_s);
    EXPECT_EQ(stepTotal(u"注塑"_s), 10.0);
    QApplication::processEvents();
    EXPECT_EQ(w.Q_gongxuliucheng->fieldByName(u"gxlc_num"_s)->asFloat(), 10.0);
    lctest::shot(w, u"production_order"_s, true);

    // 4 changed to 3 and left by a cursor move: saved with the total.
    ASSERT_TRUE(w.Q_gongxujilu->locate(u"gxjl_yuangong"_s, u"张三"_s));
    type(w.DBEdit4, u"3"_s);
    w.Q_gongxujilu->last();
    EXPECT_FALSE(w.Q_gongxujilu->isEditing());
    EXPECT_EQ(stepTotal(u"注塑"_s), 9.0);
    QApplication::processEvents();
    EXPECT_EQ(w.Q_gongxujilu->fieldByName(u"gxjl_yuangong"_s)->asString(), u"李四"_s);

    // A quantity that is no number: refused, nothing written, the edit kept.
    click(w.SpeedButton1);
    type(w.DBEdit3, u"王五"_s);
    type(w.DBEdit4, u"12a"_s);
    click(w.Button2);
    EXPECT_EQ(dialogs->lastMessage(), u"数量必须是数字"_s);
    EXPECT_TRUE(w.Q_gongxujilu->isEditing());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM gongxujilu"_s), 2);
    EXPECT_EQ(stepTotal(u"注塑"_s), 9.0);
    // Nor may a move to another step store it.
    EXPECT_THROW(w.Q_gongxuliucheng->last(), lc::DataError);
    type(w.DBEdit4, u"1.5"_s);
    w.Q_gongxuliucheng->last();   // the record is saved before the step moves
    EXPECT_EQ(stepTotal(u"注塑"_s), 10.5);
    EXPECT_EQ(stepTotal(u"去毛刺"_s), 0.0);

    // 保 存 on the last step: the steps are read again, from the first.
    ASSERT_EQ(w.Q_gongxuliucheng->fieldByName(u"gxlc_gongxu"_s)->asString(), u"去毛刺"_s);
    deliver(w, u"赵六"_s, u"2"_s);
    QApplication::processEvents();
    EXPECT_EQ(w.Q_gongxuliucheng->fieldByName(u"gxlc_gongxu"_s)->asString(), u"注塑"_s);
    EXPECT_EQ(w.Q_gongxuliucheng->recNo(), 1);
    ASSERT_TRUE(w.Q_gongxuliucheng->locate(u"gxlc_gongxu"_s, u"去毛刺"_s));
    EXPECT_EQ(w.Q_gongxuliucheng->fieldByName(u"gxlc_num"_s)->asFloat(), 2.0);

    // Step state: done with today's date, and back.
    ASSERT_TRUE(w.Q_gongxuliucheng->locate(u"gxlc_gongxu"_s, u"注塑"_s));
    click(w.SpeedButton2);
    EXPECT_EQ(scalar(u"SELECT gxlc_state FROM gongxuliucheng WHERE gxlc_gongxu = '注塑'"_s).toString(), u"完成"_s);
    EXPECT_EQ(scalar(u"SELECT gxlc_riqi FROM gongxuliucheng WHERE gxlc_gongxu = '注塑'"_s).toDate(),
              QDate::currentDate());
    click(w.SpeedButton3);
    EXPECT_EQ(scalar(u"SELECT gxlc_state FROM gongxuliucheng WHERE gxlc_gongxu = '注塑'"_s).toString(), u"未完成"_s);
    EXPECT_TRUE(scalar(u"SELECT gxlc_riqi FROM gongxuliucheng WHERE gxlc_gongxu = '注塑'"_s).isNull());
    EXPECT_EQ(stepTotal(u"注塑"_s), 10.5);   // the state buttons leave the total alone

    click(w.Button3);
    EXPECT_EQ(scalar(u"SELECT gxsc_state FROM gongxushengchan WHERE gxsc_ourserial = 'CP1'"_s).toString(), u"完成"_s);
    EXPECT_TRUE(dialogs->allAnswered());
}

// A record whose step total would go beyond what the column holds is refused
// with the one text for such numbers; neither the record nor any total is
// stored, and the record stays in edit.
TEST_P(ProductionTest, StepTotalsOutOfRangeAreRefusedAndNothingIsStored)
{
    constexpr double big = 1e308;   // stored as it is; twice it is beyond the column
    auto addStepRow = [&](const QString& name, double total) {
        return scalar(u"INSERT INTO gongxuliucheng (gxlc_shengchanid, gxlc_gongxu, gxlc_state, gxlc_num) "
                      "VALUES (1, ?, '未完成', ?) RETURNING id"_s,
                      {name, total})
            .toLongLong();
    };
    auto addRecord = [&](qint64 step, double qty) {
        return scalar(u"INSERT INTO gongxujilu (gxjl_gxlcid, gxjl_num) VALUES (?, ?) RETURNING id"_s, {step, qty})
            .toLongLong();
    };
    const qint64 up = addStepRow(u"注塑"_s, big);
    addRecord(up, big);
    const qint64 down = addStepRow(u"包装"_s, -big);
    addRecord(down, -big);
    const qint64 moved = addRecord(addStepRow(u"去毛刺"_s, 5), 5);
    auto contents = [&] {
        QString out;
        for (const QString& t : {u"gongxuliucheng"_s, u"gongxujilu"_s}) {
            QSqlQuery q = db().exec(u"SELECT * FROM %1 ORDER BY id"_s.arg(t));
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out += q.value(i).toString() + u'|';
            out += u'\n';
        }
        return out;
    };

    const struct {
        const char* what;
        qint64 record;   // 0: a new record
        qint64 step;
        double qty;
    } cases[] = {
        {"a second record of the largest quantity", 0, up, big},
        {"a second record of the largest negative quantity", 0, down, -big},
        {"a record moved to a step it takes beyond the range", moved, down, -big},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = contents();
        lc::QueryDataset records;
        records.setSql(u"select * from gongxujilu where id = ?"_s, {c.record});
        records.open();
        if (c.record)
            records.edit();
        else
            records.append();
        records.fieldByName(u"gxjl_gxlcid"_s)->setValue(c.step);
        records.fieldByName(u"gxjl_num"_s)->setValue(c.qty);
        try {
            lc::saveStepRecord(records);
            ADD_FAILURE() << "accepted";
        } catch (const lc::StockError& e) {
            EXPECT_EQ(e.reason(), lc::StockError::Reason::OutOfRange);
            EXPECT_EQ(e.message(), u"数量或金额太大，超出可以保存的范围"_s);
        } catch (const lc::DataError& e) {
            ADD_FAILURE() << "refused with " << e.message().toStdString();
        }
        EXPECT_TRUE(records.isEditing());
        EXPECT_EQ(records.fieldByName(u"gxjl_num"_s)->asFloat(), c.qty);
        EXPECT_EQ(contents(), before);
    }
}

// The list filter takes the typed text as a value, never as SQL; the find
// dialog's cancel button filters too.
TEST_P(ProductionTest, ListFilterByNumberOrGoods)
{
    for (auto [no, goods] : {std::pair{"000001", "CP1"}, {"000002", "CP2"}, {"000003", "CP1"}})
        db().execute(u"INSERT INTO gongxushengchan (gxsc_no, gxsc_ourserial) VALUES (?, ?)"_s,
                     {QString::fromLatin1(no), QString::fromLatin1(goods)});
    Tfrmgongxuliucheng w;
    EXPECT_EQ(w.Q_gongxushengchanlb->fieldByName(u"gxsc_no"_s)->asString(), "000003");   // newest first
    struct Case {
        int field;
        const char* text;
        int result;
        int rows;
    } cases[] = {{1, " CP1 ", lc::ModalOk, 2}, {0, "000002", lc::ModalCancel, 1}, {0, "x' or '1'='1", lc::ModalOk, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs->answerModal([&](QWidget* win) -> int {
            auto* f = qobject_cast<TfrmMiniSearch*>(win);
            EXPECT_NE(f, nullptr);
            f->cbBox->setCurrentIndex(c.field);
            f->Edit1->setText(QString::fromUtf8(c.text));
            return c.result;
        });
        click(w.s_chaxun);
        EXPECT_EQ(w.Q_gongxushengchanlb->recordCount(), c.rows);
    }
    // Opening an order from the list shows its lines.
    dialogs->answerModal([](QWidget* win) -> int {
        static_cast<TfrmMiniSearch*>(win)->Edit1->setText(u"000003"_s);
        return lc::ModalOk;
    });
    click(w.s_chaxun);
    w.DBGrid1DblClick();
    EXPECT_EQ(w.numberOnShow(), "000003");
    EXPECT_EQ(w.Q_gongxushengchan->recordCount(), 1);
    EXPECT_TRUE(w.s_daolu->isEnabled());
}

// A step the database refuses to delete stays, and the window's text is
// shown with the database's reason beneath it.
TEST_P(ProductionTest, RefusedStepDeleteShowsTheWindowsTextWithTheCause)
{
    addStep(u"CP1"_s, u"1"_s, u"冲压"_s, 1);
    Tfrmgongxu w;
    ASSERT_TRUE(w.Q_ChanpinJiegoulb->locate(u"gx_ourserial"_s, u"CP1"_s));
    w.DBGrid2DblClick();
    lctest::refuseWrites(db(), u"gongxu"_s, u"DELETE"_s, u"steps are locked"_s);
    dialogs->answerQuestion(true, u"您确定要删除吗？"_s);
    click(w.SpeedButton3);
    lctest::expectFailureShown(*dialogs, u"删除失败，请和管理员联系"_s, u"steps are locked"_s);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM gongxu"_s), 1);
}

// A product's steps kept in sort-key text order, and printed by product.
TEST_P(ProductionTest, ProductStepsInSortOrderAndPrinted)
{
    addGoods(u"CP1"_s, u"水泵"_s);
    db().execute(u"UPDATE goodsdetail SET goodsspec = 'DN50'"_s);
    addStep(u"CP0"_s, u"1"_s, u"冲压"_s, 1);
    Tfrmgongxu w;
    EXPECT_FALSE(w.s_baocun->isEnabled());
    click(w.s_xinjian);
    type(w.DBEdit1, u"CP1"_s);
    type(w.DBEdit4, u"2"_s);
    type(w.DBEdit3, u"去毛刺"_s);
    type(w.DBEdit2, u"0.2"_s);
    EXPECT_TRUE(w.s_baocun->isEnabled());
    click(w.s_xinjian);
    EXPECT_EQ(dialogs->lastMessage(), u"先操作此笔，完成后退出再新建"_s);
    EXPECT_TRUE(w.SpeedButton1->isEnabled());
    EXPECT_TRUE(w.Q_ChanpinJiegou->isEditing());
    click(w.SpeedButton1);
    EXPECT_TRUE(w.Edit1->text().isEmpty()) << dialogs->messages().join('|').toStdString();
    for (auto [key, step] : {std::pair{"10", "包装"}, {"1", "注塑"}}) {
        click(w.SpeedButton7);
        EXPECT_EQ(w.Q_ChanpinJiegou->fieldByName(u"gx_ourserial"_s)->asString(), "CP1");
        type(w.DBEdit4, QString::fromUtf8(key));
        type(w.DBEdit3, QString::fromUtf8(step));
        click(w.SpeedButton1);
    }
    QStringList keys;
    for (w.Q_ChanpinJiegou->first(); !w.Q_ChanpinJiegou->eof(); w.Q_ChanpinJiegou->next())
        keys << w.Q_ChanpinJiegou->fieldByName(u"gx_xuhao"_s)->asString();
    EXPECT_EQ(keys, (QStringList{"1", "10", "2"}));
    lctest::shot(w, u"product_steps"_s, true);
    EXPECT_EQ(w.Q_ChanpinJiegoulb->recordCount(), 1);   // the list keeps what it showed

    // Delete while unsaved is refused; a delete asks first.
    ASSERT_TRUE(w.Q_ChanpinJiegou->locate(u"gx_xuhao"_s, u"1"_s));
    type(w.DBEdit3, u"注塑成型"_s);
    click(w.SpeedButton3);
    EXPECT_EQ(dialogs->lastMessage(), u"先保存，然后猜可以删除"_s);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM gongxu"_s), 4);
    click(w.s_baocun);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM gongxu WHERE gx_gongxu = '注塑成型'"_s), 1);
    ASSERT_TRUE(w.Q_ChanpinJiegou->locate(u"gx_xuhao"_s, u"10"_s));
    dialogs->answerQuestion(false, u"您确定要删除吗？"_s);
    click(w.SpeedButton3);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM gongxu"_s), 4);

    const lc::PageModel m = lctest::printThroughPreview(*dialogs, w.s_dayin, &w, u"process_steps"_s, QSize(900, 600));
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_EQ(m.layoutName, "TfrmRgongxu");
    const lc::ReportPage& p = m.pages[0];
    EXPECT_EQ(p.texts(lc::ReportBandType::ColumnHeader),
              (QStringList{u"货 号"_s, u"名 称"_s, u"规  格"_s, u"排序号 "_s, u"工 序"_s, u"单 价"_s}));
    const QStringList detail = p.texts(lc::ReportBandType::Detail);
    ASSERT_EQ(detail.size(), 4 * 6);
    QStringList printed;
    for (int i = 0; i < detail.size(); i += 6)
        printed << detail[i] + "/" + detail[i + 3] + "/" + detail[i + 4];
    EXPECT_EQ(printed, (QStringList{u"CP0/1/冲压"_s, u"CP1/1/注塑成型"_s, u"CP1/10/包装"_s, u"CP1/2/去毛刺"_s}));
    EXPECT_EQ(detail.mid(6, 3), (QStringList{u"CP1"_s, u"水泵"_s, u"DN50"_s}));
    EXPECT_TRUE(dialogs->allAnswered());
}

// Production parameters: wildcard search with one case rule, and a save that
// leaves the stock another connection wrote meanwhile.
TEST_P(ProductionTest, ProductionParametersKeepStockWrittenMeanwhile)
{
    addGoods(u"AB1"_s, u"水泵"_s);
    addGoods(u"AXB2"_s, u"阀门"_s, 2);
    addGoods(u"C_3"_s, u"Pump"_s);
    db().execute(u"UPDATE goodsdetail SET goodsspec = 'DN50' WHERE ourserial <> 'AXB2'"_s);
    TfrmShengchanJiegou w;
    EXPECT_EQ(w.Q_SearchGoods->recordCount(), 3);
    struct Case {
        const char* number;
        const char* name;
        bool specTicked;
        QStringList found;
    } cases[] = {
        {"ab", "", false, {"AB1"}},            // either case
        {"a%b", "", false, {"AB1", "AXB2"}},   // % is a wildcard
        {"_", "", false, {"AB1", "AXB2", "C_3"}},
        {"", "pUMP", false, {"C_3"}},
        {"", "", true, {"AB1", "C_3"}},         // no size (规格): not found
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        w.txtHuoHao->setText(QString::fromUtf8(c.number));
        w.txtCnName->setText(QString::fromUtf8(c.name));
        w.chkGuiGe->setChecked(c.specTicked);
        click(w.BitBtn1);
        QStringList found;
        for (w.Q_SearchGoods->first(); !w.Q_SearchGoods->eof(); w.Q_SearchGoods->next())
            found << w.Q_SearchGoods->fieldByName(u"ourserial"_s)->asString();
        EXPECT_EQ(found, c.found);
    }
    for (QCheckBox* b : {w.chkHuoHao, w.chkCnName, w.chkGuiGe})
        b->setChecked(false);
    click(w.BitBtn1);
    EXPECT_EQ(w.Q_SearchGoods->recordCount(), 3);

    ASSERT_TRUE(w.Q_SearchGoods->locate(u"ourserial"_s, u"C_3"_s));   // the last row
    type(w.DBEdit1, u"8"_s);
    type(w.DBEdit6, u"1.25"_s);
    lctest::openSecond()->execute(u"UPDATE goodsdetail SET GoodsNum = 25, kygoodsnum = 20 WHERE ourserial = 'C_3'"_s);
    click(w.Button1);
    EXPECT_FALSE(w.Q_SearchGoods->isEditing());
    EXPECT_EQ(w.Q_SearchGoods->fieldByName(u"ourserial"_s)->asString(), "C_3");
    EXPECT_EQ(scalar(u"SELECT mnum FROM goodsdetail WHERE ourserial = 'C_3'"_s).toDouble(), 8.0);
    EXPECT_EQ(scalar(u"SELECT lzhongliang FROM goodsdetail WHERE ourserial = 'C_3'"_s).toDouble(), 1.25);
    EXPECT_EQ(w.DBEdit5->text(), "1.25");   // both boxes show the one value
    lctest::shot(w, u"production_parameters"_s, true);
    EXPECT_EQ(scalar(u"SELECT GoodsNum FROM goodsdetail WHERE ourserial = 'C_3'"_s).toDouble(), 25.0);
    EXPECT_EQ(scalar(u"SELECT kygoodsnum FROM goodsdetail WHERE ourserial = 'C_3'"_s).toDouble(), 20.0);
}

LC_BOTH_BACKENDS(ProductionTest);

} // namespace
