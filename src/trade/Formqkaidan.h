#pragma once
// 送货单查询: the delivery-note lines by goods number, customer and date
// range, in a chosen order, printed as a list. Opened modally by TfrmSale's
// query button; it hands nothing back.
#include "trade/trade_query.h"

class TfrmQKaidan : public lc::QueryWindow {
    Q_OBJECT
public:
    explicit TfrmQKaidan(QWidget* parent = nullptr);

    lc::QueryDataset* Q_Kaidan;
    QPushButton* SpeedButton3;   // goods picker

    void SpeedButton3Click();

protected:
    void preview() override;
};
