#pragma once
// The receipt voucher window "收款单" (table skpz, counter "SKPZ").
#include "finance/voucher_window.h"

class TfrmShoukuan : public lc::VoucherWindow {
    Q_OBJECT
public:
    explicit TfrmShoukuan(QWidget* parent = nullptr);

protected:
    QWidget* createQuery() override;
};
