#pragma once
// 生产计划列表 from one customer order: the user steps through the order's
// lines, types the quantity to produce for each and saves; the order's first
// saved line takes a new plan number ("SCJH"), every further line joins that
// plan, and saving a line again updates its plan line (ProductionPlans).
// The box shows the line's saved production quantity, or the ordered
// quantity while none is saved; browsing writes nothing.
//
// Opened by the customer-order window for the order on show:
//     auto* f = new TfrmShengchanJihualb(owner); f->Edit1->setText(order);
//     lc::Dialogs::instance().execModal(f); delete f;
#include "data/data_source.h"
#include "data/dataset.h"
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lc {
class DbEdit;
class DbGrid;
class DbMemo;
class DocumentCounter;
}

class TfrmShengchanJihualb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShengchanJihualb(QWidget* parent = nullptr);
    ~TfrmShengchanJihualb() override;

    // ---- datasets ----
    lc::QueryDataset* Q_SaleDetaillb;    // the order's lines
    lc::DataSource* DS_Q_SaleDetaillb;
    lc::QueryDataset* Q_scgi;            // plan lines (the preview's)
    lc::DataSource* DS_scgi;
    lc::TableDataset* Q_Saledetail1;     // order lines, the lookup source of Q_scgi
    lc::TableDataset* T_Serial;

    // ---- controls ----
    lc::DbGrid* DBGrid1;
    QLineEdit* DBEdit1;                  // 生产数量
    lc::DbEdit* DBEdit2;                 // the line's id (hidden)
    lc::DbMemo* DBMemo1;                 // 包装形式 (memon)
    lc::DbMemo* DBMemo2;                 // 唛    头 (scod_matou)
    lc::DbMemo* DBMemo3;                 // 备 注： (scod_beizhu)
    QPushButton* Button1;                // 保  存
    QPushButton* Button2;                // 预  览
    QLineEdit* Edit1;                    // the order number, from the opener
    QLineEdit* Edit2;                    // saved line's id
    QLineEdit* Edit3;                    // saved quantity text
    QLineEdit* Edit4;                    // saved line's order number

public slots:
    void FormCreate();
    void FormShow();
    void FormClose();
    void Q_SaleDetaillbAfterScroll();
    void Button1Click();
    void Button2Click();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void openLines(bool unfinishedOnly);
    lc::DocumentCounter* m_counter = nullptr;
    bool m_shown = false;
    bool m_closed = false;
};
