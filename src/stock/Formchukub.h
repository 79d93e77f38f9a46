#pragma once
// 半成品出库 (semi-finished stock-out, counter "BCK"): the stock document window configured for this kind.
// Modal: auto* f = new TfrmChukub(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class TfrmChukub : public lc::StockDocumentWindow {
    Q_OBJECT
public:
    explicit TfrmChukub(QWidget* parent = nullptr);
};
