#pragma once
// 半成品入库 (semi-finished stock-in, counter "BRK"): a stock in window on
// brukugoods / brukugoodsinfo. Modal: auto* f = new TfrmRukub(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class TfrmRukub : public lc::StockInWindow {
    Q_OBJECT
public:
    explicit TfrmRukub(QWidget* parent = nullptr);

protected:
    // Entering the list grid with an unsaved line cancels it.
    void listGridEntered() override { DBGrid2Enter(); }
};
