/*
 * Shared helpers for document windows: placing a pop-up beside its edit, enabling a widget only
 * while a dataset is editing, and the unsaved-changes question, asked through Dialogs::instance()
 * so tests can answer it.
 */
#include "ui/edit_helpers.h"
#include "ui/dialogs.h"
#include <QPointer>
#include <algorithm>

namespace lc {

void togglePopupAt(QWidget* popup, QWidget* edit, QWidget* page, bool above)
{
    if (popup->isVisible()) {
        popup->hide();
        return;
    }
    const QPoint below = edit->mapTo(page, QPoint(0, edit->height()));
    // Clamps x into the page: with a popup 200 wide, a page 500 wide and the edit's left edge at
    // 380, x becomes 300.
    const int x = std::max(0, std::min(below.x(), page->width() - popup->width()));
    // Above means the edit's top less the popup's height, clamped to 0 so the popup stays inside
    // the page.
    const int y = above ? std::max(0, below.y() - popup->height() - edit->height()) : below.y();
    popup->move(x, y);
    popup->raise();
    popup->show();
}

QString discardChangesText()
{
    return QStringLiteral("您做的修改或添加还未保存，要放弃吗？  ");
}

QString discardChangesCaption()
{
    return QStringLiteral("警告");
}

void bindEnabledWhileEditing(QWidget* widget, Dataset* dataset)
{
    if (!widget)
        return;
    widget->setEnabled(dataset && dataset->isEditing());
    if (!dataset)
        return;
    // The QPointer goes null if the dataset is destroyed first, and the widget as context ends the
    // connection with it.
    QPointer<Dataset> ds(dataset);
    QObject::connect(dataset, &Dataset::stateChanged, widget, [widget, ds](DatasetState) {
        widget->setEnabled(ds && ds->isEditing());
    });
}

bool askDiscardChanges(Dataset* dataset)
{
    return askDiscardChanges({dataset});
}

bool askDiscardChanges(std::initializer_list<Dataset*> datasets)
{
    bool editing = false;
    for (Dataset* d : datasets)
        editing = editing || (d && d->isEditing());
    if (!editing)
        return true;
    if (!Dialogs::instance().question(discardChangesText(), discardChangesCaption()))
        return false;
    for (Dataset* d : datasets)
        if (d && d->isEditing())
            d->cancel();
    return true;
}

ModeFlagEdit::ModeFlagEdit(QWidget* parent, const QString& objectName) : QLineEdit(parent)
{
    if (!objectName.isEmpty())
        setObjectName(objectName);
    hide();
}

} // namespace lc
