#pragma once
// The payment-request voucher query window.
#include "finance/voucher_query.h"

class TfrmQLkpz : public lc::VoucherQueryWindow {
    Q_OBJECT
public:
    explicit TfrmQLkpz(QWidget* parent = nullptr) : lc::VoucherQueryWindow(true, parent) {}
};
