#pragma once
// 采购入库单 (purchase receipts, counter "CGRK"): a booking window on
// caigouruku / caigourukugoodsinfo. Each line receives one open purchase-order
// line picked in TfrmSearchGoods2; its save raises the stock by the accepted
// quantity (no lower limit) and the order line's shortfall by the received
// quantity, closing the order line once nothing is owed (ReceiptBooking).
// The accepted quantity always follows the received one here.
// Modal: auto* f = new TfrmCaigou(owner); lc::Dialogs::instance().execModal(f); delete f;
#include "trade/booking_document_window.h"

class QDateEdit;

class TfrmCaigou : public lc::BookingDocumentWindow {
    Q_OBJECT
public:
    explicit TfrmCaigou(QWidget* parent = nullptr);

    lc::QueryDataset* Q_KaidanInfo = nullptr;           // the receipt header
    lc::QueryDataset* Q_KaidanGoodsdetail = nullptr;    // the lines of the receipt on show
    lc::QueryDataset* Q_KaidanGoodsdetaillb = nullptr;  // every receipt line (list page)
    lc::TableDataset* T_Company = nullptr;              // own company, read when printing
    QLabel* Label15 = nullptr;                          // the stock of the current line's goods
    lc::DbEdit* DBEdit13 = nullptr;                     // kdgd_riqi, the receipt date (set through DateTimePicker3)
    QDateEdit* DateTimePicker3 = nullptr;

    // A receipt of this many lines or more is not printed.
    static constexpr int kMaxPrintLines = 24;

protected:
    // The receipt's date is the moment New made it (date and time).
    void fillNewHeader(lc::Dataset& header) override;
    // A second New waits until a line is saved after the last New.
    bool refuseNew() override;
    void afterNew() override;
    void insertPicked() override;
    void fillNewLine(lc::Dataset& line, const QString& number, const QString& goods) override;
    void bookLine(lc::Dataset& line) override;
    void removeLine(qint64 id) override;
    void lineScrolled() override;
    void documentOpened() override;
    void beforeInsertLines() override;
    void print() override;
    void closeMore() override;
    // The receipt query TfrmQCaigou; the receipt it hands back (its hidden
    // Edit1, result 1) is loaded here.
    QWidget* createQueryWindow() override;
    void runQuery() override;

private:
    void hideAccepted();

    bool m_newPending = false;   // from New until a line is saved
};
