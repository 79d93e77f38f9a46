#pragma once
// 半成品出库 (semi-finished stock-out, counter "BCK"): a stock out window on
// bchukugoods / bchukugoodsinfo. Modal: auto* f = new TfrmChukub(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class TfrmChukub : public lc::StockOutWindow {
    Q_OBJECT
public:
    explicit TfrmChukub(QWidget* parent = nullptr);

protected:
    // Enter in the quantity goes on to the save button.
    bool quantityEnterGoesToMemo() const override { return false; }
};
