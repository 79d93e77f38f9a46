#pragma once
// The goods master window "商品库管理": a list page and a detail page over
// the goods table; creates, edits, deletes, searches and exports goods.
//
// The scrap store's goods master (TfrmGoodsbf) is this window on another
// goods table, configured through the protected constructor and hooks.
//
// Opened modally (the data module DM must be open):
//     auto* f = new TfrmGoods(this);              // 820 x 680 at left 50, top 0
//     lc::Dialogs::instance().execModal(f);
//     delete f;
#include "data/data_source.h"
#include "data/dataset.h"
#include <QColor>
#include <QDialog>
#include <optional>

class QLabel;
class QToolButton;
class QWidget;

namespace lc {
class DbEdit;
class DbGrid;
class DbGridRow;
struct DbGridColumn;
class DbLookupComboBox;
class DbMemo;
class PageControl;
}

class TfrmGoods : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGoods(QWidget* parent = nullptr);
    ~TfrmGoods() override;

    // Which goods table a goods master window keeps.
    struct GoodsTable {
        QString objectName;      // "frmGoods"
        QString table;           // "goodsdetail"
        QString orderBy;         // " order by ourserial" for the list and the search ("" = none)
    };

    // The stock colouring rule: stock below the minimum, or above the
    // maximum, is shown red. An empty stock or minimum counts as 0, so
    // negative stock is red; an empty maximum is no upper limit.
    static bool stockOutOfRange(double goodsnum, double mininum, std::optional<double> biggestnum);
    // Colour of a list cell (DBGrid1's colour hook): red for a goods whose
    // stock is out of range, else the grid's default.
    QColor DBGrid1DrawColumnCell(const lc::DbGridRow& row, const lc::DbGridColumn& column) const;

    // The unsaved-changes question; true when the page change or the close
    // may go ahead.
    bool FormCloseQuery();

    // ---- datasets ----
    lc::QueryDataset* Q_List;
    lc::DataSource* dsList;
    lc::QueryDataset* Q_Pic;

    // ---- pages ----
    lc::PageControl* tsShangPing;
    QWidget* ShangPingList;
    QWidget* ShangPingDetail;
    lc::DbGrid* DBGrid1;

    // ---- detail page ----
    lc::DbEdit* DBEdit1;                    // ourserial (disabled)
    lc::DbLookupComboBox* DBLookupComboBox3; // catavalue
    lc::DbEdit* DBEdit7;                    // goodsnamecn
    lc::DbEdit* DBEdit3;                    // goodsspec
    lc::DbLookupComboBox* DBLookupComboBox2; // goodscolor
    lc::DbLookupComboBox* DBLookupComboBox1; // uniten
    lc::DbEdit* DBEdit4;                    // goodsnum (read-only)
    lc::DbEdit* DBEdit5;                    // mininum
    lc::DbEdit* DBEdit2;                    // biggestnum
    lc::DbMemo* DBMemo1;                    // packing
    lc::DbMemo* DBMemo3;                    // memo
    lc::DbEdit* DBEdit6;                    // cgoodsprice (hidden)
    lc::DbEdit* DBEdit8;                    // goodsprice (hidden)
    lc::DbLookupComboBox* DBLookupComboBox4; // goodsmark (hidden)

    // ---- toolbar ----
    QToolButton* s_xinjian;
    QToolButton* s_shanchuhang;
    QToolButton* s_baocun;
    QToolButton* s_chaxun;
    QToolButton* s_dayin;
    QToolButton* s_tuichu;
    QToolButton* SpeedButton1;   // 导出到excel
    QToolButton* SpeedButton2;   // 刷新金额 (hidden)
    QToolButton* SpeedButton3;   // 合计金额 (hidden)
    QToolButton* SpeedButton5;   // the total (hidden until computed)

public slots:
    void FormCreate();
    void FormClose();
    virtual void DBGrid1DblClick();
    bool tsShangPingChanging();
    void dsListStateChange();
    virtual void DBLookupComboBox1Click();
    void s_xinjianClick();
    void s_baocunClick();
    void s_shanchuhangClick();
    void s_chaxunClick();
    void s_dayinClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void s_tuichuClick();
    void done(int result) override;
    void reject() override;

protected:
    TfrmGoods(const GoodsTable& table, QWidget* parent);
    const GoodsTable& goodsTable() const { return m_table; }

    // ---- hooks ----
    // Stores the row being edited or inserted (Save); throws DataError when
    // the database refuses it.
    virtual void postGoods();
    // Deletes the current stored goods (Delete, after the question); throws
    // DataError when the database refuses it.
    virtual void removeGoods();
    virtual void closeMore() {}

    // Labels of the detail page that the scrap goods window renames.
    QLabel* numberLabel = nullptr;     // "货 号"
    QLabel* costLabel = nullptr;       // "成本单价" (DBEdit6)
    QLabel* priceLabel = nullptr;      // "销售单价" (DBEdit8)
    QLabel* markLabel = nullptr;       // "客户" (DBLookupComboBox4)

private:
    void buildWindow();
    void buildToolbar(QWidget* bar);
    void buildDetailPage();
    void reopenAndLocate(const QString& ourserial);

    GoodsTable m_table;
};
