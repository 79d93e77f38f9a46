#pragma once
// 材料入库 (materials stock-in, counter "CRK"): a stock in window on
// crukugoods / crukugoodsinfo. Modal: auto* f = new TfrmRuku(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class TfrmRuku : public lc::StockInWindow {
    Q_OBJECT
public:
    explicit TfrmRuku(QWidget* parent = nullptr);
};
