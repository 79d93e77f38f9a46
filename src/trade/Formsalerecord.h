#pragma once
// 客户订单 (customer orders, counter "KHDD"): an order window on sellcontract /
// sellcontractdetail. Modal: auto* f = new TfrmSaleRecord(owner);
// lc::Dialogs::instance().execModal(f); delete f;
#include "trade/order_document_window.h"

class TfrmSaleRecord : public lc::OrderDocumentWindow {
    Q_OBJECT
public:
    explicit TfrmSaleRecord(QWidget* parent = nullptr);

    lc::QueryDataset* T_Sale = nullptr;          // the order header
    lc::QueryDataset* T_SaleDetail = nullptr;    // the lines of the order on show
    lc::QueryDataset* Q_SaleDetaillb = nullptr;  // every order line (list page)
    QToolButton* SpeedButton3 = nullptr;         // "生产计划单"

public slots:
    void SpeedButton3Click();

protected:
    // Prints the lines of the order on show (refused while a line is unsaved).
    void print() override;
    // The order query TfrmQDingdan.
    QWidget* createQueryWindow() override;
};
