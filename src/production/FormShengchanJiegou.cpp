/*
 * A dialog for the production parameters kept on goods rows: one query dataset over goodsdetail
 * feeds, through one data source, both the read-only result grid and the form of edits below it,
 * so the form always edits the grid's current row. FormCreate fills the grid with every goods row,
 * and 查 找 (BitBtn1Click) replaces the statement with one built from the ticked criteria. 保 存
 * (Button1Click) stores the pending edit and moves to the next row. Closing the dialog in any way
 * closes the dataset first.
 */
#include "production/FormShengchanJiegou.h"

#include "data/dialect.h"
#include "datamodule/goods_display_fields.h"
#include "production/return_chain.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/exception_handler.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lc;

namespace {

// Typed text keeps '%' and '_' as wildcards, as a LIKE pattern does; only
// the escape character itself is made literal.
QString wildcardPattern(const QString& text)
{
    // Worked example: typed "12_3" becomes "%12_3%", where '_' still matches any single character;
    // empty text gives "%%", which matches every non-null value.
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

} // namespace

TfrmShengchanJiegou::TfrmShengchanJiegou(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShengchanJiegou"));
    setWindowTitle(QStringLiteral("生产结构"));
    Q_SearchGoods = new QueryDataset(this);
    Q_SearchGoods->setObjectName(QStringLiteral("Q_SearchGoods"));
    DS_SearchGoods = new DataSource(Q_SearchGoods, this);
    DS_SearchGoods->setObjectName(QStringLiteral("DS_SearchGoods"));
    addGoodsNameFields(*Q_SearchGoods);

    auto* col = new QVBoxLayout(this);
    auto* search = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* searchRow = new QHBoxLayout(search);
    // Each criterion starts ticked, and its edit is written back through the reference so the
    // member pointer is set here; the checkbox and edit sit side by side in the search row.
    auto criterion = [&](const QString& name, const QString& caption, const QString& editName, QLineEdit*& e) {
        auto* c = new QCheckBox(caption, search);
        c->setObjectName(name);
        c->setChecked(true);
        e = new QLineEdit(search);
        e->setObjectName(editName);
        searchRow->addWidget(c);
        searchRow->addWidget(e);
        return c;
    };
    // Because all three start ticked, pressing 查 找 without typing filters on three empty patterns,
    // which match every row whose three columns are non-null.
    chkHuoHao = criterion(QStringLiteral("chkHuoHao"), QStringLiteral("货 号"), QStringLiteral("txtHuoHao"), txtHuoHao);
    chkCnName = criterion(QStringLiteral("chkCnName"), QStringLiteral("名 称"), QStringLiteral("txtCnName"), txtCnName);
    chkGuiGe = criterion(QStringLiteral("chkGuiGe"), QStringLiteral("规 格"), QStringLiteral("txtGuiGe"), txtGuiGe);
    BitBtn1 = new QPushButton(QStringLiteral("查 找"), search);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // With auto-default off, focus on the button does not turn Return into a click; Return is left
    // to the ReturnChain set up below.
    BitBtn1->setAutoDefault(false);
    searchRow->addWidget(BitBtn1);
    col->addWidget(search);

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(DS_SearchGoods);
    // Each column entry is a field name, a caption and a width; the grid is read-only and selects
    // whole rows, so changes go only through the form bound to the same source.
    DBGrid1->setColumns({{QStringLiteral("ourserial"), QStringLiteral("货 号"), 90},
                         {QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 120},
                         {QStringLiteral("goodsspec"), QStringLiteral("规 格"), 100},
                         {QStringLiteral("unitcn"), QStringLiteral("单位"), 50},
                         {QStringLiteral("colorcn"), QStringLiteral("颜色"), 60},
                         {QStringLiteral("mnum"), QStringLiteral("模出数"), 60},
                         {QStringLiteral("bnum"), QStringLiteral("班出模"), 60},
                         {QStringLiteral("xnum"), QStringLiteral("小时产量"), 70},
                         {QStringLiteral("czhongliang"), QStringLiteral("产品重量"), 70},
                         {QStringLiteral("lzhongliang"), QStringLiteral("料重量"), 70},
                         {QStringLiteral("chexing"), QStringLiteral("车型"), 70},
                         {QStringLiteral("cgoodsprice"), QStringLiteral("成本单价"), 70},
                         {QStringLiteral("goodsprice"), QStringLiteral("销售单价"), 70},
                         {QStringLiteral("s_memo"), QStringLiteral("备 注"), 120}});
    col->addWidget(DBGrid1, 1);

    auto* editBox = new QGroupBox(QStringLiteral("编辑界面"), this);
    auto* form = new QGridLayout(editBox);
    int n = 0;
    // Edits are laid four per row: row n / 4, label column (n % 4) * 2, edit one column to its
    // right. For example, the sixth edit (n = 5) lands in row 1, with its label in column 2 and
    // the edit in column 3.
    auto add = [&](const QString& caption, const QString& name, const QString& field) {
        auto* e = new DbEdit(editBox);
        e->setObjectName(name);
        e->setDataSource(DS_SearchGoods, field);
        form->addWidget(new QLabel(caption, editBox), n / 4, (n % 4) * 2);
        form->addWidget(e, n / 4, (n % 4) * 2 + 1);
        ++n;
        return e;
    };
    DBEdit1 = add(QStringLiteral("一模出数"), QStringLiteral("DBEdit1"), QStringLiteral("mnum"));
    DBEdit2 = add(QStringLiteral("一班出模"), QStringLiteral("DBEdit2"), QStringLiteral("bnum"));
    DBEdit3 = add(QStringLiteral("一小时产量"), QStringLiteral("DBEdit3"), QStringLiteral("xnum"));
    DBEdit4 = add(QStringLiteral("产品重量"), QStringLiteral("DBEdit4"), QStringLiteral("czhongliang"));
    DBEdit5 = add(QStringLiteral("塑料重量"), QStringLiteral("DBEdit5"), QStringLiteral("lzhongliang"));
    DBEdit6 = add(QStringLiteral("塑料重量"), QStringLiteral("DBEdit6"), QStringLiteral("lzhongliang"));
    DBEdit7 = add(QStringLiteral("成本单价"), QStringLiteral("DBEdit7"), QStringLiteral("cgoodsprice"));
    DBEdit8 = add(QStringLiteral("销售单价"), QStringLiteral("DBEdit8"), QStringLiteral("goodsprice"));
    DBEdit9 = add(QStringLiteral("备  注"), QStringLiteral("DBEdit9"), QStringLiteral("s_memo"));
    Button1 = new QPushButton(QStringLiteral("保  存"), editBox);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    // After the nine edits, n is 9, so 保 存 goes to row 2, column 3, the edit slot of the second
    // cell in that row.
    form->addWidget(Button1, n / 4, (n % 4) * 2 + 1);
    col->addWidget(editBox);

    connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Two chains: the name and size fields lead to 查 找, and the nine edits lead to 保 存.
    new ReturnChain(this, {txtCnName, txtGuiGe, BitBtn1});
    new ReturnChain(this, {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, DBEdit9, Button1});
    resize(1000, 620);
    // Runs last, once the dataset and every bound widget exist, so the grid opens on the full
    // list.
    FormCreate();
}

TfrmShengchanJiegou::~TfrmShengchanJiegou() = default;

void TfrmShengchanJiegou::FormCreate()
{
    guard([&] {
        // Unlike the search, this first list does not filter on catavalue, so rows with catavalue
        // -1 are shown until the first 查 找.
        Q_SearchGoods->setSql(QStringLiteral("select * from goodsdetail order by ourserial, id"));
        Q_SearchGoods->open();
    });
}

void TfrmShengchanJiegou::done(int result)
{
    // The dataset is closed before the base class finishes the dialog, for every result code.
    Q_SearchGoods->close();
    QDialog::done(result);
}

void TfrmShengchanJiegou::BitBtn1Click()
{
    const Dialect& dialect = Q_SearchGoods->database().dialect();
    // The where clause starts with a fixed condition, so each ticked criterion can simply append "
    // and …". Example: if only 货 号 is ticked with "A1", the clause becomes that condition and one
    // case-insensitive LIKE on ourserial, with the single parameter "%A1%".
    QString where = QStringLiteral("catavalue <> -1");
    QVariantList params;
    auto like = [&](QCheckBox* box, const QString& column, QLineEdit* text) {
        if (!box->isChecked())
            return;
        where += QStringLiteral(" and ") + dialect.likeInsensitive(column, QStringLiteral("?"));
        params << wildcardPattern(text->text());
    };
    like(chkHuoHao, QStringLiteral("ourserial"), txtHuoHao);
    like(chkCnName, QStringLiteral("goodsnamecn"), txtCnName);
    like(chkGuiGe, QStringLiteral("goodsspec"), txtGuiGe);
    // The dataset is closed before its statement and parameters change, then reopened on the new
    // ones.
    Q_SearchGoods->close();
    Q_SearchGoods->setSql(QStringLiteral("select * from goodsdetail where ") + where + QStringLiteral(" order by ourserial, id"),
                          params);
    Q_SearchGoods->open();
}

void TfrmShengchanJiegou::Button1Click()
{
    // The edit is posted (only the changed columns are written); then on to
    // the next goods, which stays on the last one.
    Q_SearchGoods->checkBrowseMode();
    // After the store, the cursor moves on and focus returns to the first field, ready for the
    // next goods row.
    Q_SearchGoods->next();
    DBEdit1->setFocus();
}
