#pragma once
// "半成品出库查询": the semi-finished stock-out lines (bchukugoodsinfo) with their goods, by the ticked
// criteria; prints TfrmRbchuku.
#include "stock/stock_line_query.h"

class TfrmQbchuku : public lc::StockLineQueryWindow {
    Q_OBJECT
public:
    explicit TfrmQbchuku(QWidget* parent = nullptr);
};
