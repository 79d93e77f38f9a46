#pragma once
// 采购订单查询: the purchase-order lines by ticked criteria, their
// statistics (by delivery date), and the order handed back to the purchase
// order window ("修 改"). Opened modally by TfrmCaigouRecord's query button.
#include "trade/trade_query.h"

class TfrmQCaigouRecord : public lc::OrderQueryWindow {
    Q_OBJECT
public:
    explicit TfrmQCaigouRecord(QWidget* parent = nullptr);
};
