#pragma once
// Scrap-store stock-out "出库" (counter "CKBF"): a stock out window on
// chukugoodsbf / chukugoodsinfobf whose lines take goods out of the scrap
// store (goodsdetailbf). Lines carry only number, goods and quantity; the
// goods are picked from the finished goods of the main goods table. Its
// query button finds documents by number, requesting unit, handler or date
// through the find dialog; it prints the stock-out form.
// Modal: auto* f = new TfrmOutStockbf(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "stock/stock_document_window.h"

class TfrmOutStockbf : public lc::StockOutWindow {
    Q_OBJECT
public:
    explicit TfrmOutStockbf(QWidget* parent = nullptr);

protected:
    // Save is offered while the header is unsaved; the line has its own button.
    bool saveOffered() const override { return headerUnsaved(); }
    bool quantityEnterGoesToMemo() const override { return false; }
    // Picked goods in the picker's order; goods without a row in the scrap
    // store are refused before any line is made.
    QList<lc::Bookmark> pickedOrder(lc::QueryDataset& picker, QList<lc::Bookmark> picked) override;
    // The find dialog on the document headers.
    void runQuery() override;
    // New and opening a document from the list show every header again, so
    // that the document they put on show is not hidden by an earlier find.
    void beforeNew() override;
    void documentOpened() override;

private:
    void clearFind();
};
