#pragma once
// The login window: pick or type a user name, type the password; the
// password is compared in scrambled form with the user table `Staff`.
// "初始设置" opens user management behind the super-user password.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lc {
class TableDataset;
}

namespace lc::app {
// Set by a successful login: the user's name and rights level (`user_Pri`).
extern QString currentUserName;
extern int currentUserRights;
} // namespace lc::app

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    lc::TableDataset* Table;      // the user table, opened when needed
    QLabel* Image1;               // background picture (drags the window)
    QLabel* Label1;               // title
    QLabel* Label2;               // "用户名"
    QLabel* Label3;               // "密  码"
    QLabel* Label4;               // "密码错误", hidden until a login fails
    QComboBox* ComboBox1;         // user names
    QLineEdit* Edit1;             // password
    QPushButton* SpeedButton1;    // "登  陆"
    QPushButton* SpeedButton2;    // "退  出"
    QPushButton* SpeedButton3;    // "初始设置"

public slots:
    void AddUserToList();
    void ComboBox1CloseUp();
    void Edit1Change();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

public:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
