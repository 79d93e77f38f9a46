#pragma once
// 内销成品入库 (finished-goods stock-in, counter "QTRK"): the stock document window configured for this kind.
// Modal: auto* f = new Tfrmqtruku(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class Tfrmqtruku : public lc::StockDocumentWindow {
    Q_OBJECT
public:
    explicit Tfrmqtruku(QWidget* parent = nullptr);
};
