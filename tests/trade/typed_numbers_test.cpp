// Numbers a stock can hold, in every family of document windows: a quantity
// typed as 1e308 or as an 18-digit number (a pasted identity number) is
// refused as too large, one with 17 significant digits for its digits, each
// in one box, and changes nothing; 7 typed afterwards is booked
// exactly against what was there (1000 in stock).
#include "masterdata/document_window.h"
#include "stock/Formoutstock.h"
#include "stock/Formruku.h"
#include "stock/stock_document_window.h"
#include "trade/Formcaigou.h"
#include "trade/Formsale.h"
#include "trade/Formsalerecord.h"
#include "trade/Formsearchgoods2.h"
#include "trade_window_fixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <memory>

namespace {

// The refusal messages each attempt must end with. They are compared with endsWith, so text before
// them in the message is allowed.
const QString kTooLarge = QStringLiteral("数量或金额太大，超出可以保存的范围");
const QString kTooManyDigits = QStringLiteral("有效数字太多，最多 15 位");

// Seeds one stock-in type and one stock-out type row for the stock document windows.
class TypedNumbersTest : public TradeWindowTest {
protected:
    void seed() override
    {
        db().execute("INSERT INTO rukumanner (rkma_typename) VALUES ('生产入库')");
        db().execute("INSERT INTO chukumanner (ckma_typename) VALUES ('销售出库')");
    }
    // Picks the purchase-order line `id` in the receipt's order-line picker.
    void pickOrderLine(qint64 id)
    {
        dialogs->answerModal([id](QWidget* w) -> int {
            auto* f = qobject_cast<TfrmSearchGoods2*>(w);
            EXPECT_NE(f, nullptr) << "the order-line picker was not shown";
            if (!f)
                return lc::ModalCancel;
            EXPECT_EQ(lctest::clickRowsByValue(*f->DBGrid1, QStringLiteral("id"), {QString::number(id)}), 1);
            return lc::ModalOk;
        });
    }
};

LC_BOTH_BACKENDS(TypedNumbersTest);

// One family of windows: how to make a document with a line of goods G, the
// edit and button that save the line's quantity, and the number the line's
// quantity moves (the stock, or for an order the quantity still available).
struct Family {
    const char* name;
    std::function<std::unique_ptr<lc::DocumentWindow>()> open;
    std::function<void(lc::DocumentWindow&)> prepare;
    std::function<QLineEdit*(lc::DocumentWindow&)> quantityEdit;
    std::function<QAbstractButton*(lc::DocumentWindow&)> save;
    const char* figure;
    double after7;
};

TEST_P(TypedNumbersTest, HugeQuantitiesAreRefusedInEveryFamilyAndSevenIsBookedExactly)
{
    // Shared by the stock-in and stock-out windows: a new document, then G picked, then a line
    // inserted for it.
    const auto stockWindow = [this](lc::DocumentWindow& w) {
        auto& s = static_cast<lc::StockDocumentWindow&>(w);
        click(s.s_xinjian);
        pickGoods({"G"});
        click(s.s_charuhang);
    };
    const auto stockQuantity = [](lc::DocumentWindow& w) -> QLineEdit* {
        return static_cast<lc::StockDocumentWindow&>(w).quantityEdit();
    };
    const auto stockSave = [](lc::DocumentWindow& w) -> QAbstractButton* {
        return static_cast<lc::StockDocumentWindow&>(w).Button1;
    };
    const char* stock = "SELECT GoodsNum FROM goodsdetail WHERE ourserial = 'G'";
    const Family families[] = {
        {"stock-in document (材料入库)", [] { return std::make_unique<TfrmRuku>(); }, stockWindow, stockQuantity,
         stockSave, stock, 1007},
        {"stock-out document (成品出库)", [] { return std::make_unique<TfrmOutStock>(); }, stockWindow,
         stockQuantity, stockSave, stock, 993},
        {"delivery note (送货单)", [] { return std::make_unique<TfrmSale>(); },
         [this](lc::DocumentWindow& w) {
             auto& s = static_cast<TfrmSale&>(w);
             click(s.s_xinjian);
             // The delivery note gets a customer typed into its partner edit before SpeedButton6
             // opens the goods picker that pickGoods answers.
             type(s.partnerEdit, "杭州东兴");
             click(s.SpeedButton6);
             pickGoods({"G"});
             click(s.s_charuhang);
         },
         [](lc::DocumentWindow& w) -> QLineEdit* { return static_cast<TfrmSale&>(w).shippedEdit; },
         [](lc::DocumentWindow& w) -> QAbstractButton* { return static_cast<TfrmSale&>(w).Button1; }, stock, 993},
        {"purchase receipt (采购入库单)", [] { return std::make_unique<TfrmCaigou>(); },
         [this](lc::DocumentWindow& w) {
             auto& c = static_cast<TfrmCaigou&>(w);
             // An open purchase-order line of 20 for G is inserted first, and its id is taken
             // through RETURNING so that the picker can click exactly that row.
             const qint64 line =
                 scalar("INSERT INTO caigoudetail (scod_secono, scod_ourserial, scod_state, scod_dingdannum, "
                        "scod_goodsnum, scod_kehuming, scod_price) VALUES ('000009', 'G', '未完成', 20, -20, "
                        "'余姚精工', 3) RETURNING id")
                     .toLongLong();
             click(c.s_xinjian);
             pickOrderLine(line);
             click(c.s_charuhang);
         },
         [](lc::DocumentWindow& w) -> QLineEdit* { return static_cast<TfrmCaigou&>(w).shippedEdit; },
         [](lc::DocumentWindow& w) -> QAbstractButton* { return static_cast<TfrmCaigou&>(w).Button1; }, stock,
         1007},
        {"customer order (客户订单)", [] { return std::make_unique<TfrmSaleRecord>(); },
         [this](lc::DocumentWindow& w) {
             auto& o = static_cast<TfrmSaleRecord&>(w);
             click(o.s_xinjian);
             type(o.partnerOrderEdit, "HF-01");
             click(o.SpeedButton6);
             pickGoods({"G"});
             click(o.s_charuhang);
         },
         [](lc::DocumentWindow& w) -> QLineEdit* { return static_cast<TfrmSaleRecord&>(w).quantityEdit; },
         [](lc::DocumentWindow& w) -> QAbstractButton* { return static_cast<TfrmSaleRecord&>(w).Button1; },
         "SELECT COALESCE(kygoodsnum, GoodsNum) FROM goodsdetail WHERE ourserial = 'G'", 993},
    };

    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        // The goods is deleted and added again each time, so every family starts from 1000
        // whatever the previous family booked.
        db().execute("DELETE FROM goodsdetail");
        addGoods("G", 1000.0, 2.0);
        std::unique_ptr<lc::DocumentWindow> w = f.open();
        f.prepare(*w);
        lc::QueryDataset* lines = w->lines();
        ASSERT_FALSE(lines->isEmpty());
        // The line's id and table are kept so that stored() can read the whole row back. The row's
        // values, joined, are compared before and after to show that a refusal wrote nothing to
        // the line.
        const qint64 lineId = lines->fieldByName("id")->value().toLongLong();
        const QString lineTable = lines->baseTable();
        const auto stored = [&] {
            QString row;
            QSqlQuery q = db().exec(QString("SELECT * FROM %1 WHERE id = ?").arg(lineTable), {lineId});
            if (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    row += q.value(i).toString() + '|';
            return row;
        };
        const QString lineBefore = stored();
        // 1e308 and the 18-digit number are refused as too large. 0.30000000000000004 has 17
        // significant digits, more than the 15 the message allows.
        const struct {
            const char* typed;
            QString refusal;
        } refused[] = {
            {"1e308", kTooLarge},
            {"110101199003071234", kTooLarge},
            {"0.30000000000000004", kTooManyDigits},   // a calculator's 0.1 + 0.2
        };
        for (const auto& [typed, refusal] : refused) {
            SCOPED_TRACE(typed);
            dialogs->clearShown();
            type(f.quantityEdit(*w), QString::fromLatin1(typed));
            click(f.save(*w));
            // The messages are cleared before each attempt, so exactly one means one refusal and
            // no further dialog.
            ASSERT_EQ(dialogs->messages().size(), 1) << dialogs->messages().join(" | ").toStdString();
            EXPECT_TRUE(dialogs->lastMessage().endsWith(refusal)) << dialogs->lastMessage().toStdString();
            EXPECT_EQ(scalar(f.figure).toDouble(), 1000.0);
            EXPECT_EQ(stored(), lineBefore);
        }
        dialogs->clearShown();
        // Typed after the refusals, 7 must move the figure by exactly 7 from 1000, which shows
        // that no refused value is left pending.
        type(f.quantityEdit(*w), "7");
        click(f.save(*w));
        EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();
        EXPECT_EQ(scalar(f.figure).toDouble(), f.after7);
        // Logs each family's final figure per backend to the test output.
        std::printf("%s, %s: 1000, then 1e308, 110101199003071234 and 0.30000000000000004 refused, then 7: %g\n", f.name,
                    lctest::backendName(GetParam()).c_str(), scalar(f.figure).toDouble());
        // The window is closed before the next family deletes and re-adds G.
        w->done(lc::ModalCancel);
    }
}

} // namespace
