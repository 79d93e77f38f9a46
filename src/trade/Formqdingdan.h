#pragma once
// 订单查询: the customer-order lines by ticked criteria, their statistics,
// and the order handed back to the customer-order window ("修 改").
// Opened modally by TfrmSaleRecord's query button.
#include "trade/trade_query.h"

class TfrmQDingdan : public lc::OrderQueryWindow {
    Q_OBJECT
public:
    explicit TfrmQDingdan(QWidget* parent = nullptr);
};
