#pragma once
// 材料出库 (materials stock-out, counter "CCK"): the stock document window configured for this kind.
// Modal: auto* f = new TfrmChuku(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class TfrmChuku : public lc::StockDocumentWindow {
    Q_OBJECT
public:
    explicit TfrmChuku(QWidget* parent = nullptr);
};
