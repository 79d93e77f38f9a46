/*
 * Builds the two-button search-type group and reads or sets its choice as an index into the button
 * list. Index 0 (substring) is checked when the group is built.
 */
#include "masterdata/goods_search.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace lc {

SearchTypeGroup::SearchTypeGroup(const QString& objectName, QWidget* parent)
    : QGroupBox(QStringLiteral("查找类型"), parent)
{
    setObjectName(objectName);
    auto* lay = new QVBoxLayout(this);
    const QStringList items{QStringLiteral("模糊查找"), QStringLiteral("精确查找")};
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(objectName + QLatin1Char('_') + QString::number(i));
        lay->addWidget(b);
        m_buttons << b;
    }
    // This keeps itemIndex() at 0 rather than -1 on a fresh group.
    m_buttons[Substring]->setChecked(true);
}

int SearchTypeGroup::itemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return i;
    // Gives -1 only when no button is checked.
    return -1;
}

void SearchTypeGroup::setItemIndex(int index)
{
    // An out-of-range index is ignored, and the current choice stays.
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->setChecked(true);
}

} // namespace lc
