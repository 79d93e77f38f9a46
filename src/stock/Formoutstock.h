#pragma once
// 成品出库 (finished goods stock-out, counter "CK"): a stock out window on
// chukugoods / chukugoodsinfo. Modal: auto* f = new TfrmOutStock(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class TfrmOutStock : public lc::StockOutWindow {
    Q_OBJECT
public:
    explicit TfrmOutStock(QWidget* parent = nullptr);

protected:
    // Save is offered while the header is unsaved; the line has its own button.
    bool saveOffered() const override { return headerUnsaved(); }
};
