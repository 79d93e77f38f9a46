#pragma once
// Customer settlement "货款结算管理": delivery lines through their customer-order lines.
#include "finance/settlement_window.h"

class TfrmFYJiezhang : public lc::SettlementWindow {
    Q_OBJECT
public:
    explicit TfrmFYJiezhang(QWidget* parent = nullptr);
};
