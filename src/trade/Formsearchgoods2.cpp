/*
 * Builds a modal picker over purchase-order lines in caigoudetail. The constructor creates the
 * criteria row, a multi-select read-only grid and the buttons, loads the supplier names into the
 * combo, and opens every line whose state is 未完成. Search builds its statement with the static
 * searchSql. The two sort buttons reload with fixed statements, so each of the three replaces
 * whatever the grid showed. The dialog ends with 1 on 确 定 and 2 on 取 消, and the caller reads the
 * picked rows through selectedRows.
 */
#include "trade/Formsearchgoods2.h"

#include "data/criteria.h"
#include "datamodule/Datamodal.h"
#include "datamodule/goods_display_fields.h"
#include "ui/db_grid.h"
#include "ui/exception_handler.h"
#include "ui/grid_wheel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// State value of an open line. The first load, the search and both sorts all filter on it.
const QString kOpen = QStringLiteral("未完成");
// Supplier name that the search and both sorts exclude. The first load does not exclude it.
const QString kInternal = QStringLiteral("内部");

} // namespace

TfrmSearchGoods2::TfrmSearchGoods2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearchGoods2"));
    setWindowTitle(QStringLiteral("采购订单选择"));
    resize(900, 520);

    Q_SearchGoods = new lc::QueryDataset(this);
    Q_SearchGoods->setObjectName(QStringLiteral("Q_SearchGoods"));
    Q_SearchGoods->setReadOnly(true);
    lc::addGoodsDisplayFields(*Q_SearchGoods, QStringLiteral("scod_ourserial"));
    DS_SearchGoods = new lc::DataSource(Q_SearchGoods, this);
    DS_SearchGoods->setObjectName(QStringLiteral("DS_SearchGoods"));

    // Each box starts ticked, so a search with nothing changed filters on goods, supplier and
    // order number together.
    auto check = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        c->setChecked(true);
        return c;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    // Auto-default is off, so pressing Enter in an edit does not click any of these buttons.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    chkHuoHao = check("chkHuoHao", QStringLiteral("货    号"));
    txtHuohao = edit("txtHuohao");
    chkkehu = check("chkkehu", QStringLiteral("供应商名称"));
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setEditable(true);
    chkDingdanhao = check("chkDingdanhao", QStringLiteral("订单号"));
    txtdingdanhao = edit("txtdingdanhao");
    BitBtn1 = button("BitBtn1", QStringLiteral("查 找"));
    BitBtn2 = button("BitBtn2", QStringLiteral("确 定"));
    BitBtn3 = button("BitBtn3", QStringLiteral("取 消"));
    Button1 = button("Button1", QStringLiteral("交货时间降序"));
    Button2 = button("Button2", QStringLiteral("交货时间升序"));

    DBGrid1 = new lc::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    // Multi-select is on so the caller can take several order lines in one pick.
    DBGrid1->setMultiSelect(true);
    DBGrid1->setDataSource(DS_SearchGoods);
    DBGrid1->setColumns({
        {QStringLiteral("scod_secono"), QStringLiteral("序号"), 64},
        {QStringLiteral("scod_kdanhao"), QStringLiteral("采购订单"), 90},
        {QStringLiteral("scod_kehuming"), QStringLiteral("供应商名称"), 120},
        {QStringLiteral("scod_ourserial"), QStringLiteral("货  号"), 100},
        {QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 120},
        {QStringLiteral("goodsspec"), QStringLiteral("规 格"), 90},
        {QStringLiteral("colorcn"), QStringLiteral("颜色"), 50},
        {QStringLiteral("unitcn"), QStringLiteral("单位"), 44},
        {QStringLiteral("scod_dingdannum"), QStringLiteral("订单量"), 64},
        {QStringLiteral("scod_goodsnum"), QStringLiteral("短缺量"), 64},
        {QStringLiteral("scod_kaidanriqi"), QStringLiteral("开单日期"), 96},
        {QStringLiteral("scod_deadline"), QStringLiteral("交货时间"), 96},
    });

    auto* criteria = new QGridLayout;
    criteria->addWidget(chkHuoHao, 0, 0);
    criteria->addWidget(txtHuohao, 0, 1);
    criteria->addWidget(chkkehu, 0, 2);
    criteria->addWidget(DBLookupComboBox1, 0, 3);
    criteria->addWidget(chkDingdanhao, 0, 4);
    criteria->addWidget(txtdingdanhao, 0, 5);
    criteria->addWidget(BitBtn1, 0, 6);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addStretch();
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn3);
    auto* main = new QVBoxLayout(this);
    main->addLayout(criteria);
    main->addWidget(DBGrid1, 1);
    main->addLayout(bottom);

    lc::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    lc::connectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    lc::connectGuarded(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    lc::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    lc::connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    lc::connectGuarded(DBGrid1, &lc::DbGrid::cellClicked, this, [this] { DBGrid1CellClick(); });
    lc::installGridWheel(this);

    lc::guard([this] {
        // The suppliers to choose from.
        Q_SearchGoods->database().eachRow(
            QStringLiteral("select supp_company from supplier where supp_company is not null order by supp_company"), {},
            [this](const QSqlQuery& q) { DBLookupComboBox1->addItem(q.value(0).toString()); });
        // Clears the combo's selection and text after filling it. A ticked supplier box then
        // searches on empty text.
        DBLookupComboBox1->setCurrentIndex(-1);
        DBLookupComboBox1->setEditText(QString());
        Q_SearchGoods->setSql(QStringLiteral("select * from caigoudetail where scod_state = ? order by scod_secono"),
                              {kOpen});
        Q_SearchGoods->open();
    });
}

