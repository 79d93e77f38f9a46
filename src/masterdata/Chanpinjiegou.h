#pragma once
// 产品结构: the bill-of-materials editor. A product's structure is the rows
// of `chanpinjiegou` that name it as finished good, one per component with
// its ratio, remark and sort number (ordered as text). The list page shows
// every product that has a structure (as of the last search); the detail
// page the component rows being edited.
//
// Modal from the main window's left column and production page (first page
// chosen by the opener), non-modal from the stock page (frees itself on
// close):
//     auto* f = new TfrmChanpinJiegou(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "data/data_source.h"
#include "data/dataset.h"
#include "ui/list_detail_window.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace lc {
class DbEdit;
class DbGrid;
class PageControl;
}

class TfrmChanpinJiegou : public lc::ListDetailWindow {
    Q_OBJECT
public:
    explicit TfrmChanpinJiegou(QWidget* parent = nullptr);
    ~TfrmChanpinJiegou() override;

    // ---- datasets ----
    lc::QueryDataset* Q_ChanpinJiegou;     // component rows on the detail page
    lc::DataSource* DS_ChanpinJiegou;
    lc::QueryDataset* Q_ChanpinJiegoulb;   // products with a structure (list page)
    lc::DataSource* DS_Chanpinjiegoulb;

    // ---- controls ----
    lc::PageControl* PageControl1;
    QWidget* TabSheet1;                    // 列表
    QWidget* TabSheet2;                    // 详细
    lc::DbGrid* DBGrid1;                   // component rows
    lc::DbGrid* DBGrid2;                   // product list
    lc::DbEdit* DBEdit1;                   // 成品货号
    lc::DbEdit* DBEdit2;                   // 备  注
    lc::DbEdit* DBEdit3;                   // 比 例
    lc::DbEdit* DBEdit4;                   // 排序号
    QPushButton* SpeedButton1;             // 保  存 (on the detail page)

    QToolButton* s_xinjian;
    QToolButton* SpeedButton7;             // insert components
    QToolButton* SpeedButton3;             // delete component
    QToolButton* s_baocun;
    QToolButton* s_chaxun;
    QToolButton* s_dayin;
    QToolButton* SpeedButton2;             // excel导出
    QToolButton* exit;

public slots:
    void FormCreate();
    void DS_ChanpinJiegouStateChange();
    void exitClick();
    void s_xinjianClick();
    void SpeedButton7Click();
    void s_baocunClick();
    void SpeedButton3Click();
    void DBGrid2DblClick();
    void s_chaxunClick();
    void s_dayinClick();
    void SpeedButton2Click();
    void DBEdit3KeyPress(QChar key);
    void DBEdit2KeyPress(QChar key);

protected:
    void closeDatasets() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDetailPage();
    // Shows or hides an edit box together with its caption.
    void setEditVisible(lc::DbEdit* edit, bool visible);
    // Reopens the component rows of one product.
    void openProduct(const QString& product, const QString& order);

    QHash<lc::DbEdit*, QLabel*> m_captions;
};
