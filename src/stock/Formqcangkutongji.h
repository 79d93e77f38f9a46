#pragma once
// "仓库统计": the monthly stock closing. Two halves, finished goods
// (temp_crknum) and materials with semi-finished goods (temp_ccrknum), each
// with a from-date (also the month the rows are filed under), a to-date and
// the buttons "结帐上报" (close the month), "删除结帐上报" (delete the
// month's rows) and "预览月报表" (print the month). The arithmetic is the
// stock closing service's. Opened modally from the main window.
#include "data/data_source.h"
#include "data/dataset.h"
#include "services/stock_closing.h"
#include <QDialog>

class QDateEdit;
class QGroupBox;
class QPushButton;

class TfrmQCangkutongji : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQCangkutongji(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;            // 成品库统计报表
    QDateEdit* DateTimePicker1;      // from-date and month
    QDateEdit* DateTimePicker3;      // to-date
    QPushButton* Button3;            // 结帐上报
    QPushButton* Button4;            // 删除结帐上报
    QPushButton* Button1;            // 预览月报表
    QGroupBox* GroupBox2;            // 材料及半成品统计报表
    QDateEdit* DateTimePicker2;
    QDateEdit* DateTimePicker4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button2;

    // The month's rows of each half; the reports print them.
    lc::QueryDataset* Q_crknum;
    lc::QueryDataset* Q_ccrknum;
    lc::DataSource* DS_crknum;
    lc::DataSource* DS_ccrknum;

    void FormCreate();
    void FormClose();
    void Button3Click();
    void Button5Click();
    void Button1Click();
    void Button2Click();
    void Button4Click();
    void Button6Click();

protected:
    void done(int result) override;

private:
    void closeMonth(lc::ClosingHalf half);
    void deleteMonth(lc::ClosingHalf half);
    void previewMonth(lc::ClosingHalf half);
    // Opens the half's query on the rows of `month`, in goods order.
    void openMonth(lc::ClosingHalf half, const QString& month);
    lc::QueryDataset* queryOf(lc::ClosingHalf half) const;
    QDateEdit* fromOf(lc::ClosingHalf half) const;
    QDateEdit* toOf(lc::ClosingHalf half) const;
};
