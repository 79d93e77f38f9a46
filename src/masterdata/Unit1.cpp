/*
 * A modal dialog for setting the sales, cost and purchase price of goods. A read-only grid shows
 * every goods, and three DbEdits bound to the price columns edit its current row. Typing puts
 * Q_goods into editing, its stateChanged signal enables the save button, and saving posts the row
 * and steps to the next one. The name search rebuilds the statement from kAllGoodsSql plus a bound
 * condition. Q_goods is opened once the constructor has built everything and is closed in done(),
 * which every way of ending the dialog passes through.
 */
#include "masterdata/Unit1.h"

#include "data/criteria.h"
#include "datamodule/Datamodal.h"
#include "datamodule/goods_display_fields.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The search appends its where clause to this text, so it must stay without a where or order by.
const char* const kAllGoodsSql = "select * from goodsdetail";
}

Tfrmprice::Tfrmprice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmprice"));
    setWindowTitle(QStringLiteral("产品单价设定"));
    resize(760, 560);

    Q_goods = new lc::QueryDataset(this);
    Q_goods->setObjectName(QStringLiteral("Q_goods"));
    Q_goods->setSql(QLatin1String(kAllGoodsSql));
    lc::addGoodsNameFields(*Q_goods);
    DS_goods = new lc::DataSource(Q_goods, this);
    DS_goods->setObjectName(QStringLiteral("DS_goods"));

    DBGrid1 = new lc::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(DS_goods);
    DBGrid1->setColumns({
        {QStringLiteral("ourserial"), QStringLiteral("货  号"), 110},
        {QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 170},
        {QStringLiteral("goodsspec"), QStringLiteral("规 格"), 120},
        {QStringLiteral("colorcn"), QStringLiteral("颜 色"), 60},
        {QStringLiteral("goodsprice"), QStringLiteral("销售价"), 75},
        {QStringLiteral("cgoodsprice"), QStringLiteral("成本价"), 75},
        {QStringLiteral("caigouprice"), QStringLiteral("采购价"), 75},
    });

    // ---- 编辑界面 ----
    auto* editBox = new QGroupBox(QStringLiteral("编辑界面"), this);
    auto* editLay = new QGridLayout(editBox);
    // Captures editLay and editBox by reference, which holds only because it is called inside the
    // constructor; it returns the edit so each caller keeps its own pointer.
    auto priceEdit = [&](const char* name, const char* field, const QString& caption, int row) {
        editLay->addWidget(new QLabel(caption, editBox), row, 0);
        auto* e = new lc::DbEdit(editBox);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(DS_goods, QLatin1String(field));
        editLay->addWidget(e, row, 1);
        return e;
    };
    DBEdit1 = priceEdit("DBEdit1", "goodsprice", QStringLiteral("销售价"), 0);
    DBEdit2 = priceEdit("DBEdit2", "cgoodsprice", QStringLiteral("成本价"), 1);
    DBEdit3 = priceEdit("DBEdit3", "caigouprice", QStringLiteral("采购价"), 2);
    SpeedButton1 = new QToolButton(editBox);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("保  存"));
    SpeedButton1->setMinimumWidth(80);
    // Disabled until Q_goods is editing; DS_goodsStateChange switches it on and off.
    SpeedButton1->setEnabled(false);
    editLay->addWidget(SpeedButton1, 3, 1, Qt::AlignRight);

    // ---- 查询条件 ----
    auto* queryBox = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* queryLay = new QGridLayout(queryBox);
    queryLay->addWidget(new QLabel(QStringLiteral("产品名称"), queryBox), 0, 0);
    Edit1 = new QLineEdit(queryBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    queryLay->addWidget(Edit1, 0, 1);
    Button1 = new QPushButton(QStringLiteral("查  询"), queryBox);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    queryLay->addWidget(Button1, 0, 2);
    auto* hint = new QLabel(QStringLiteral("这里可以是模糊查询,当条件框清空时候默认显示所有记录"), queryBox);
    hint->setWordWrap(true);
    queryLay->addWidget(hint, 1, 0, 1, 3);
    queryLay->setColumnStretch(1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(editBox, 1);
    bottom->addWidget(queryBox, 1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(DBGrid1, 1);
    main->addLayout(bottom);

    lc::connectGuarded(Q_goods, &lc::Dataset::stateChanged, this, [this] { DS_goodsStateChange(); });
    lc::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    lc::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // Runs last, so the stateChanged handler already finds SpeedButton1 when the open changes the
    // dataset's state.
    lc::guard([this] { FormCreate(); });
}

void Tfrmprice::FormCreate()
{
    Q_goods->open();
}

void Tfrmprice::FormClose()
{
    Q_goods->close();
}

void Tfrmprice::done(int result)
{
    // reject() also comes here, so the close box, Esc and any accept all close Q_goods before the
    // dialog ends.
    lc::guard([this] { FormClose(); });
    QDialog::done(result);
}

void Tfrmprice::reject()
{
    // Ends with lc::ModalCancel rather than QDialog::Rejected, the value callers of execModal
    // compare against.
    done(lc::ModalCancel);
}

void Tfrmprice::DS_goodsStateChange()
{
    SpeedButton1->setEnabled(Q_goods->isEditing());
}

void Tfrmprice::SpeedButton1Click()
{
    // If post throws, next() is not reached and the row stays in edit with the save button still
    // enabled.
    Q_goods->post();
    Q_goods->next();
}

void Tfrmprice::Button1Click()
{
    // A substring of the name, bound; an empty box lists every goods (also
    // those without a name).
    const QString name = Edit1->text();
    lc::Criteria c(Q_goods->database().dialect());
    if (!name.isEmpty())
        c.contains(QStringLiteral("goodsnamecn"), name);
    Q_goods->close();
    // Each search replaces the whole statement, so an earlier condition is dropped; the name goes
    // in as a parameter and is never spliced into the text.
    Q_goods->setSql(QLatin1String(kAllGoodsSql) + c.where(), c.params());
    Q_goods->open();
}
