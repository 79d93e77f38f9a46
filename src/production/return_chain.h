#pragma once
// Return (or Enter) in one box moves the focus to the next control of a
// chain, as the production windows' entry order has it. Other keys are
// typed normally.
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace lc {

class ReturnChain : public QObject {
    Q_OBJECT
public:
    // `chain`: each control but the last moves the focus to the one after
    // it. The chain is a child of `owner`.
    ReturnChain(QObject* owner, const QList<QWidget*>& chain);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> m_chain;
};

} // namespace lc
