#pragma once
// The unit price window "产品单价设定": sales, cost and purchase price of each
// goods, with a search by name.
//
// Opened modally (the data module DM must be open):
//     auto* f = new Tfrmprice(this);
//     lc::Dialogs::instance().execModal(f);
//     delete f;
#include "data/data_source.h"
#include "data/dataset.h"
#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace lc {
class DbEdit;
class DbGrid;
}

class Tfrmprice : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmprice(QWidget* parent = nullptr);

    lc::QueryDataset* Q_goods;
    lc::DataSource* DS_goods;
    lc::DbGrid* DBGrid1;
    lc::DbEdit* DBEdit1;        // goodsprice
    lc::DbEdit* DBEdit2;        // cgoodsprice
    lc::DbEdit* DBEdit3;        // caigouprice
    QToolButton* SpeedButton1;  // 保  存
    QLineEdit* Edit1;           // product name to search
    QPushButton* Button1;       // 查  询

public slots:
    void FormCreate();
    void FormClose();
    void DS_goodsStateChange();
    void SpeedButton1Click();
    void Button1Click();
    void done(int result) override;
    void reject() override;
};
