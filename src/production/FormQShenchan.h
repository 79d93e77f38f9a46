#pragma once
// 生产计划单查询: plan lines joined with their customer-order lines and the
// order lines' goods, under ticked criteria (the query-window design);
// preview of the list; 统 计 totals the same lines per product into the work
// table `temp_shenchan` (ProductionStatistics) and shows them in
// TfrmQShengchanTongji; 修 改 hands the current row's plan number back to the
// plans window in `Edit1` with modal result 1.
//
// Opened by the plans window's query button:
//     auto* f = new TfrmQShenchan(owner); if (execModal(f) == 1) number = f->Edit1->text(); delete f;
#include "data/data_source.h"
#include "data/dataset.h"
#include "ui/query_window.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lc {
class DbComboBox;
class DbGrid;
}

class TfrmQShenchan : public lc::QueryWindow {
    Q_OBJECT
public:
    explicit TfrmQShenchan(QWidget* parent = nullptr);
    ~TfrmQShenchan() override;

    // The window's configuration.
    static lc::QueryWindowDescriptor plansQueryDescriptor();

    lc::QueryDataset* Q_Shengchan;
    QCheckBox* criqi;            // 起止交货日期
    QCheckBox* criqi1;           // 截至交货日期
    QDateEdit* qi;
    QDateEdit* zhi;
    QRadioButton* riqi1;         // 交货日期升序 (at start)
    QRadioButton* riqi;          // 交货日期降序
    QRadioButton* xuhao1;        // 序号升序
    QRadioButton* xuhao;         // 序号降序
    QRadioButton* xuhao2;        // 名称及规格
    QPushButton* SpeedButton5;   // the second 查 询
    QPushButton* SpeedButton3;   // goods picker
    QPushButton* SpeedButton4;   // 统 计
    QPushButton* SpeedButton6;   // 修 改
    QLineEdit* Edit1;            // the plan number handed back
    lc::DbGrid* DBGrid2;         // the result grid

    // Cell colour of the result grid.
    static QColor DBGrid2DrawColumnCell(const lc::DbGridRow& row, const lc::DbGridColumn& column);

public slots:
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton6Click();

protected:
    void addCriteria(lc::Criteria& criteria) const override;
    QString orderBy() const override;
    lc::QueryDataset::FirstPage firstPage(const lc::Criteria& criteria, const QString& orderBy) const override;
    void preview() override;
};

// 生产统计: the rows of the last statistics run, one per product, with the
// grade typed per row.
class TfrmQShengchanTongji : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQShengchanTongji(QWidget* parent = nullptr);
    ~TfrmQShengchanTongji() override;

    static QString statisticsSql();

    lc::QueryDataset* Q_tempshenchan;
    lc::DataSource* DS_shenchan;
    lc::DbGrid* DBGrid1;
    lc::DbComboBox* DBComboBox1;  // 备  注: the grade
    QPushButton* SpeedButton1;    // 保  存
    QPushButton* SpeedButton2;    // 预 览

public slots:
    void FormCreate();
    void FormClose();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void done(int result) override;

private:
    bool m_closed = false;
};
