#pragma once
// 生产计划列表: the lines of every production plan, and one plan at a time
// for editing: planned quantity, grade and delivery date of each line, lines
// added for further products, the marks that choose lines for the material
// list, the plan's printed form and the material list of its marked lines
// (MaterialRequirements). The window never takes a plan number: plans are
// made from customer orders (TfrmShengchanJihualb).
//
// Modal from the main window:
//     auto* f = new TfrmShengchanJihua(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "data/data_source.h"
#include "data/dataset.h"
#include "ui/list_detail_window.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;

namespace lc {
class DbComboBox;
class DbEdit;
class DbGrid;
class ModeFlagEdit;
class PageControl;
}

class TfrmShengchanJihua : public lc::ListDetailWindow {
    Q_OBJECT
public:
    explicit TfrmShengchanJihua(QWidget* parent = nullptr);
    ~TfrmShengchanJihua() override;

    // The statement of the list: every plan line, newest plan first.
    static QString listSql();
    // The plan number on show ("" before a plan is opened).
    QString planOnShow() const { return m_number; }

    // ---- datasets ----
    lc::QueryDataset* Q_Shengchanlb;     // the list
    lc::DataSource* DS_Q_SaleDetaillb;
    lc::QueryDataset* Q_Shengchan;       // the lines of the plan on show
    lc::DataSource* DS_Shengchan;
    lc::TableDataset* Q_ShengchanChahao; // order lines, the source of the order columns
    lc::QueryDataset* Q_wuliao;          // the material list of the marked lines
    lc::DataSource* DS_wuliao;

    // ---- controls ----
    QToolButton* s_charuhang;
    QToolButton* s_shanchuhang;
    QToolButton* s_baocun;
    QToolButton* s_chaxun;
    QToolButton* s_dayin;
    QToolButton* s_tuichu;
    QToolButton* SpeedButton2;   // 物料需求清单
    QToolButton* SpeedButton3;   // excel导出
    QToolButton* SpeedButton6;   // 全选
    QToolButton* SpeedButton5;   // 选 中
    QToolButton* SpeedButton4;   // 不 选
    lc::PageControl* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* detailBox;          // the detail page's contents
    lc::DbGrid* DBGrid1;
    lc::DbGrid* DBGrid2;
    lc::DbEdit* DBEdit4;         // plan number
    lc::DbEdit* DBEdit3;         // name
    lc::DbEdit* DBEdit7;         // size (规格)
    lc::DbEdit* DBEdit8;         // colour
    lc::DbEdit* DBEdit9;         // unit
    lc::DbEdit* DBEdit1;         // planned quantity
    lc::DbComboBox* DBComboBox1; // grade
    lc::DbEdit* DBEdit2;         // delivery date (set through the picker)
    QDateEdit* DateTimePicker1;
    QPushButton* SpeedButton1;   // 保  存
    lc::ModeFlagEdit* Edit1;     // "jinru" from opening a plan until the detail page shows

public slots:
    void FormCreate();
    void DBGrid1DblClick();
    void s_chaxunClick();
    void TabSheet2Show();
    void s_baocunClick();
    void DateTimePicker1Enter();
    void DateTimePicker1Change();
    void s_charuhangClick();
    void s_shanchuhangClick();
    void SpeedButton5Click();
    void SpeedButton4Click();
    void SpeedButton6Click();
    void SpeedButton2Click();
    void s_dayinClick();
    void SpeedButton3Click();
    void s_tuichuClick();

protected:
    void closeDatasets() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDatasets();
    void buildToolBar();
    void buildListPage();
    void buildDetailPage();
    // Re-reads the lines of plan `number` (or only its marked lines); a
    // pending edit is stored first.
    void openPlan(const QString& number, bool markedOnly = false);
    void showPlan(bool selectionButtons);
    void mark(const QString& text);
    // "计划量必须是数字" unless the quantity box holds a number or nothing.
    void refuseNonNumber();

    QString m_number;
    bool m_settingDate = false;
};
