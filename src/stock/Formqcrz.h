#pragma once
// "出入库流水帐": the stock journal, an empty white child window of the main
// window's window area. It shows nothing yet.
#include <QWidget>

class TfrmQCrz : public QWidget {
    Q_OBJECT
public:
    explicit TfrmQCrz(QWidget* parent = nullptr);
};
