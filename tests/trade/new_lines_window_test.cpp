// Lines added from a bill of materials (the whole-machine insert of the
// customer order, the batch input of the purchase order, the materials
// stock-out's run) carry their quantities already: the document is shown
// again from its first line, and a quantity typed next is saved on that line
// against what it holds.
#include "stock/Formchuku.h"
#include "trade/Formcaigourecord.h"
#include "trade/Formsalerecord.h"
#include "trade_window_fixture.h"

#include <QDate>
#include <QDateEdit>
#include <functional>
#include <memory>

namespace {

class NewLinesWindowTest : public TradeWindowTest {
protected:
    void addBom(const QString& product, const QString& component, double ratio)
    {
        db().execute("INSERT INTO chanpinjiegou (cpjg_ourserial, cpjg_bourserial, cpjg_num) VALUES (?, ?, ?)",
                     {product, component, ratio});
    }
    // A new order with a saved line of X with 4, and its panel open.
    void orderWithSavedLine(lc::OrderDocumentWindow& w)
    {
        click(w.s_xinjian);
        type(w.partnerOrderEdit, "HF-1");
        click(w.SpeedButton6);
        pickGoods({"X"});
        click(w.s_charuhang);
        type(w.quantityEdit, "4");
        click(w.Button1);
        click(w.bt_zhengji);
    }
};

LC_BOTH_BACKENDS(NewLinesWindowTest);

// What a case leaves on show after its run.
struct Shown {
    std::shared_ptr<QWidget> window;
    lc::Dataset* lines;
    QLineEdit* quantity;
    QAbstractButton* save;
    QString table, goodsColumn, quantityColumn;
};

TEST_P(NewLinesWindowTest, TheDocumentsFirstLineIsCurrentAfterTheRun)
{
    // Every case: a saved line of X with 4 made first, then a run that raises
    // X by 3 (where the path merges) or leaves it, and makes the lines C1, C2.
    struct Case {
        const char* name;
        double savedAfterRun;
        std::function<Shown()> run;
    };
    const Case cases[] = {
        {"whole-machine insert", 4.0,
         [this] {
             auto w = std::make_shared<TfrmSaleRecord>();
             orderWithSavedLine(*w);
             w->t_zjbianhao->setText("M");
             w->t_zjnum->setText("1");
             w->DateTimePicker2->setDate(QDate(2024, 4, 1));
             click(w->SpeedButton2);
             return Shown{w, w->T_SaleDetail, w->quantityEdit, w->Button1,
                          "sellcontractdetail", "scod_ourserial", "scod_dingdannum"};
         }},
        {"purchase batch input", 7.0,
         [this] {
             auto w = std::make_shared<TfrmCaigouRecord>();
             orderWithSavedLine(*w);
             w->DateTimePicker2->setDate(QDate(2024, 5, 1));
             EXPECT_TRUE(w->Q_Shengchan->locate("scgi_no", "SC1"));
             click(w->SpeedButton2);
             return Shown{w, w->T_SaleDetail, w->quantityEdit, w->Button1,
                          "caigoudetail", "scod_ourserial", "scod_dingdannum"};
         }},
        {"materials stock-out from a bill", 7.0,
         [this] {
             auto w = std::make_shared<TfrmChuku>();
             click(w->s_xinjian);
             pickGoods({"X"});
             click(w->s_charuhang);
             type(w->quantityEdit(), "4");
             click(w->Button1);
             w->SpeedButton2Click();
             w->Edit3->setText("P");
             w->Edit4->setText("1");
             w->Button3->click();
             return Shown{w, w->Q_GoodsInfo, w->quantityEdit(), w->Button1,
                          "cchukugoodsinfo", "goin_ourserial", "goin_goodsnum"};
         }},
    };
    // Each window writes its own line table: the cases share one database.
    for (const char* goods : {"X", "C1", "C2", "M", "P"})
        addGoods(goods, 100.0, 1.0);
    addBom("M", "C1", 2.0);   // the machine: only new lines
    addBom("M", "C2", 1.0);
    addBom("P", "C1", 2.0);   // the plan's product: new lines first, then X raised
    addBom("P", "X", 3.0);
    addBom("P", "C2", 1.0);
    db().execute("INSERT INTO shengchangoodsinfo (scgi_no, scgi_ourserial, scgi_goodsnum) VALUES ('SC1', 'P', 1)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clearShown();
        const Shown s = c.run();
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join("|").toStdString();
        auto qty = [&](const QString& goods) {
            return scalar(QString("SELECT %1 FROM %2 WHERE %3 = ?").arg(s.quantityColumn, s.table, s.goodsColumn),
                          {goods})
                .toDouble();
        };
        ASSERT_EQ(count(QString("SELECT COUNT(*) FROM %1").arg(s.table)), 3);
        EXPECT_EQ(qty("X"), c.savedAfterRun);
        EXPECT_EQ(qty("C1"), 2.0);
        // The first line, the one saved before the run, is current.
        EXPECT_EQ(s.lines->recNo(), 1);
        EXPECT_EQ(s.lines->fieldByName(s.goodsColumn)->asString(), "X");
        EXPECT_EQ(s.quantity->text(), QString::number(c.savedAfterRun));
        type(s.quantity, "5");
        click(s.save);
        EXPECT_EQ(qty("X"), 5.0);
        EXPECT_EQ(qty("C1"), 2.0);
        EXPECT_EQ(qty("C2"), 1.0);
    }
}

} // namespace
