/*
 * Installs itself as the event filter of every chain control except the last. Return or Enter in
 * one of them moves the focus to the next control.
 */
#include "production/return_chain.h"

#include <QKeyEvent>
#include <QWidget>

namespace lc {

ReturnChain::ReturnChain(QObject* owner, const QList<QWidget*>& chain) : QObject(owner)
{
    for (QWidget* w : chain)
        m_chain << w;
    for (int i = 0; i + 1 < chain.size(); ++i)
        chain[i]->installEventFilter(this);
}

bool ReturnChain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (int i = 0; i + 1 < m_chain.size(); ++i) {
                // The QPointer turns a deleted next control into null, and then the key passes on
                // to the box unchanged.
                if (m_chain[i] == watched && m_chain[i + 1]) {
                    m_chain[i + 1]->setFocus();
                    return true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lc
