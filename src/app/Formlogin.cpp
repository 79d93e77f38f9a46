#include "app/Formlogin.h"

#include "app/Staff.h"
#include "app/main_parts.h"
#include "app/password.h"
#include "data/dataset.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/window_drag.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lc::app {
QString currentUserName;
int currentUserRights = 0;
} // namespace lc::app

namespace {

// A combo box that reports when its drop-down list closes, and whether a
// key closed it (Enter or Escape in the list) rather than the mouse.
class CloseUpComboBox : public QComboBox {
public:
    explicit CloseUpComboBox(QWidget* parent) : QComboBox(parent) { view()->installEventFilter(this); }
    std::function<void(bool byKey)> onCloseUp;

    void showPopup() override
    {
        m_keyInList = false;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        const bool byKey = m_keyInList;
        m_keyInList = false;
        QComboBox::hidePopup();
        if (onCloseUp)
            onCloseUp(byKey);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The list closes on the shortcut check that comes before the key.
        if (watched == view() && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            m_keyInList = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
        }
        return QComboBox::eventFilter(watched, event);
    }

private:
    bool m_keyInList = false;
};

} // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登陆"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    lc::moveByDragging(this);   // no title bar: the background moves the window
    lc::app::keepPlaceKnown(this);
    setFixedSize(469, 333);

    Table = new lc::TableDataset(QStringLiteral("Staff"), this);
    Table->setObjectName(QStringLiteral("Table"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(lc::app::loginPicture(size()));

    Label1 = new QLabel(QStringLiteral("ORV企业管理系统"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(28, 22, 330, 56);
    Label1->setStyleSheet(QStringLiteral("color: white; font-size: 20pt; font-weight: bold; background: transparent;"));
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("LoginCard"));
    card->setGeometry(24, 96, 469 - 48, 333 - 120);
    card->setAttribute(Qt::WA_TranslucentBackground);
    card->setStyleSheet(QStringLiteral(
        "QLabel { color: #283241; font-size: 11pt; background: transparent; }"
        "QLabel#Label4 { color: #d0021b; font-weight: bold; }"
        "QComboBox, QLineEdit { font-size: 11pt; min-height: 26px; }"
        "QLineEdit { lineedit-password-character: 42; }"
        "QPushButton { font-size: 10.5pt; min-height: 28px; min-width: 84px; }"));

    Label2 = new QLabel(QStringLiteral("用户名"), card);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("密  码"), card);
    Label3->setObjectName(QStringLiteral("Label3"));
    auto* combo = new CloseUpComboBox(card);
    ComboBox1 = combo;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(220);
    Edit1 = new QLineEdit(card);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Label4 = new QLabel(QStringLiteral("密码错误"), card);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->hide();

    SpeedButton1 = new QPushButton(QStringLiteral("登  陆"), card);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("退  出"), card);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QPushButton(QStringLiteral("初始设置"), card);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(36, 26, 36, 18);
    v->setSpacing(10);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Label2);
    nameRow->addWidget(ComboBox1, 1);
    auto* pwdRow = new QHBoxLayout;
    pwdRow->addWidget(Label3);
    pwdRow->addWidget(Edit1, 1);
    Label2->setFixedWidth(64);
    Label3->setFixedWidth(64);
    v->addLayout(nameRow);
    v->addLayout(pwdRow);
    auto* errRow = new QHBoxLayout;
    errRow->addSpacing(70);
    errRow->addWidget(Label4);
    errRow->addStretch(1);
    v->addLayout(errRow);
    v->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton3);
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton2);
    v->addLayout(buttons);
    // Keep the error label's place so the layout does not jump.
    QSizePolicy sp = Label4->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    Label4->setSizePolicy(sp);

    // A name picked with the mouse leads on to the password. One picked with
    // the keyboard leaves the focus in the user box: the user moves on with
    // Tab as from any box, and a Tab after the focus had already moved
    // would skip the password box.
    combo->onCloseUp = [this](bool byKey) {
        if (!byKey)
            lc::guard([&] { ComboBox1CloseUp(); });
    };
    lc::connectGuarded(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    Edit1->installEventFilter(this);
    lc::connectGuarded(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    lc::connectGuarded(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    lc::connectGuarded(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });

    AddUserToList();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::AddUserToList()
{
    if (!Table->isActive())
        Table->open();
    QStringList names;
    for (Table->first(); !Table->eof(); Table->next())
        names << Table->fieldByName(QStringLiteral("user_Name"))->asString();
    Table->close();
    names.sort();
    ComboBox1->addItems(names);
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QStringLiteral("请选择用户名"));
    // The prompt starts selected, so that a name typed into the box replaces
    // it instead of being added to it (the box has the focus on show).
    ComboBox1->lineEdit()->selectAll();
}

void TfrmLogin::ComboBox1CloseUp()
{
    Edit1->setFocus();
}

void TfrmLogin::Edit1Change()
{
    Label4->hide();
}

void TfrmLogin::SpeedButton1Click()
{
    // Re-read the table when it is open already, so a user added since (in
    // user management, or at another desk) can log in.
    if (Table->isActive())
        Table->refresh();
    else
        Table->open();
    const QString name = ComboBox1->currentText();
    const QString scrambled = Encrypt(Edit1->text());
    for (Table->first(); !Table->eof(); Table->next()) {
        if (Table->fieldByName(QStringLiteral("user_Name"))->asString() == name
            && Table->fieldByName(QStringLiteral("user_Pwd"))->asString() == scrambled) {
            lc::app::currentUserName = name;
            lc::app::currentUserRights = Table->fieldByName(QStringLiteral("user_Pri"))->asInteger();
            done(lc::ModalOk);
            return;
        }
    }
    Label4->show();
    Edit1->setFocus();
}

void TfrmLogin::SpeedButton2Click()
{
    done(lc::ModalCancel);
}

void TfrmLogin::SpeedButton3Click()
{
    Tfrmstaff::openManagement(this);
}

void TfrmLogin::reject()
{
    done(lc::ModalCancel);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            lc::guard([&] { SpeedButton1Click(); });
            return true;   // the key itself goes no further
        }
    }
    return QDialog::eventFilter(watched, event);
}
