#include "ui/button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace lc {

namespace {

// A frame that follows its button (position, size, visibility) and paints
// the ring the style's mask leaves around it.
class FocusRing : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
    }
};

// Push buttons and tool buttons; a check box or radio button keeps its own
// keys (Enter there still reaches the dialog's default button).
QAbstractButton* pressable(QObject* o)
{
    if (qobject_cast<QPushButton*>(o) || qobject_cast<QToolButton*>(o))
        return static_cast<QAbstractButton*>(o);
    return nullptr;
}

class ButtonKeys : public QObject {
public:
    explicit ButtonKeys(QApplication* app) : QObject(app)
    {
        setObjectName(QStringLiteral("lcButtonKeys"));
        app->installEventFilter(this);
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    }

    QAbstractButton* target() const
    {
        return m_ring && m_ring->isVisible() ? qobject_cast<QAbstractButton*>(m_ring->widget()) : nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        QAbstractButton* button = pressable(watched);
        if (!button || !button->hasFocus())
            return false;
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A held key presses the button once.
        if (!k->isAutoRepeat() && button->isEnabled() && button->isVisible())
            button->click();
        return true;
    }

private:
    void follow(QWidget* now)
    {
        QAbstractButton* button = pressable(now);
        if (!button || !button->parentWidget()) {
            if (m_ring)
                m_ring->setWidget(nullptr);
            return;
        }
        if (!m_ring)
            m_ring = new FocusRing(button);
        m_ring->setWidget(button);   // moves itself next to the button
        m_ring->show();
    }

    // Lives beside the current button, so it goes when that window goes.
    QPointer<QFocusFrame> m_ring;
};

ButtonKeys* instance()
{
    return qApp ? qApp->findChild<ButtonKeys*>(QStringLiteral("lcButtonKeys"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

} // namespace

void installButtonKeys()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && !instance())
        new ButtonKeys(app);
}

QAbstractButton* focusRingTarget()
{
    ButtonKeys* keys = instance();
    return keys ? keys->target() : nullptr;
}

} // namespace lc