TfrmSearchGoods2::~TfrmSearchGoods2() = default;

QList<lc::Bookmark> TfrmSearchGoods2::selectedRows() const
{
    return DBGrid1->selectedBookmarks();
}

// Each criterion that is present adds a contains test on its own column. The open-state and
// non-internal conditions are always added. params must point to a list, and it is overwritten
// with the criteria's parameters in order. Example: goods "A12" with the other two nullopt gives a
// WHERE with the scod_ourserial test plus the two fixed conditions.
QString TfrmSearchGoods2::searchSql(const lc::Dialect& dialect, const std::optional<QString>& goods,
                                    const std::optional<QString>& supplier, const std::optional<QString>& order,
                                    QVariantList* params)
{
    lc::Criteria c(dialect);
    if (goods)
        c.contains(QStringLiteral("scod_ourserial"), *goods);
    if (supplier)
        c.contains(QStringLiteral("scod_kehuming"), *supplier);
    if (order)
        c.contains(QStringLiteral("scod_kdanhao"), *order);
    c.condition(QStringLiteral("scod_state = ?"), {kOpen});
    c.condition(QStringLiteral("scod_kehuming <> ?"), {kInternal});
    *params = c.params();
    // Whatever the criteria, the result is ordered by scod_secono.
    return QStringLiteral("select * from caigoudetail") + c.where() + QStringLiteral(" order by scod_secono");
}

void TfrmSearchGoods2::BitBtn1Click()
{
    // A ticked box with nothing typed matches every line with a value there.
    auto typed = [](QCheckBox* on, const QString& text) {
        return on->isChecked() ? std::optional<QString>(text) : std::nullopt;
    };
    QVariantList params;
    const QString sql = searchSql(Q_SearchGoods->database().dialect(), typed(chkHuoHao, txtHuohao->text()),
                                  typed(chkkehu, DBLookupComboBox1->currentText()),
                                  typed(chkDingdanhao, txtdingdanhao->text()), &params);
    // The dataset is closed, given the new statement and reopened, so the grid shows only the new
    // result.
    Q_SearchGoods->close();
    Q_SearchGoods->setSql(sql, params);
    Q_SearchGoods->open();
}

// Uses the same fixed filter as a search with nothing ticked. Any typed criteria are ignored, and
// the lines are sorted by delivery date, newest first.
void TfrmSearchGoods2::Button1Click()
{
    Q_SearchGoods->close();
    Q_SearchGoods->setSql(QStringLiteral("select * from caigoudetail where scod_state = ? and scod_kehuming <> ? "
                                         "order by scod_deadline desc"),
                          {kOpen, kInternal});
    Q_SearchGoods->open();
}

// Same as Button1Click, but sorted by delivery date, oldest first.
void TfrmSearchGoods2::Button2Click()
{
    Q_SearchGoods->close();
    Q_SearchGoods->setSql(QStringLiteral("select * from caigoudetail where scod_state = ? and scod_kehuming <> ? "
                                         "order by scod_deadline"),
                          {kOpen, kInternal});
    Q_SearchGoods->open();
}

// After a row is clicked, focus moves to 确 定 so the pick can be confirmed from the keyboard.
void TfrmSearchGoods2::DBGrid1CellClick()
{
    BitBtn2->setFocus();
}

void TfrmSearchGoods2::BitBtn2Click()
{
    // Result 1 is the value the caller checks before reading selectedRows.
    done(1);
}

void TfrmSearchGoods2::BitBtn3Click()
{
    // Result 2 ends the dialog. A caller that tests for 1 treats it as cancel.
    done(2);
}
