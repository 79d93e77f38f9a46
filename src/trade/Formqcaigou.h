#pragma once
// 采购入库单查询: the purchase-receipt lines with the purchase-order line each
// one receives and its goods, by ticked criteria; the receipt handed back to
// the receipt window ("修 改"); the list printed with the supplier's address
// and phone. Opened modally by TfrmCaigou's query button.
#include "trade/trade_query.h"

class TfrmQCaigou : public lc::QueryWindow {
    Q_OBJECT
public:
    explicit TfrmQCaigou(QWidget* parent = nullptr);

    lc::QueryDataset* Q_Kaidan;
    lc::TableDataset* T_Company;   // the own company, for the print
    QPushButton* SpeedButton3;     // goods picker
    QPushButton* SpeedButton5;     // 修 改
    QLineEdit* Edit1;              // the receipt number handed back

    void SpeedButton3Click();
    void SpeedButton5Click();

protected:
    void preview() override;
};
