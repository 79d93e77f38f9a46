#pragma once
// 物料需求生成单: the user's demand list (products and quantities, kept in
// `caigou_wuliao` for the whole database) and the requirement run, which
// expands the list one level through the bills of materials into the work
// table `temp_wuliao` and prints it with each component's stock.
//
// Modal from the main window:
//     auto* f = new TfrmQwuliao(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "data/data_source.h"
#include "data/dataset.h"
#include <QDialog>

class QPushButton;
class QToolButton;

namespace lc {
class DbEdit;
class DbGrid;
}

class TfrmQwuliao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQwuliao(QWidget* parent = nullptr);
    ~TfrmQwuliao() override;

    // ---- datasets ----
    lc::QueryDataset* Q_caigou;   // the demand list
    lc::DataSource* DataSource1;
    lc::QueryDataset* Q_wuliao;   // the last run's requirements, with the goods' names and stock
    lc::DataSource* DataSource2;

    // ---- controls ----
    lc::DbGrid* DBGrid1;
    lc::DbEdit* DBEdit1;          // 数  量
    QPushButton* Button1;         // 保  存
    QToolButton* s_charuhang;
    QToolButton* s_shanchuhang;
    QToolButton* SpeedButton1;    // 清空数据
    QToolButton* SpeedButton2;    // 物料需求清单

    // The statement of Q_wuliao: the work table with each component's
    // names, unit, colour and stock as the goods table holds them now.
    static QString requirementSql();
    // Shown, with its cause, when a requirement run fails (here and in the
    // production plans).
    static QString runFailureText() { return QStringLiteral("系统出现异常，请联系管理员"); }

public slots:
    void FormCreate();
    void FormClose();
    void DataSource1StateChange();
    void Button1Click();
    void DBEdit1KeyPress(QChar key);
    void s_charuhangClick();
    void s_shanchuhangClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reopenDemands();
    bool m_closed = false;
};
