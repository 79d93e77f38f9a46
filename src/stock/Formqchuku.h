#pragma once
// "成品出库查询": the finished-goods stock-out lines (chukugoodsinfo) with their goods, by the ticked
// criteria; prints TfrmRQchuku.
// No manner column; the latest date comes first.
#include "stock/stock_line_query.h"

class TfrmQchuku : public lc::StockLineQueryWindow {
    Q_OBJECT
public:
    explicit TfrmQchuku(QWidget* parent = nullptr);
};
