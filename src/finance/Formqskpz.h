#pragma once
// The receipt voucher query window.
#include "finance/voucher_query.h"

class TfrmQSkpz : public lc::VoucherQueryWindow {
    Q_OBJECT
public:
    explicit TfrmQSkpz(QWidget* parent = nullptr) : lc::VoucherQueryWindow(false, parent) {}
};
