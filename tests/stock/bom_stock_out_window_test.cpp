// The materials stock-out's bill-of-materials panel: a product's materials
// added to the document on show and taken out of stock in one run (a
// component short of stock keeps nothing, a missing one undoes the run), and
// the refusals before anything is written.
#include "stock/Formchuku.h"
#include "stock_window_fixture.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace {

class BomStockOutWindowTest : public StockWindowTest {
protected:
    void addBom(const QString& product, const QString& component, const QVariant& ratio)
    {
        this->db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES (?, ?, ?)",
                           {product, component, ratio});
    }
    // The document's lines as "goods=qty" in id order.
    QStringList lines(const QString& number)
    {
        QSqlQuery q = this->db().exec("SELECT goin_ourserial, goin_goodsnum FROM cchukugoodsinfo WHERE goin_no = ? "
                                      "ORDER BY id",
                                      {number});
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + "=" + q.value(1).toString();
        return out;
    }
    void run(TfrmChuku& w, const QString& product, const QString& quantity)
    {
        if (w.Panel2->isHidden())
            w.SpeedButton2Click();
        w.Edit3->setText(product);
        w.Edit4->setText(quantity);
        w.Button3->click();
    }
};

LC_BOTH_BACKENDS(BomStockOutWindowTest);

TEST_P(BomStockOutWindowTest, IssuesTheProductsMaterialsOntoTheDocument)
{
    addGoods("M1", 100.0);
    addGoods("M2", 50.0);
    addBom("P", "M1", 2.0);
    addBom("P", "M2", 0.5);
    TfrmChuku w;
    EXPECT_TRUE(w.SpeedButton2->isHidden());
    EXPECT_TRUE(w.Panel2->isHidden());
    const QString number = newDocumentWithLines(w, {"M2"});
    saveQuantity(w, "4");
    w.SpeedButton2Click();
    shot(w, "chuku_bom_panel");

    // A product quantity too large to keep exactly: refused, nothing changed.
    for (const char* tooLarge : {"1e308", "110101199003071234"}) {
        run(w, "P", tooLarge);
        EXPECT_EQ(dialogs->messages(), QStringList{"数量或金额太大，超出可以保存的范围"});
        EXPECT_EQ(lines(number), QStringList({"M2=4"}));
        EXPECT_EQ(stockOf("M1").toDouble(), 100.0);
        dialogs->clearShown();
    }
    run(w, "P", "10");
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
    EXPECT_EQ(lines(number), QStringList({"M2=9", "M1=20"}));
    EXPECT_EQ(stockOf("M1").toDouble(), 80.0);
    EXPECT_EQ(stockOf("M2").toDouble(), 41.0);   // 4 by its own save, 5 by the run
    EXPECT_TRUE(w.Panel2->isHidden());
    // The lines are on show from the first; a later save moves stock by the
    // difference to what the run left on the line.
    EXPECT_EQ(w.Q_GoodsInfo->recNo(), 1);
    EXPECT_EQ(w.Edit1->text(), "9");
    saveQuantity(w, "10");
    EXPECT_EQ(stockOf("M2").toDouble(), 40.0);
    EXPECT_EQ(stockOf("M1").toDouble(), 80.0);
}

// A run the database refuses shows the window's text for the run with the
// database's reason beneath it, in one box, and keeps nothing of the run.
TEST_P(BomStockOutWindowTest, RefusedRunShowsTheWindowsTextWithTheCause)
{
    addGoods("M1", 100.0);
    addBom("P", "M1", 2.0);
    TfrmChuku w;
    QTest::mouseClick(w.s_xinjian, Qt::LeftButton);   // an empty new document
    const QString number = w.DBEdit1->text();
    lctest::refuseWrites(this->db(), "cchukugoodsinfo", "INSERT", "lines are locked");
    dialogs->clearShown();
    run(w, "P", "10");
    lctest::expectFailureShown(*dialogs, "请先保存客户订单基本信息", "lines are locked");
    EXPECT_TRUE(lines(number).isEmpty());
    EXPECT_EQ(stockOf("M1").toDouble(), 100.0);
}

// Bill 2 and 0.5 per unit, product x 10, stocks 100 and 3: lines of 20 and
// 0, the first stock 80, the second 3. A component missing from the goods
// changes nothing.
TEST_P(BomStockOutWindowTest, ShortComponentGetsZeroAndMissingOneChangesNothing)
{
    addGoods("M1", 100.0);
    addGoods("M2", 3.0);
    addBom("P", "M1", 2.0);
    addBom("P", "M2", 0.5);
    addBom("R", "M1", 1.0);
    addBom("R", "GONE", 1.0);
    TfrmChuku w;
    QTest::mouseClick(w.s_xinjian, Qt::LeftButton);   // an empty new document
    const QString number = w.DBEdit1->text();

    run(w, "P", "10");
    EXPECT_EQ(dialogs->messages(), QStringList({"库存已经不足"}));
    EXPECT_EQ(lines(number), QStringList({"M1=20", "M2=0"}));
    EXPECT_EQ(stockOf("M1").toDouble(), 80.0);
    EXPECT_EQ(stockOf("M2").toDouble(), 3.0);
    EXPECT_TRUE(w.Panel2->isHidden());   // the run went through
    EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 2);
    EXPECT_EQ(w.Q_GoodsInfo->recNo(), 1);

    dialogs->clearShown();
    run(w, "R", "10");
    EXPECT_EQ(dialogs->messages(), QStringList({"数据库中没有此产品号"}));
    EXPECT_EQ(lines(number), QStringList({"M1=20", "M2=0"}));
    EXPECT_EQ(stockOf("M1").toDouble(), 80.0);
    EXPECT_FALSE(w.Panel2->isHidden());   // the panel stays open
    EXPECT_EQ(w.Q_GoodsInfo->recordCount(), 2);
}

TEST_P(BomStockOutWindowTest, RefusedBeforeAnythingIsWritten)
{
    addGoods("M1", 100.0);
    addBom("P", "M1", 2.0);
    TfrmChuku w;
    run(w, "P", "1");                       // no document on show
    const QString number = newDocumentWithLines(w, {"M1"});
    run(w, "", "1");
    run(w, "P", "");
    run(w, "P", "abc");
    typeQuantity(w, "3");                   // a line unsaved
    run(w, "P", "1");
    EXPECT_EQ(dialogs->messages(),
              QStringList({"请先新建订单，然后再添加商品", "请选择产品货号", "请输入数量", "数量“abc”不是有效的数字",
                           "请先保存商品信息，然后再批量出库"}));
    EXPECT_EQ(stockOf("M1").toDouble(), 100.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cchukugoodsinfo WHERE goin_goodsnum IS NOT NULL"), 0);
    EXPECT_EQ(lines(number).size(), 1);
}

} // namespace
