#pragma once
// "材料出库查询": the materials stock-out lines (cchukugoodsinfo) with their goods, by the ticked
// criteria; prints TfrmRQcchuku.
#include "stock/stock_line_query.h"

class TfrmQcchuku : public lc::StockLineQueryWindow {
    Q_OBJECT
public:
    explicit TfrmQcchuku(QWidget* parent = nullptr);
};
