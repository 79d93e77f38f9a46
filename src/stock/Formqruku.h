#pragma once
// "成品入库查询": the finished-goods stock-in lines (rukugoodsinfoqt) with their goods, by the ticked
// criteria; prints TfrmRQruku.
#include "stock/stock_line_query.h"

class TfrmQruku : public lc::StockLineQueryWindow {
    Q_OBJECT
public:
    explicit TfrmQruku(QWidget* parent = nullptr);
};
