#pragma once
// The voucher query windows: payment-request rows (TfrmQLkpz) and receipt
// rows (TfrmQSkpz) by ticked criteria, in date order, read-only, printed as
// a list. One QueryWindow configured per table.
//
// The date range applies only when both its boxes ("起止日期" and
// "截至日期") are ticked.
#include "ui/query_window.h"

class QCheckBox;
class QDateEdit;
class QRadioButton;

namespace lc {

class VoucherQueryWindow : public QueryWindow {
    Q_OBJECT
public:
    // `payment`: lkpz (TfrmQLkpz), else skpz (TfrmQSkpz).
    VoucherQueryWindow(bool payment, QWidget* parent = nullptr);

    QCheckBox* criqi;
    QDateEdit* qi;
    QCheckBox* criqi1;
    QDateEdit* zhi;
    QRadioButton* riqi1;   // 日期升序
    QRadioButton* riqi;    // 日期降序

protected:
    void addCriteria(Criteria& criteria) const override;
    QString orderBy() const override;
    void preview() override;

private:
    bool m_payment;
};

} // namespace lc
