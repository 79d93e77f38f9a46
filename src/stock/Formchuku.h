#pragma once
// 材料出库 (materials stock-out, counter "CCK"): a stock out window on
// cchukugoods / cchukugoodsinfo. Modal: auto* f = new TfrmChuku(owner); lc::Dialogs::instance().execModal(f); delete f;
//
// Besides the line-by-line work it can issue the materials of a product in
// one run (the panel Panel2, toggled by the tool bar's SpeedButton2, which
// the window keeps hidden): the product's bill of materials, times the
// quantity typed, is added to the document on show and taken out of stock,
// all of it or nothing.
#include "stock/stock_document_window.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmChuku : public lc::StockOutWindow {
    Q_OBJECT
public:
    explicit TfrmChuku(QWidget* parent = nullptr);

    QToolButton* SpeedButton2 = nullptr;   // 批量出库 (hidden)
    QFrame* Panel2 = nullptr;
    QLineEdit* Edit3 = nullptr;            // 成品货号
    QLineEdit* Edit4 = nullptr;            // 成品数量
    QPushButton* Button3 = nullptr;        // 确  认

public slots:
    // Shows the panel when it is hidden, hides it when it is shown.
    void SpeedButton2Click();
    // The run: the product's materials onto the document on show, out of stock.
    void Button3Click();
};
