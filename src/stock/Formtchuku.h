#pragma once
// 退货出库 (return stock-out, counter "TCK"): a stock out window on
// tchukugoods / tchukugoodsinfo. Modal: auto* f = new Tfrmtchuku(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class Tfrmtchuku : public lc::StockOutWindow {
    Q_OBJECT
public:
    explicit Tfrmtchuku(QWidget* parent = nullptr);

protected:
    // Save is offered while the header is unsaved; the line has its own button.
    bool saveOffered() const override { return headerUnsaved(); }
};
