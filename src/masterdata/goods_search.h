#pragma once
// The "查找类型" radio group (substring / exact match) shared by the goods
// windows and their search dialogs; its choice goes to lc::Criteria::text().
#include <QGroupBox>
#include <QList>

class QRadioButton;

namespace lc {

// Radio group titled "查找类型" with the items "模糊查找" (0, the default) and
// "精确查找" (1). The buttons are named "<objectName>_0" and "<objectName>_1".
class SearchTypeGroup : public QGroupBox {
    Q_OBJECT
public:
    enum { Substring = 0, Exact = 1 };
    explicit SearchTypeGroup(const QString& objectName, QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    bool isExact() const { return itemIndex() == Exact; }
    QRadioButton* button(int index) const { return m_buttons.value(index); }

private:
    QList<QRadioButton*> m_buttons;
};

} // namespace lc
