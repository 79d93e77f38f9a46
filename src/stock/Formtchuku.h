#pragma once
// 退货出库 (return stock-out, counter "TCK"): the stock document window configured for this kind.
// Modal: auto* f = new Tfrmtchuku(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class Tfrmtchuku : public lc::StockDocumentWindow {
    Q_OBJECT
public:
    explicit Tfrmtchuku(QWidget* parent = nullptr);
};
