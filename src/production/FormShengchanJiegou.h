#pragma once
// 生产结构: the production parameters kept on each goods row (outputs per
// mould, shift and hour, product and material weights, cost and sales
// price, production remark). Finds goods by number, name and size (规格)
// and edits the current row in place; a save writes only the columns the
// window changed, so the stock other windows write meanwhile stays.
//
// Modal: auto* f = new TfrmShengchanJiegou(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "data/data_source.h"
#include "data/dataset.h"
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lc {
class DbEdit;
class DbGrid;
}

class TfrmShengchanJiegou : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShengchanJiegou(QWidget* parent = nullptr);
    ~TfrmShengchanJiegou() override;

    lc::QueryDataset* Q_SearchGoods;
    lc::DataSource* DS_SearchGoods;
    lc::DbGrid* DBGrid1;

    QCheckBox* chkHuoHao;
    QLineEdit* txtHuoHao;
    QCheckBox* chkCnName;
    QLineEdit* txtCnName;
    QCheckBox* chkGuiGe;
    QLineEdit* txtGuiGe;
    QPushButton* BitBtn1;   // 查 找

    lc::DbEdit* DBEdit1;    // mnum
    lc::DbEdit* DBEdit2;    // bnum
    lc::DbEdit* DBEdit3;    // xnum
    lc::DbEdit* DBEdit4;    // czhongliang
    lc::DbEdit* DBEdit5;    // lzhongliang
    lc::DbEdit* DBEdit6;    // lzhongliang again
    lc::DbEdit* DBEdit7;    // cgoodsprice
    lc::DbEdit* DBEdit8;    // goodsprice
    lc::DbEdit* DBEdit9;    // s_memo
    QPushButton* Button1;   // 保  存

public slots:
    void FormCreate();
    void BitBtn1Click();
    void Button1Click();

protected:
    void done(int result) override;
};
