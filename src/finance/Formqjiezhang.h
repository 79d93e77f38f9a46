#pragma once
// The settlement statistics window "结帐统计": the rows one statistics run of
// a settlement window wrote into the work table, with the goods' names,
// printed with the run's period. The run reads them through readRows()
// inside its own transaction, so another user's run cannot replace them
// before they are read.
#include <QDialog>

class QDateEdit;
class QPushButton;

namespace lc {
class DataSource;
class DbGrid;
class QueryDataset;
}

class TfrmQJiezhang : public QDialog {
    Q_OBJECT
public:
    // Built without rows; readRows() reads them.
    explicit TfrmQJiezhang(QWidget* parent = nullptr);
    ~TfrmQJiezhang() override;

    lc::QueryDataset* Q_tempjiezhang;
    lc::DataSource* DS_tempjiezhang;
    QDateEdit* qi;
    QDateEdit* zhi;
    QPushButton* Button2;   // 预 览
    lc::DbGrid* DBGrid1;

    // Reads the work table's rows whole.
    void readRows();
    void Button2Click();
};
