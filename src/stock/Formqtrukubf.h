#pragma once
// Scrap-store stock-in (counter "RKBF"): a stock in window on rukugoodsbf /
// rukugoodsinfobf whose lines raise the scrap store's stock (goodsdetailbf).
// The goods are picked from the finished goods of the main goods table; a
// line keeps the day it was made. No print, no query.
// Modal: auto* f = new Tfrmqtrukubf(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class Tfrmqtrukubf : public lc::StockInWindow {
    Q_OBJECT
public:
    explicit Tfrmqtrukubf(QWidget* parent = nullptr);

protected:
    // Entering the list grid with an unsaved line cancels it.
    void listGridEntered() override { DBGrid2Enter(); }
    // Goods without a row in the scrap store are refused before any line is made.
    QList<lc::Bookmark> pickedOrder(lc::QueryDataset& picker, QList<lc::Bookmark> picked) override;
};
