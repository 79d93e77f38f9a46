#pragma once
// 成品出库 (finished-goods stock-out, counter "CK"): the stock document window configured for this kind.
// Modal: auto* f = new TfrmOutStock(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class TfrmOutStock : public lc::StockDocumentWindow {
    Q_OBJECT
public:
    explicit TfrmOutStock(QWidget* parent = nullptr);
};
