/*
 * Builds tool bar buttons and keeps each style's standard icons in a cache, so that tool bars
 * built again and again reuse the same QIcon; addToolButton takes its pictures through that cache.
 */
#include "ui/tool_bar.h"
#include <QBoxLayout>
#include <QHash>
#include <QToolButton>

namespace lc {

namespace {

// A style's standard icon, made once per style: windows build the same tool
// bars again and again.
QIcon standardIcon(QStyle* style, QStyle::StandardPixmap which)
{
    // One entry per style and picture, made on the first request and kept for the program's life;
    // the key holds the style's address, so buttons of different styles get their own icons.
    static QHash<QPair<const QStyle*, int>, QIcon> made;
    const QPair<const QStyle*, int> key{style, int(which)};
    auto it = made.constFind(key);
    if (it == made.constEnd())
        it = made.insert(key, style->standardIcon(which));
    return it.value();
}

} // namespace

QToolButton* addToolButton(QBoxLayout* bar, const QString& objectName, const QString& caption,
                           QStyle::StandardPixmap icon, Qt::ToolButtonStyle look)
{
    auto* b = new QToolButton(bar->parentWidget());
    b->setObjectName(objectName);
    b->setText(caption);
    b->setIcon(standardIcon(b->style(), icon));
    b->setToolButtonStyle(look);
    b->setAutoRaise(true);
    if (look == Qt::ToolButtonTextUnderIcon) {
        b->setIconSize(QSize(24, 24));
        b->setMinimumWidth(56);
    } else {
        b->setToolTip(caption);
    }
    bar->addWidget(b);
    return b;
}

} // namespace lc
