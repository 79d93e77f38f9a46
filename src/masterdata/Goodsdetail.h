#pragma once
// The goods file window "货物档案": a warehouse tree, a goods grid and a row
// of picture buttons. It only shows its layout; the grid's query stays
// closed.
//
// Opened non-modally; it deletes itself when closed:
//     auto* f = new TfrmGoodsdetail();   // no parent: a top-level window
//     f->show();                          // shows maximised
#include "data/data_source.h"
#include "data/dataset.h"
#include <QWidget>

class QToolButton;
class QTreeWidget;

namespace lc {
class DbGrid;
}

class TfrmGoodsdetail : public QWidget {
    Q_OBJECT
public:
    explicit TfrmGoodsdetail(QWidget* parent = nullptr);

    QTreeWidget* TreeView1;
    lc::QueryDataset* Q_Goodsdetail;
    lc::DataSource* DS_Goodsdetail;
    lc::DbGrid* DBGrid1;
    QList<QToolButton*> pictureButtons;   // SpeedButton1 ... SpeedButton9
};
