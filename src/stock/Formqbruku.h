#pragma once
// "半成品入库查询": the semi-finished stock-in lines (brukugoodsinfo) with their goods, by the ticked
// criteria; prints TfrmRbruku.
#include "stock/stock_line_query.h"

class TfrmQbruku : public lc::StockLineQueryWindow {
    Q_OBJECT
public:
    explicit TfrmQbruku(QWidget* parent = nullptr);
};
