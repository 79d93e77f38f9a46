/*
 * The super-user password dialog that Tfrmstaff::FormShow runs in a loop. It only collects the
 * entry and reports ModalOk or ModalCancel; FormShow checks Edit1's text afterwards and writes any
 * warning into Label4. The dialog is only hidden between tries, never deleted, so the same entry
 * box and label carry over from one try to the next.
 */
#include "app/Staff1.h"

#include "app/main_parts.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/window_drag.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfrmstaff1::Tfrmstaff1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmstaff1"));
    setWindowTitle(QStringLiteral("用户管理"));
    // Frameless and kept above other windows, so it has no title bar to drag or close; dragging
    // and the two buttons replace it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    lc::moveByDragging(this);   // no title bar: the background moves the window
    // On each activation, the native window is moved to the place the widget believes it has, if
    // the two differ.
    lc::app::keepPlaceKnown(this);
    setFixedSize(360, 220);
    lc::app::centreOnScreenWhenFirstShown(this);   // on the desktop, not over the owner
    // The selectors for Label1 and Label4 match the object names set below; renaming those objects
    // would drop their font and red colour.
    setStyleSheet(QStringLiteral(
        "Tfrmstaff1 { background: #fffbf0; border: 1px solid #c9b98f; }"
        "QLabel { background: transparent; color: #283241; }"
        "QLabel#Label1 { font-size: 14pt; font-weight: bold; color: #1f3d66; }"
        "QLabel#Label4 { color: #d0021b; font-weight: bold; }"
        "QLineEdit { lineedit-password-character: 35; min-height: 24px; }"
        "QPushButton { min-width: 80px; min-height: 26px; }"));

    Label1 = new QLabel(QStringLiteral("用户管理"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("请先输入超级用户密码登陆管理界面"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setToolTip(QStringLiteral("请先输入超级用户密码登陆管理界面"));
    Label3 = new QLabel(QStringLiteral("超级用户密码"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    BitBtn1 = new QPushButton(QStringLiteral("确 定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退 出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Neither button is a default; Enter is caught in the entry box by the event filter instead.
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 18, 24, 18);
    v->setSpacing(10);
    v->addWidget(Label1, 0, Qt::AlignHCenter);
    v->addWidget(Label2, 0, Qt::AlignHCenter);
    auto* entry = new QHBoxLayout;
    entry->addWidget(Label3);
    entry->addWidget(Edit1, 1);
    v->addLayout(entry);
    v->addWidget(Label4, 0, Qt::AlignHCenter);
    v->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addSpacing(16);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    v->addLayout(buttons);

    lc::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    lc::connectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    Edit1->installEventFilter(this);
    // Focus given to the dialog goes to the entry, so typing can start at once.
    setFocusProxy(Edit1);
}

void Tfrmstaff1::BitBtn1Click()
{
    // done() only hides the dialog, so Edit1 still holds the text when FormShow reads it.
    done(lc::ModalOk);
}

void Tfrmstaff1::BitBtn2Click()
{
    done(lc::ModalCancel);
}

void Tfrmstaff1::reject()
{
    // Esc counts as 退 出, which makes FormShow end the program.
    done(lc::ModalCancel);
}

bool Tfrmstaff1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter in the entry acts like 确 定, and the key is consumed.
            done(lc::ModalOk);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
