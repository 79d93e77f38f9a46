// Printing the goods list from the goods master: the report shows the list
// as the last search left it, with looked-up colour and unit texts, and does
// not move the list's cursor.
#include "goods_test_support.h"
#include "masterdata/Formgoods.h"
#include "masterdata/Formsearchgood.h"
#include "reports/report_preview.h"
#include "reports/report_renderer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

using lc::PageModel;
using lc::ReportBandType;

class GoodsPrintTest : public goodstest::GoodsTest {
protected:
    // Runs the goods search with the name box ticked and `name` typed.
    void searchByName(TfrmGoods& w, const QString& name)
    {
        dialogs->answerModal([name](QWidget* win) {
            auto* d = qobject_cast<TfrmSearchGood*>(win);
            EXPECT_NE(d, nullptr);
            if (!d)
                return lc::ModalCancel;
            d->chkCnName->setChecked(true);
            d->txtCnName->setText(name);
            return lc::ModalOk;
        });
        w.s_chaxunClick();
    }

    // Clicks the print button and returns what the preview showed; with
    // SHOT_DIR set saves the preview and its pages.
    PageModel print(TfrmGoods& w, const QString& shotName)
    {
        return lctest::printThroughPreview(*dialogs, w.s_dayin, &w, shotName, QSize(1100, 700));
    }
};

TEST_F(GoodsPrintTest, PrintsTheListAsTheLastSearchLeftIt)
{
    const int silver = addLookup("color", "Color_Cn", "银白色");
    const int black = addLookup("color", "Color_Cn", "黑色");
    const int piece = addLookup("unit", "unit_cn", "个");
    const int box = addLookup("unit", "unit_cn", "盒");
    addGoods("LS-001", {{"goodsnamecn", "不锈钢螺丝"}, {"goodsspec", "M3×8"}, {"goodscolor", silver},
                        {"uniten", piece}, {"GoodsNum", 1200.0}, {"memo", "常用件"}});
    addGoods("LS-002", {{"goodsnamecn", "不锈钢螺丝"}, {"goodsspec", "M4×10"}, {"goodscolor", silver},
                        {"uniten", box}, {"GoodsNum", 35.5}});
    addGoods("LS-003", {{"goodsnamecn", "发黑螺丝"}, {"goodsspec", "M5×12"}, {"goodscolor", black},
                        {"uniten", piece}, {"GoodsNum", 0.0}});
    addGoods("DJ-100", {{"goodsnamecn", "直流电机"}, {"goodsspec", "12V"}, {"GoodsNum", 8.0}});

    TfrmGoods w;
    searchByName(w, "螺丝");
    ASSERT_EQ(values(w.Q_List), (QStringList{"LS-001", "LS-002", "LS-003"}));
    w.Q_List->last();

    const PageModel m = print(w, "goods_list");
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_EQ(m.layoutName, "TfrmRGoodsprint");
    const lc::ReportPage& p = m.pages[0];
    EXPECT_EQ(p.texts(ReportBandType::Title).value(0), "产品信息列表");
    EXPECT_EQ(p.texts(ReportBandType::ColumnHeader),
              (QStringList{"序 号", "货    号", "名  称", "规 格", "颜 色", "单 位", "库    存", "说 明"}));
    EXPECT_EQ(p.texts(ReportBandType::Detail),
              (QStringList{"1", "LS-001", "不锈钢螺丝", "M3×8", "银白色", "个", "1200", "常用件",
                           "2", "LS-002", "不锈钢螺丝", "M4×10", "银白色", "盒", "35.5", "",
                           "3", "LS-003", "发黑螺丝", "M5×12", "黑色", "个", "0", ""}));
    EXPECT_EQ(p.texts(ReportBandType::PageFooter), QStringList{"当前第 1 页"});
    EXPECT_FALSE(p.texts().join('|').contains("直流电机"));
    // The list keeps its row.
    EXPECT_EQ(w.Q_List->currentRow(), 2);

    // A search that finds nothing still prints the heading, the column titles
    // and the page number on one page.
    searchByName(w, "齿轮");
    const PageModel empty = print(w, "goods_list_empty");
    ASSERT_EQ(empty.pageCount(), 1);
    EXPECT_TRUE(empty.pages[0].texts(ReportBandType::Detail).isEmpty());
    EXPECT_TRUE(empty.pages[0].hasText("产品信息列表"));
    EXPECT_TRUE(empty.pages[0].hasText("货    号"));
    EXPECT_TRUE(empty.pages[0].hasText("当前第 1 页"));
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->lastMessage().toStdString();
}

} // namespace
