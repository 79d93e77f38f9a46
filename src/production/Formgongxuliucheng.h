#pragma once
// 生产单: production orders. An order is the set of order lines that share
// one number (counter "GXSC"); each line is one finished product with a
// quantity. A line's process flow is copied once from the product's process
// steps (gongxu); each step keeps its state, completion date and completed
// quantity, the sum of its delivery records.
//
// New shows the next number without storing anything; the first Insert
// lines takes the number (the counter raise and the picked lines in one
// transaction; when another user took the number meanwhile the next free one
// is used and the user is told), even when nothing was picked.
//
// Modal: auto* f = new Tfrmgongxuliucheng(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "data/data_source.h"
#include "data/dataset.h"
#include "ui/list_detail_window.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lc {
class DbEdit;
class DbGrid;
class DocumentCounter;
class ModeFlagEdit;
class MasterDetailLink;
class PageControl;
}

class Tfrmgongxuliucheng : public lc::ListDetailWindow {
    Q_OBJECT
public:
    explicit Tfrmgongxuliucheng(QWidget* parent = nullptr);
    ~Tfrmgongxuliucheng() override;

    // The number of the order on show ("" when none).
    QString numberOnShow() const { return m_number; }
    // New showed a number that no insert has taken yet.
    bool numberPending() const { return m_numberPending; }

    // ---- datasets ----
    lc::QueryDataset* Q_gongxushengchanlb;
    lc::QueryDataset* Q_gongxushengchan;
    lc::QueryDataset* Q_gongxuliucheng;
    lc::QueryDataset* Q_gongxujilu;
    lc::QueryDataset* Q_gongxu;
    lc::TableDataset* T_Serial;
    lc::DataSource* DS_gongxushengchanlb;
    lc::DataSource* DS_gongxushengchan;
    lc::DataSource* DS_gongxuliucheng;
    lc::DataSource* DS_gongxujilu;

    // ---- controls ----
    QToolButton* s_xinjian;
    QToolButton* s_charuhang;
    QToolButton* s_shanchuhang;
    QToolButton* s_chaxun;
    QToolButton* s_daolu;
    QToolButton* s_tuichu;
    lc::PageControl* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    lc::DbGrid* DBGrid1;   // list
    lc::DbGrid* DBGrid2;   // lines of the order
    lc::DbGrid* DBGrid3;   // process steps of the line
    lc::DbGrid* DBGrid4;   // delivery records of the step
    lc::DbEdit* DBEdit1;   // order number
    lc::DbEdit* DBEdit2;   // line quantity
    lc::DbEdit* DBEdit3;   // employee
    lc::DbEdit* DBEdit4;   // delivered quantity
    lc::DbEdit* DBEdit5;   // remark
    QLabel* Label1;        // "序 号："
    QLabel* Label2;        // "数  量"
    QLabel* Label3;        // "员工姓名"
    QLabel* Label4;        // "数 量"
    QLabel* Label5;        // "备  注"
    QPushButton* Button1;  // 保 存 (line)
    QPushButton* Button3;  // 完 成 (line)
    QPushButton* SpeedButton2;   // 完  成 (step)
    QPushButton* SpeedButton3;   // 未完成 (step)
    QPushButton* SpeedButton1;   // 新 建 (record)
    QPushButton* Button2;        // 保 存 (record)
    lc::ModeFlagEdit* Edit1;     // "kelmo" from New until the first insert
    QLineEdit* Edit2;            // the current record's saved quantity

public slots:
    void FormCreate();
    void DBGrid1DblClick();
    void s_xinjianClick();
    void s_charuhangClick();
    void s_chaxunClick();
    void s_daoluClick();
    void s_tuichuClick();
    void Button1Click();
    void Button3Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton1Click();
    void Button2Click();

protected:
    void closeDatasets() override;

private:
    void buildDatasets();
    void buildToolBar();
    void buildListPage();
    void buildDetailPage();
    void openOrder(const QString& number);
    void showLineEditors(bool quantity, bool employee, bool recordQuantity);
    // The step on show, or refuses with the "not imported" text.
    bool stepOnShow();
    // Saves the pending delivery record with its step's total.
    void saveRecord();
    // Re-reads the steps (their totals) and puts the record cursor back, or
    // after 保 存 goes to the first step.
    void rereadSteps(const QVariant& recordId);
    void refuseNonNumber(lc::DbEdit* edit);

    lc::DocumentCounter* m_counter = nullptr;
    lc::MasterDetailLink* m_stepLink = nullptr;
    lc::MasterDetailLink* m_recordLink = nullptr;
    QString m_number;
    bool m_numberPending = false;
    bool m_rereadQueued = false;
    bool m_stepsFromFirst = false;   // the queued re-read goes to the first step
};
