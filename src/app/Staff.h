#pragma once
// User management: add, change and delete the users of `Staff`. It opens
// only after the super-user password was typed (the gate in FormShow).
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Tfrmstaff1;

namespace lc {
class DataSource;
class DbGrid;
class QueryDataset;
} // namespace lc

class Tfrmstaff : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmstaff(QWidget* parent = nullptr);
    ~Tfrmstaff() override;

    // Creates user management for `owner`, runs the super-user gate and,
    // when it lets the user in, shows the window modally; deletes it after.
    static void openManagement(QWidget* owner);

    enum class Mode { None, Add, Modify };
    Mode mode() const { return m_mode; }

    lc::QueryDataset* adot;
    lc::DataSource* DataSource1;
    lc::DbGrid* DBGrid1;
    QLabel* Label1;             // "欢迎您，在此系统中，"
    QLabel* Label2;             // "你具有最高权限。"
    QGroupBox* GroupBox1;       // "用 户"
    QLineEdit* Edit1;           // name
    QLineEdit* Edit2;           // password ("#" for each character)
    QComboBox* ComboBox1;       // rights
    QPushButton* Button5;       // "提 交"
    QGroupBox* GroupBox2;       // "操 作"
    QPushButton* Button1;       // "添加用户"
    QPushButton* Button2;       // "删除用户"
    QPushButton* Button3;       // "修改用户"
    QPushButton* Button4;       // "退出管理"
    Tfrmstaff1* frmstaff1 = nullptr;

public slots:
    // The super-user gate; true when user management may open. A cancel or
    // the third wrong entry of the run ends the program (and gives false).
    bool FormShow();
    void Button1Click();   // 添加用户
    void Button2Click();   // 删除用户
    void Button3Click();   // 修改用户
    void Button4Click();   // 退出管理
    void Button5Click();   // 提 交
    void DataSource1StateChange();

public:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setInputsEnabled(bool name, bool rest);
    void keepEditing(const QVariant& editedId);
    Mode m_mode = Mode::None;
};
