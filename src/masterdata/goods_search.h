#pragma once
// Pieces shared by the goods windows and their search dialogs: the
// "查找类型" radio group (substring / exact match) and a WHERE condition with
// its bound parameters.
#include <QGroupBox>
#include <QList>
#include <QString>
#include <QVariant>

class QRadioButton;

namespace lc {

class Dialect;

// A condition for a WHERE clause with its positional ("?") parameters, in
// the order they appear in the text.
struct SqlCondition {
    QString text;
    QVariantList params;
};

// Adds " and <column> <match> ?" for user text: a case-insensitive substring
// match (the text's own '%', '_' and '\' match themselves) or an exact match.
// The text is used as typed (not trimmed).
void appendTextMatch(SqlCondition& c, const Dialect& dialect, const QString& column,
                     const QString& text, bool exact);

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
