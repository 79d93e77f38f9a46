#pragma once
// 产品工序: each finished product's process steps, in the text order of
// their sort key, with a unit price each. Production orders copy a
// product's steps into an order line's process flow. Prints the list of
// every product's steps (TfrmRgongxu).
//
// Modal: auto* f = new Tfrmgongxu(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "data/data_source.h"
#include "data/dataset.h"
#include "ui/list_detail_window.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace lc {
class DbEdit;
class DbGrid;
class ModeFlagEdit;
class PageControl;
}

class Tfrmgongxu : public lc::ListDetailWindow {
    Q_OBJECT
public:
    explicit Tfrmgongxu(QWidget* parent = nullptr);
    ~Tfrmgongxu() override;

    lc::QueryDataset* Q_ChanpinJiegoulb;   // every product's steps, for the list and the print
    lc::QueryDataset* Q_ChanpinJiegou;     // the steps of the product on show
    lc::DataSource* DS_Chanpinjiegoulb;
    lc::DataSource* DS_ChanpinJiegou;

    QToolButton* s_xinjian;
    QToolButton* SpeedButton7;   // add a step row
    QToolButton* SpeedButton3;   // delete the step row
    QToolButton* s_baocun;
    QToolButton* s_chaxun;
    QToolButton* s_dayin;
    QToolButton* exit;
    lc::PageControl* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    lc::DbGrid* DBGrid2;   // list
    lc::DbGrid* DBGrid1;   // steps of the product
    lc::DbEdit* DBEdit1;   // goods number
    lc::DbEdit* DBEdit4;   // sort key
    lc::DbEdit* DBEdit3;   // process
    lc::DbEdit* DBEdit2;   // price
    QPushButton* SpeedButton1;   // 保  存
    lc::ModeFlagEdit* Edit1;     // "kelmo" from New until the first save

public slots:
    void FormCreate();
    void DBGrid2DblClick();
    void s_xinjianClick();
    void SpeedButton7Click();
    void s_baocunClick();
    void SpeedButton3Click();
    void s_dayinClick();
    void exitClick();

protected:
    void closeDatasets() override;

private:
    void buildToolBar();
    void buildListPage();
    void buildDetailPage();
    void openProduct(const QString& goods);
    void showEditors(bool on);
    bool saveOffered() const { return Q_ChanpinJiegou->isEditing(); }

    QList<QWidget*> m_editors;   // the four edits and their labels
};
