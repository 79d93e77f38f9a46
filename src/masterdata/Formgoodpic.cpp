/*
 * A modal picture viewer. The label fills the dialog without margins, and the fixed-size layout
 * sizes the dialog to whatever pixmap the caller puts in Image1. Each show centres the dialog on
 * the screen, and a double-click on the picture ends it with lc::ModalOk.
 */
#include "masterdata/Formgoodpic.h"

#include "ui/dialogs.h"
#include "ui/exception_handler.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmGoodPic::TfrmGoodPic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGoodPic"));
    setWindowTitle(QStringLiteral("frmGoodPic"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("双击关闭本窗体"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->installEventFilter(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Image1);
    lay->setSizeConstraint(QLayout::SetFixedSize);   // the window takes its picture's size
}

void TfrmGoodPic::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Falls back to the primary screen while the window has no screen. The frame geometry, not the
    // client rect, is what gets centred.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

void TfrmGoodPic::Image1DblClick()
{
    done(lc::ModalOk);
}

bool TfrmGoodPic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        lc::guard([this] { Image1DblClick(); });
        // Returning true consumes the double-click so the label never handles it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
