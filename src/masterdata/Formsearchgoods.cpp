#include "masterdata/Formsearchgoods.h"

#include "datamodule/Datamodal.h"
#include "datamodule/goods_display_fields.h"
#include "data/criteria.h"
#include "masterdata/goods_search.h"
#include "ui/db_grid.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/grid_wheel.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kAllGoodsSql = "select * from goodsdetail";

// Shown fields of the shared lookup tables, by the picker's lookup fields.
void addLookups(lc::Dataset* q)
{
    if (!DM)
        return;
    lc::addGoodsNameFields(*q);
    q->addLookupField(QStringLiteral("cataname"), QStringLiteral("catavalue"), DM->T_GoodsType,
                      QStringLiteral("id"), QStringLiteral("cata_name"));
}

bool isEnter(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TfrmSearchGoods::TfrmSearchGoods(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearchGoods"));
    setWindowTitle(QStringLiteral("选择商品"));
    resize(680, 480);

    Q_SearchGoods = new lc::QueryDataset(this);
    Q_SearchGoods->setObjectName(QStringLiteral("Q_SearchGoods"));
    Q_SearchGoods->setReadOnly(true);
    addLookups(Q_SearchGoods);
    DS_SearchGoods = new lc::DataSource(Q_SearchGoods, this);
    DS_SearchGoods->setObjectName(QStringLiteral("DS_SearchGoods"));

    // Criteria.
    auto makeCheck = [this](const char* name, const QString& caption, bool on) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        c->setChecked(on);
        return c;
    };
    auto makeEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    chkHuoHao = makeCheck("chkHuoHao", QStringLiteral("货号"), true);
    txtHuoHao = makeEdit("txtHuoHao");
    chkCnName = makeCheck("chkCnName", QStringLiteral("名  称"), true);
    txtCnName = makeEdit("txtCnName");
    chkGuiGe = makeCheck("chkGuiGe", QStringLiteral("规    格"), false);
    txtGuiGe = makeEdit("txtGuiGe");
    rdSearchType = new lc::SearchTypeGroup(QStringLiteral("rdSearchType"), this);

    auto makeButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("查 找"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("确 定"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("取 消"));
    Button1 = makeButton("Button1", QStringLiteral("全部产品"));
    Button1->hide();
    // A focused "查 找" or "确 定" is pressed by Enter.
    BitBtn1->setAutoDefault(true);
    BitBtn2->setAutoDefault(true);

    DBGrid1 = new lc::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setMultiSelect(true);
    DBGrid1->setDataSource(DS_SearchGoods);
    DBGrid1->setColumns({
        {QStringLiteral("ourserial"), QStringLiteral("货号"), 110},
        {QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 160},
        {QStringLiteral("goodsspec"), QStringLiteral("规    格"), 120},
        {QStringLiteral("goodsnum"), QStringLiteral("库存数量"), 70},
        {QStringLiteral("colorcn"), QStringLiteral("颜 色"), 60},
        {QStringLiteral("unitcn"), QStringLiteral("单位"), 50},
        {QStringLiteral("goodsprice"), QStringLiteral("单  价"), 70},
    });

    auto* criteria = new QGridLayout;
    criteria->addWidget(chkHuoHao, 0, 0);
    criteria->addWidget(txtHuoHao, 0, 1);
    criteria->addWidget(chkCnName, 1, 0);
    criteria->addWidget(txtCnName, 1, 1);
    criteria->addWidget(chkGuiGe, 2, 0);
    criteria->addWidget(txtGuiGe, 2, 1);
    criteria->setColumnStretch(1, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(criteria, 1);
    top->addWidget(rdSearchType);
    auto* searchCol = new QVBoxLayout;
    searchCol->addStretch();
    searchCol->addWidget(BitBtn1);
    searchCol->addWidget(Button1);
    top->addLayout(searchCol);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn3);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(DBGrid1, 1);
    main->addLayout(bottom);

    lc::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    lc::connectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    lc::connectGuarded(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    lc::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    lc::connectGuarded(DBGrid1, &lc::DbGrid::cellClicked, this, [this] { DBGrid1CellClick(); });
    lc::connectGuarded(DBGrid1, &lc::DbGrid::enterPressed, this, [this] { DBGrid1EnterPressed(); });
    // The keyboard reaches the list right after "查 找", and "确 定" after it.
    setTabOrder(BitBtn1, DBGrid1);
    setTabOrder(DBGrid1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    txtCnName->installEventFilter(this);
    txtGuiGe->installEventFilter(this);

    lc::installGridWheel(this);

    Q_SearchGoods->setSql(QLatin1String(kAllGoodsSql));
    Q_SearchGoods->open();
}

TfrmSearchGoods::~TfrmSearchGoods() = default;

QList<lc::Bookmark> TfrmSearchGoods::selectedRows() const
{
    // With no row selected, 确定 takes the row the grid marks as current:
    // the user sees it marked and expects it taken.
    const QList<lc::Bookmark> selected = DBGrid1->selectedBookmarks();
    if (!selected.isEmpty() || !Q_SearchGoods->isActive() || Q_SearchGoods->isEmpty())
        return selected;
    return {Q_SearchGoods->bookmark()};
}

void TfrmSearchGoods::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    lc::guard([this] { FormShow(); });
}

void TfrmSearchGoods::FormShow()
{
    txtCnName->setFocus();
}

// Enter acts only where the picker says so: in the name box it moves on to
// the 规格 (goodsspec) box, there on to "查 找", and on a focused button it
// presses that button. Elsewhere it does nothing (no default button).
void TfrmSearchGoods::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmSearchGoods::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnter(event)) {
        if (watched == txtCnName) {
            txtGuiGe->setFocus();
            return true;
        }
        if (watched == txtGuiGe) {
            BitBtn1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSearchGoods::reopen(const QString& sql, const QVariantList& params)
{
    Q_SearchGoods->close();
    Q_SearchGoods->setSql(sql, params);
    Q_SearchGoods->open();
}

void TfrmSearchGoods::BitBtn1Click()
{
    // Goods of the hidden category -1 never show; each ticked box adds its
    // match in a fixed order.
    lc::Criteria c(Q_SearchGoods->database().dialect());
    c.condition(QStringLiteral("catavalue <> -1"));
    const bool exact = rdSearchType->isExact();
    if (chkHuoHao->isChecked())
        c.text(QStringLiteral("ourserial"), txtHuoHao->text(), exact);
    if (chkCnName->isChecked())
        c.text(QStringLiteral("goodsnamecn"), txtCnName->text(), exact);
    if (chkGuiGe->isChecked())
        c.text(QStringLiteral("goodsspec"), txtGuiGe->text(), exact);
    reopen(QStringLiteral("select * from goodsdetail") + c.where(), c.params());
}

void TfrmSearchGoods::BitBtn2Click()
{
    done(lc::ModalOk);
}

void TfrmSearchGoods::BitBtn3Click()
{
    done(lc::ModalCancel);
}

void TfrmSearchGoods::reject()
{
    // The close box and Esc cancel like "取 消".
    done(lc::ModalCancel);
}

void TfrmSearchGoods::Button1Click()
{
    reopen(QLatin1String(kAllGoodsSql));
}

void TfrmSearchGoods::DBGrid1CellClick()
{
    BitBtn2->setFocus();
}

// Enter in the list takes the row under the cursor when nothing is selected
// yet, and moves on to "确 定" as a click does, so a second Enter confirms.
void TfrmSearchGoods::DBGrid1EnterPressed()
{
    const QModelIndex current = DBGrid1->currentIndex();
    if (DBGrid1->selectedBookmarks().isEmpty() && current.isValid())
        DBGrid1->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    DBGrid1CellClick();
}
