#pragma once
// The voucher windows: payment requests (TfrmPiaojuDayin, table lkpz) and
// receipts (TfrmShoukuan, table skpz). A voucher is the set of rows of one
// table that share a number; "新建" starts its first row with the number the
// counter shows, "保 存" takes that number for good (the counter is raised in
// the same transaction as the row is stored), "插入行" adds rows under the
// same number, "强制完成" completes every row of the voucher.
//
// One window configured by a VoucherKind; the two named windows are thin.
#include "ui/list_detail_window.h"
#include <QDate>
#include <QStringList>

class QLineEdit;
class QLabel;
class QToolButton;

namespace lc {

class DataSource;
class DbEdit;
class DbComboBox;
class DbGrid;
class DbLookupComboBox;
class DocumentCounter;
class QueryDataset;

struct VoucherKind {
    QString instanceName;    // "frmPiaojuDayin"
    QString caption;         // "领款单"
    QString table;           // "lkpz"; the column prefix is the table name
    QString category;        // counter category "LKPZ"
    QString listTitle;       // "领 款 凭 证 列 表"
    QString detailTitle;     // "领 款 凭 证"
    bool payment = true;     // payee, purpose, applicant, "强制完成" and the print
};

// The payment ways offered (free text allowed).
QStringList voucherWays();

class VoucherWindow : public ListDetailWindow {
    Q_OBJECT
public:
    VoucherWindow(const VoucherKind& kind, QWidget* parent = nullptr);
    ~VoucherWindow() override;
    const VoucherKind& kind() const { return m_kind; }

    QueryDataset* voucherRows() const { return m_rows; }   // Q_lkpz
    QueryDataset* voucherList() const { return m_list; }   // Q_lkpzlb
    DocumentCounter* counter() const { return m_counter; }

    QToolButton* ToolButton1;    // 新建
    QToolButton* ToolButton6;    // 插入行
    QToolButton* ToolButton3;    // 保 存
    QToolButton* ToolButton13;   // 预览
    QToolButton* ToolButton2;    // 查询
    QToolButton* ToolButton5;    // 强制完成 (payment requests only)
    QLineEdit* Edit1;            // "xinjian" while a new voucher is unsaved
    DbGrid* DBGrid1;             // list
    DbGrid* DBGrid2;             // rows of the voucher
    DbEdit* DBEdit5;             // number (not editable)
    DbEdit* DBEdit3;             // amount

    // Handlers.
    void ToolButton1Click();
    void ToolButton3Click();
    void DBGrid1DblClick();
    void ToolButton6Click();
    void ToolButton5Click();
    void ToolButton13Click();
    void ToolButton2Click();

protected:
    void closeDatasets() override;
    // The query window of this kind, created with this window as owner.
    virtual QWidget* createQuery() = 0;

private:
    QString col(const char* name) const { return m_kind.table + QLatin1Char('_') + QLatin1String(name); }
    void showVoucher(const QString& number, bool newestFirst);
    void startRow(const QString& number);
    bool editing() const;
    VoucherKind m_kind;
    QueryDataset* m_rows;
    QueryDataset* m_list;
    DataSource* m_rowsSource;
    DataSource* m_listSource;
    DocumentCounter* m_counter;
    DbLookupComboBox* m_usage = nullptr;
    QString m_shown;             // the number of the voucher on show
};

} // namespace lc
