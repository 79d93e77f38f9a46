#pragma once
// The settlement statistics window "结帐统计": the rows one statistics run of
// a settlement window wrote into the work table, with the goods' names,
// printed with the run's period.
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
    // Shows the work-table rows with ids from `firstId` to `lastId` (those
    // of one run), read whole when the window opens.
    TfrmQJiezhang(qint64 firstId, qint64 lastId, QWidget* parent = nullptr);
    ~TfrmQJiezhang() override;

    lc::QueryDataset* Q_tempjiezhang;
    lc::DataSource* DS_tempjiezhang;
    QDateEdit* qi;
    QDateEdit* zhi;
    QPushButton* Button2;   // 预 览
    lc::DbGrid* DBGrid1;

    void Button2Click();
};
