#pragma once
// The settlement windows: customers (TfrmFYJiezhang, delivery lines) and
// suppliers (TfrmFCYJiezhang, purchase-receipt lines). One window configured
// by a SettlementKind; the arithmetic and the writes are lc::Settlement's.
//
// "查  询" lists the lines of the ticked criteria; "保   存" prices the
// current line, "统一修改" every listed line (usable after a query until a
// criterion changes); "结帐上报" marks the listed lines settled; "统  计"
// totals the lines of the criteria into the work table and shows them in the
// statistics window; "预 览" prints the list.
#include "services/settlement.h"
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace lc {

class DataSource;
class DbGrid;
class DbLookupComboBox;
class QueryDataset;

struct SettlementKind {
    QString instanceName;    // "frmFYJiezhang"
    QString caption;         // "货款结算管理"
    SettlementSide side;
    QString partyTable;      // "customer"
    QString partyColumn;     // "cust_company"
    QString partyTitle;      // "客户名称"
    QString partyColumnTitle;   // title of scod_kehuming in the line grid
    bool customerColumns = true;   // the grid shows 单号, 折扣 and 金 额
    QString reportName;      // "TfrmRQKaidan"
};

class SettlementWindow : public QDialog {
    Q_OBJECT
public:
    SettlementWindow(const SettlementKind& kind, QWidget* parent = nullptr);
    ~SettlementWindow() override;
    const SettlementKind& kind() const { return m_kind; }

    // The filter of the controls as they stand now.
    SettlementFilter filter() const;

    QueryDataset* Q_KaidanGoodsdetail;
    QueryDataset* Q_Customer;
    DataSource* DS_Kaidan;
    DataSource* DS_Customer;
    QGroupBox* GroupBox1;
    QCheckBox* ckehu;
    QLineEdit* ekehu;
    QCheckBox* chuohao;
    QLineEdit* ehuohao;
    QCheckBox* cmingcheng;
    QLineEdit* emingcheng;
    QCheckBox* cguige;
    QLineEdit* eguige;
    QCheckBox* cyanse;
    DbLookupComboBox* eyanse;
    QCheckBox* criqi;
    QDateEdit* qi;
    QDateEdit* zhi;
    QCheckBox* czhuangtai;
    QComboBox* ComboBox2;
    QPushButton* SpeedButton3;
    QPushButton* Button1;    // 查  询
    QPushButton* Button2;    // 预 览
    QPushButton* Button3;    // 统  计
    QPushButton* Button6;    // 结帐上报
    QLineEdit* Edit1;        // price
    QPushButton* Button4;    // 保   存
    QPushButton* Button5;    // 统一修改
    QWidget* Panel1;
    DbGrid* DBGrid3;
    DbGrid* DBGrid1;

    // Handlers.
    void Button1Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button3Click();
    void Button2Click();
    void SpeedButton3Click();
    void ekehuChange();
    void ekehuClick();
    void DBGrid3CellClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void runList();
    std::optional<double> priceFromEdit();
    SettlementKind m_kind;
};

} // namespace lc
