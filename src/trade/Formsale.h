#pragma once
// 送货单 (delivery notes, counter "XSHT", numbers "yyyymmdd-nnnnn"): a booking
// window on kaidaninfo / kaidangoodsdetail; a saved line takes its accepted
// quantity out of stock. Modal: auto* f = new TfrmSale(owner);
// lc::Dialogs::instance().execModal(f); delete f;
#include "trade/booking_document_window.h"

class TfrmSale : public lc::BookingDocumentWindow {
    Q_OBJECT
public:
    explicit TfrmSale(QWidget* parent = nullptr);

    lc::QueryDataset* Q_KaidanInfo = nullptr;           // the note header
    lc::QueryDataset* Q_KaidanGoodsdetail = nullptr;    // the lines of the note on show
    lc::QueryDataset* Q_KaidanGoodsdetaillb = nullptr;  // the last line of every note (list page)
    lc::TableDataset* T_Company = nullptr;              // own company, for the print

    // The layout a note of `lines` lines prints on.
    static QString layoutFor(int lines);

protected:
    // Prints the note on show on the short or long layout (refused while a
    // line is unsaved).
    void print() override;
    void closeMore() override;
    // A note New made and left without lines goes as soon as the user
    // leaves it (New, another note opened), with its number.
    bool dropsEmptyOnLeave() const override { return true; }
    // The delivery query TfrmQKaidan.
    QWidget* createQueryWindow() override;
};
