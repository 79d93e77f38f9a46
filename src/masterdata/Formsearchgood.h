#pragma once
// The goods search dialog "查找商品". It only collects criteria: the goods
// windows show it modally and, on result 1, turn its controls into criteria
// with goodsSearchCondition() below.
//
//     auto dlg = std::make_unique<TfrmSearchGood>(this);
//     if (lc::Dialogs::instance().execModal(dlg.get()) == 1) {
//         const lc::Criteria c = goodsSearchCondition(*dlg, db.dialect());
//         q->setSql("select * from goodsdetail" + c.where() + " order by ourserial", c.params());
//     }
//
// Result 1 = "查找" (the default button: Enter in any box presses it),
// 2 = "取消" or the close box.
#include "data/criteria.h"
#include "masterdata/goods_search.h"
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace lc {
class DbLookupComboBox;
class PageControl;
}

class TfrmSearchGood : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearchGood(QWidget* parent = nullptr);

    lc::PageControl* PageControl1;
    QWidget* TabSheet1;   // 单商品查询
    QWidget* TabSheet2;   // 多商品查询

    QCheckBox* chkHuoHao;
    QLineEdit* txtHuoHao;
    QCheckBox* chkEnName;
    QLineEdit* txtEnName;
    QCheckBox* chkCnName;
    QLineEdit* txtCnName;
    QCheckBox* chkMark;
    lc::DbLookupComboBox* txtMark;   // moves DM->T_Goodsmark
    QCheckBox* chkmemo;
    QLineEdit* txtmemo;
    QCheckBox* chkGuiGe;
    QLineEdit* txtGuiGe;
    QCheckBox* chkColor;
    lc::DbLookupComboBox* cbColor;   // moves DM->T_Color
    QCheckBox* chkType;
    lc::DbLookupComboBox* cbType;    // moves DM->T_GoodsType
    lc::SearchTypeGroup* rdSearchType;

    // Edit1 ... Edit10 of the multi-goods page, in order.
    QList<QLineEdit*> goodsNumberEdits;
    QCheckBox* chkDuoChaXun;

    QPushButton* Button1;   // 查找
    QPushButton* Button2;   // 取消

public slots:
    void Button1Click();
    void Button2Click();
    // Any change of page by the user ticks the multi-goods box.
    void PageControl1Changing();
    void reject() override;
};

// The goods search criteria from the dialog's controls, for the goods
// tables (goodsdetail and the scrap store's copy of it): "id <> -2", then for
// each ticked box in the order number, category, colour, trademark, Chinese
// name, English name, remark, 规格 (goodsspec) a substring or exact match of
// the typed text (as typed) or an exact match of the id of the lookup
// table's current row (none when that table is empty: nothing is found);
// when the multi-goods box is ticked, any of the ten numbers exactly (empty
// boxes take part as empty numbers).
lc::Criteria goodsSearchCondition(const TfrmSearchGood& dlg, const lc::Dialect& dialect);
