#pragma once
// 内销成品入库 (finished goods stock-in, counter "QTRK"): a stock in window on
// rukugoodsqt / rukugoodsinfoqt. Modal: auto* f = new Tfrmqtruku(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class Tfrmqtruku : public lc::StockInWindow {
    Q_OBJECT
public:
    explicit Tfrmqtruku(QWidget* parent = nullptr);

protected:
    // Entering the list grid with an unsaved line cancels it.
    void listGridEntered() override { DBGrid2Enter(); }
};
