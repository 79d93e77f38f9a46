#pragma once
// 材料出库 (materials stock-out, counter "CCK"): a stock out window on
// cchukugoods / cchukugoodsinfo. Modal: auto* f = new TfrmChuku(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class TfrmChuku : public lc::StockOutWindow {
    Q_OBJECT
public:
    explicit TfrmChuku(QWidget* parent = nullptr);
};
