#pragma once
// 采购订单 (purchase orders, counter "CGDD"): an order window on caigou /
// caigoudetail. Lines are picked by hand, or come from a production plan
// ("批量输入"): the plan's products expanded one level through their bills
// of materials (PurchaseFromPlan). Receipts book against its open lines.
// Modal: auto* f = new TfrmCaigouRecord(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "trade/order_document_window.h"

class TfrmCaigouRecord : public lc::OrderDocumentWindow {
    Q_OBJECT
public:
    explicit TfrmCaigouRecord(QWidget* parent = nullptr);

    lc::QueryDataset* T_Sale = nullptr;          // the order header
    lc::QueryDataset* T_SaleDetail = nullptr;    // the lines of the order on show
    lc::QueryDataset* Q_SaleDetaillb = nullptr;  // every order line (list page)
    lc::QueryDataset* Q_Shengchan = nullptr;     // plan lines, read when the batch panel is shown
    lc::DataSource* DS_Shengchan = nullptr;
    lc::TableDataset* T_Company = nullptr;       // own company, read when printing
    lc::DbGrid* DBGrid4 = nullptr;               // the plans to choose from
    QPushButton* SpeedButton3 = nullptr;         // "取消": hides the batch panel
    // The line's entry date and its own supplier, with the supplier popup.
    lc::DbEdit* DBEdit13 = nullptr;              // scod_kaidanriqi (set through DateTimePicker3)
    QDateEdit* DateTimePicker3 = nullptr;
    lc::DbEdit* DBEdit14 = nullptr;              // scod_kehuming
    QWidget* Panel3 = nullptr;
    lc::DbGrid* DBGrid5 = nullptr;
    lc::QueryDataset* Q_Customer1 = nullptr;     // suppliers for the line's popup
    lc::DataSource* DS_Customer1 = nullptr;

public slots:
    // Batch input from the plan chosen in DBGrid4, delivery date t_jhriqi.
    void SpeedButton2Click() override;
    void SpeedButton3Click();
    void DBEdit14Change();       // line supplier search
    void DBEdit14Click();        // line supplier popup
    void DBGrid5CellClick();

protected:
    // 批量输入 is offered from the start; its confirm refuses while no
    // order is open.
    bool panelOfferedWithoutOrder() const override { return true; }
    void print() override;
    // The purchase-order query TfrmQCaigouRecord.
    QWidget* createQueryWindow() override;
    void afterCreate() override;
    void closeMore() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLineSupplier();
};
