#pragma once
// 半成品入库 (semi-finished stock-in, counter "BRK"): the stock document window configured for this kind.
// Modal: auto* f = new TfrmRukub(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class TfrmRukub : public lc::StockDocumentWindow {
    Q_OBJECT
public:
    explicit TfrmRukub(QWidget* parent = nullptr);
};
