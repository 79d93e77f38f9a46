#pragma once
// The super-user dialog: asks for the super-user password before user
// management opens. "确 定" (or Enter) closes it with 1, "退 出" with 2; the
// red label shows what the gate says after a wrong entry.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class Tfrmstaff1 : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmstaff1(QWidget* parent = nullptr);

    QLabel* Label1;         // "用户管理"
    QLabel* Label2;         // "请先输入超级用户密码登陆管理界面"
    QLabel* Label3;         // "超级用户密码"
    QLineEdit* Edit1;       // the entry ("#" for each character)
    QLabel* Label4;         // red message, empty at first
    QPushButton* BitBtn1;   // "确 定"
    QPushButton* BitBtn2;   // "退 出"

public slots:
    void BitBtn1Click();
    void BitBtn2Click();

public:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
