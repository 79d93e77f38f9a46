#pragma once
// The payment-request voucher window "领款单" (table lkpz, counter "LKPZ").
#include "finance/voucher_window.h"

class TfrmPiaojuDayin : public lc::VoucherWindow {
    Q_OBJECT
public:
    explicit TfrmPiaojuDayin(QWidget* parent = nullptr);

protected:
    QWidget* createQuery() override;
};
