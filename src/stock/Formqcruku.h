#pragma once
// "材料入库查询": the materials stock-in lines (crukugoodsinfo) with their
// goods, by the ticked criteria; prints TfrmRQcruku. It alone has the
// supplier criterion "供应商名称": a click on its edit DBEdit5 drops down the
// suppliers (DBGrid3, narrowed to the names holding the typed text as it is
// typed), and a click on one copies its name into the edit.
#include "stock/stock_line_query.h"

class QLineEdit;

class TfrmQcruku : public lc::StockLineQueryWindow {
    Q_OBJECT
public:
    explicit TfrmQcruku(QWidget* parent = nullptr);

    QLineEdit* DBEdit5;
    lc::DbGrid* DBGrid3;
    lc::QueryDataset* Q_Supplier;
    lc::DataSource* DS_Supplier;

    void FormCreate();
    void DBEdit5Change();
    void DBEdit5Click();
    void DBGrid3CellClick();
    void FormClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
};
