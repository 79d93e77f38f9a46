#pragma once
// Supplier settlement "付款结算管理": purchase-receipt lines through their purchase-order lines.
#include "finance/settlement_window.h"

class TfrmFCYJiezhang : public lc::SettlementWindow {
    Q_OBJECT
public:
    explicit TfrmFCYJiezhang(QWidget* parent = nullptr);
};
