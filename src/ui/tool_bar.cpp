#include "ui/tool_bar.h"
#include <QBoxLayout>
#include <QToolButton>

namespace lc {

QToolButton* addToolButton(QBoxLayout* bar, const QString& objectName, const QString& caption,
                           QStyle::StandardPixmap icon, Qt::ToolButtonStyle look)
{
    auto* b = new QToolButton(bar->parentWidget());
    b->setObjectName(objectName);
    b->setText(caption);
    b->setIcon(b->style()->standardIcon(icon));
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
