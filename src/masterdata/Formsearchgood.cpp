/*
 * Builds the goods search dialog as two pages: single-goods criteria, each a check box beside a
 * text box or a lookup combo, plus the match-type choice; and ten goods-number boxes with the
 * multi-goods box. The lookup combos list DM's goods mark, colour and category sources when DM
 * exists. The buttons end the dialog with lc::ModalOk or lc::ModalCancel. goodsSearchCondition
 * then reads the controls, after the dialog has closed, into an lc::Criteria for the caller's
 * query.
 */
#include "masterdata/Formsearchgood.h"

#include "common/plain_text.h"
#include "datamodule/Datamodal.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/page_control.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSearchGood::TfrmSearchGood(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearchGood"));
    setWindowTitle(QStringLiteral("查找商品"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    PageControl1 = new lc::PageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("单商品查询"));
    PageControl1->addTab(TabSheet2, QStringLiteral("多商品查询"));

    // ---- single goods ----
    auto* group = new QGroupBox(QStringLiteral("查找条件"), TabSheet1);
    auto* grid = new QGridLayout(group);
    int row = 0;
    // check puts its box in column 0 of the current row without advancing it. The following edit
    // or lookup fills column 1 and moves to the next row, so every criterion must be added as a
    // check call followed by exactly one edit or lookup call.
    auto check = [&](QCheckBox*& box, const char* name, const QString& caption) {
        box = new QCheckBox(caption, group);
        box->setObjectName(QLatin1String(name));
        grid->addWidget(box, row, 0);
    };
    auto edit = [&](QLineEdit*& e, const char* name) {
        e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        grid->addWidget(e, row++, 1);
    };
    auto lookup = [&](lc::DbLookupComboBox*& c, const char* name, lc::DataSource* list,
                      const QString& key, const QString& shown) {
        c = new lc::DbLookupComboBox(group);
        c->setObjectName(QLatin1String(name));
        // Without DM the combo gets no list, and currentId() then yields a null value for it.
        if (list)
            c->setListSource(list, key, shown);
        grid->addWidget(c, row++, 1);
    };
    check(chkHuoHao, "chkHuoHao", QStringLiteral("货    号"));
    edit(txtHuoHao, "txtHuoHao");
    check(chkEnName, "chkEnName", QStringLiteral("英 文 名"));
    edit(txtEnName, "txtEnName");
    check(chkCnName, "chkCnName", QStringLiteral("中 文 名"));
    edit(txtCnName, "txtCnName");
    check(chkMark, "chkMark", QStringLiteral("商    标"));
    lookup(txtMark, "txtMark", DM ? DM->DS_Goodsmark : nullptr, QStringLiteral("id"),
           QStringLiteral("goodsmark"));
    check(chkmemo, "chkmemo", QStringLiteral("备    注"));
    edit(txtmemo, "txtmemo");
    check(chkGuiGe, "chkGuiGe", QStringLiteral("规    格"));
    edit(txtGuiGe, "txtGuiGe");
    check(chkColor, "chkColor", QStringLiteral("颜    色"));
    lookup(cbColor, "cbColor", DM ? DM->DS_Color : nullptr, QStringLiteral("id"),
           QStringLiteral("Color_Cn"));
    check(chkType, "chkType", QStringLiteral("类    别"));
    lookup(cbType, "cbType", DM ? DM->DS_GoodsType : nullptr, QStringLiteral("id"),
           QStringLiteral("cata_name"));
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 200);

    rdSearchType = new lc::SearchTypeGroup(QStringLiteral("rdSearchType"), TabSheet1);
    auto* page1 = new QHBoxLayout(TabSheet1);
    page1->addWidget(group, 1);
    auto* typeCol = new QVBoxLayout;
    typeCol->addWidget(rdSearchType);
    typeCol->addStretch();
    page1->addLayout(typeCol);

    // ---- several goods by number ----
    auto* page2 = new QVBoxLayout(TabSheet2);
    auto* numbers = new QGridLayout;
    // Boxes 1–5 fill columns 0–1 and boxes 6–10 fill columns 2–3, both on rows i % 5. For example,
    // i = 7 gives row 2, column 2, with the label "查询货号8" and the edit Edit8.
    for (int i = 0; i < 10; ++i) {
        auto* label = new QLabel(QStringLiteral("查询货号%1").arg(i + 1), TabSheet2);
        auto* e = new QLineEdit(TabSheet2);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        label->setBuddy(e);
        // The list keeps the order Edit1 … Edit10, which goodsSearchCondition walks.
        goodsNumberEdits << e;
        const int col = i < 5 ? 0 : 2;
        numbers->addWidget(label, i % 5, col);
        numbers->addWidget(e, i % 5, col + 1);
    }
    numbers->setColumnStretch(1, 1);
    numbers->setColumnStretch(3, 1);
    page2->addLayout(numbers);
    chkDuoChaXun = new QCheckBox(QStringLiteral("多商品查询"), TabSheet2);
    chkDuoChaXun->setObjectName(QStringLiteral("chkDuoChaXun"));
    page2->addWidget(chkDuoChaXun);
    page2->addStretch();

    // ---- buttons ----
    Button1 = new QPushButton(QStringLiteral("查找"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl1, 1);
    main->addLayout(buttons);

    PageControl1->setCurrentIndex(0);
    // The page change is never refused. Whatever the two pages are, the multi-goods box is ticked,
    // including on a return to the single-goods page.
    PageControl1->canChange = [this](int, int) {
        PageControl1Changing();
        return true;
    };
    lc::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    lc::connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TfrmSearchGood::Button1Click()
{
    done(lc::ModalOk);
}

void TfrmSearchGood::Button2Click()
{
    done(lc::ModalCancel);
}

void TfrmSearchGood::reject()
{
    done(lc::ModalCancel);
}

void TfrmSearchGood::PageControl1Changing()
{
    // The box is only ever ticked here, never unticked; the user must clear it by hand.
    chkDuoChaXun->setChecked(true);
}

namespace {

// The id of the lookup table's current row (none when the table is empty).
QVariant currentId(const lc::DbLookupComboBox* combo)
{
    // A lookup combo moves its list's current row, so the chosen id is read from that row's key
    // field rather than from the combo.
    lc::Dataset* list = combo->listSource();
    // With no list, a closed list or an empty one, a null QVariant goes to c.equals for a ticked
    // box.
    if (!list || !list->isActive() || list->isEmpty())
        return QVariant();
    return list->fieldByName(combo->keyField())->value();
}

} // namespace

lc::Criteria goodsSearchCondition(const TfrmSearchGood& d, const lc::Dialect& dialect)
{
    lc::Criteria c(dialect);
    // This term is always present, so the criteria are never empty even when no box is ticked.
    c.condition(QStringLiteral("id <> -2"));
    // One match type applies to every text criterion; the lookup criteria always compare ids with
    // equals.
    const bool exact = d.rdSearchType->isExact();
    if (d.chkHuoHao->isChecked())
        c.text(QStringLiteral("ourserial"), d.txtHuoHao->text(), exact);
    if (d.chkType->isChecked())
        c.equals(QStringLiteral("catavalue"), currentId(d.cbType));
    if (d.chkColor->isChecked())
        c.equals(QStringLiteral("goodscolor"), currentId(d.cbColor));
    if (d.chkMark->isChecked())
        c.equals(QStringLiteral("goodsmark"), currentId(d.txtMark));
    if (d.chkCnName->isChecked())
        c.text(QStringLiteral("goodsnamecn"), d.txtCnName->text(), exact);
    if (d.chkEnName->isChecked())
        c.text(QStringLiteral("goodsnameen"), d.txtEnName->text(), exact);
    if (d.chkmemo->isChecked())
        c.text(QStringLiteral("memo"), d.txtmemo->text(), exact);
    if (d.chkGuiGe->isChecked())
        c.text(QStringLiteral("goodsspec"), d.txtGuiGe->text(), exact);
    // All ten boxes are passed, including empty ones. The numbers are cleaned of control
    // characters but not trimmed, unlike TfrmMiniSearch::searchText.
    if (d.chkDuoChaXun->isChecked()) {
        QStringList numbers;
        for (const QLineEdit* e : d.goodsNumberEdits)
            numbers << lc::withoutControls(e->text(), lc::LineBreaks::Keep);   // typed text, cleaned as text() cleans it
        c.anyOf(QStringLiteral("ourserial"), numbers);
    }
    return c;
}
