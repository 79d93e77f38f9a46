/*
 * Builds the find dialog's one row of controls (field choice, text box), a hidden note line and
 * the two buttons, then wires them: the buttons and Enter in the text box end the dialog with
 * lc::ModalOk or lc::ModalCancel, and a change of field empties the text. Each slot runs through
 * lc::connectGuarded or lc::guard. The caller reads the choice afterwards through fieldIndex() and
 * searchText().
 */
#include "masterdata/Formminisearch.h"

#include "common/plain_text.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMiniSearch::TfrmMiniSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMiniSearch"));
    setWindowTitle(QStringLiteral("查 找"));

    auto* label1 = new QLabel(QStringLiteral("按"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    cbBox = new QComboBox(this);
    cbBox->setObjectName(QStringLiteral("cbBox"));
    cbBox->setMinimumWidth(120);
    auto* label2 = new QLabel(QStringLiteral("查找"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(160);
    Label3 = new QLabel(QStringLiteral("日期格式：yyyy-mm-dd (如：2004-05-08)"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->hide();
    Button1 = new QPushButton(QStringLiteral("确 定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取 消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* line = new QHBoxLayout;
    line->addWidget(label1);
    line->addWidget(cbBox);
    line->addWidget(label2);
    line->addWidget(Edit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(line);
    main->addWidget(Label3);
    main->addLayout(buttons);

    // currentIndexChanged also fires when setFieldCaptions clears and refills the items, so each
    // refill empties the text box too.
    lc::connectGuarded(cbBox, &QComboBox::currentIndexChanged, this, [this] { cbBoxChange(); });
    lc::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    lc::connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // The filter catches Enter here so that it confirms the dialog; see eventFilter.
    Edit1->installEventFilter(this);
}

void TfrmMiniSearch::setFieldCaptions(const QStringList& captions)
{
    cbBox->clear();
    cbBox->addItems(captions);
    // An empty caption list leaves no item selected, so fieldIndex() reports -1 rather than a
    // stale index.
    cbBox->setCurrentIndex(captions.isEmpty() ? -1 : 0);
}

int TfrmMiniSearch::fieldIndex() const
{
    return cbBox->currentIndex();
}

QString TfrmMiniSearch::searchText() const
{
    // Typed text is looked for as a field stores it: without the control
    // characters a paste may bring.
    return lc::withoutControls(Edit1->text(), lc::LineBreaks::Keep).trimmed();
}

void TfrmMiniSearch::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The focus is set after the base class has shown the dialog; otherwise the focus could be
    // moved again while the dialog is shown.
    lc::guard([this] { FormShow(); });
}

void TfrmMiniSearch::FormShow()
{
    Edit1->setFocus();
}

void TfrmMiniSearch::cbBoxChange()
{
    Edit1->clear();
}

void TfrmMiniSearch::Button1Click()
{
    done(lc::ModalOk);
}

void TfrmMiniSearch::Button2Click()
{
    done(lc::ModalCancel);
}

// Without this override, Esc and the close box would end with QDialog's own rejected code instead
// of lc::ModalCancel, so callers testing for 2 would miss them.
void TfrmMiniSearch::reject()
{
    done(lc::ModalCancel);
}

bool TfrmMiniSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lc::guard([this] { Button1Click(); });
            // The key is consumed, so neither the text box nor the dialog acts on the same Enter
            // again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
