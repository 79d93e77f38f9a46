/*
 * Builds the settlement dialog that the customer and supplier windows share: a criteria group, a
 * price row, a hidden party picker and a grid of lines, all configured from the SettlementKind.
 * Each action reads the ticked controls through filter() and turns them into Criteria with
 * Settlement::criteria. It then hands them to lc::Settlement to list, price, mark settled or
 * refill the work table, and after each write runList() re-queries so the grid shows the stored
 * state. 结帐上报 and 统一修改 start disabled and a query enables both; any criterion change disables 统一修改
 * again. Typing in the party edit filters the picker list, and clicking the edit toggles the
 * picker.
 */
#include "finance/settlement_window.h"

#include "data/data_source.h"
#include "data/dataset.h"
#include "data/field.h"
#include "datamodule/Datamodal.h"
#include "finance/Formqjiezhang.h"
#include "masterdata/Formsearchgoods.h"
#include "reports/report_window.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/grid_wheel.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace lc {

namespace {

// One message shared by Button4Click's early check and by priceFromEdit, so both report an empty
// price the same way.
const QString kEmptyPrice = QStringLiteral("价格为空不能保存");

// Creates a push button with the given object name and caption, owned by parent.
QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// Builds the widgets in layout order, wires the handlers, then opens the party list. The line
// query stays closed until the first 查询.
SettlementWindow::SettlementWindow(const SettlementKind& kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    setObjectName(kind.instanceName);
    setWindowTitle(kind.caption);
    resize(1000, 640);

    Q_KaidanGoodsdetail = new QueryDataset(this);
    Q_KaidanGoodsdetail->setObjectName(QStringLiteral("Q_KaidanGoodsdetail"));
    // Unit and colour texts are lookups into the data module's tables; without DM these grid
    // columns have no lookup source.
    if (DM) {
        Q_KaidanGoodsdetail->addLookupField(QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit,
                                            QStringLiteral("id"), QStringLiteral("unit_cn"));
        Q_KaidanGoodsdetail->addLookupField(QStringLiteral("colorcn"), QStringLiteral("goodscolor"), DM->T_Color,
                                            QStringLiteral("ID"), QStringLiteral("Color_Cn"));
    }
    DS_Kaidan = new DataSource(Q_KaidanGoodsdetail, this);
    DS_Kaidan->setObjectName(QStringLiteral("DS_Kaidan"));
    // Keeps the price edit showing the current line's kdgd_price as the cursor moves, and empty
    // when the list has no rows, so 保存 and 统一修改 start from the selected line's price.
    Q_KaidanGoodsdetail->afterScroll = [this](Dataset& d) {
        Edit1->setText(d.isEmpty() ? QString() : d.fieldByName(QStringLiteral("kdgd_price"))->asString());
    };
    Q_Customer = new QueryDataset(this);
    Q_Customer->setObjectName(QStringLiteral("Q_Customer"));
    // The party list starts unfiltered; ekehuChange narrows it to the typed text.
    Q_Customer->setSql(QStringLiteral("select * from ") + kind.partyTable);
    DS_Customer = new DataSource(Q_Customer, this);
    DS_Customer->setObjectName(QStringLiteral("DS_Customer"));

    auto* main = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("发货单查询及统计"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    main->addWidget(GroupBox1);
    auto* grid = new QGridLayout(GroupBox1);
    // pair puts a tick box at (row, column) and its input at (row, column + 1), so each criterion
    // takes two cells. For example, row 0 column 2 places 货 号 at (0,2) and its edit at (0,3).
    auto pair = [&](QCheckBox*& box, const QString& boxName, const QString& caption, QWidget* input, int row,
                    int column) {
        box = new QCheckBox(caption, GroupBox1);
        box->setObjectName(boxName);
        grid->addWidget(box, row, column);
        grid->addWidget(input, row, column + 1);
    };
    auto line = [&](const QString& name) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(name);
        return e;
    };
    ekehu = line(QStringLiteral("ekehu"));
    pair(ckehu, QStringLiteral("ckehu"), QStringLiteral("客 户"), ekehu, 0, 0);
    ehuohao = line(QStringLiteral("ehuohao"));
    pair(chuohao, QStringLiteral("chuohao"), QStringLiteral("货 号"), ehuohao, 0, 2);
    // The goods search button sits after the goods-number edit, in column 4 of row 0.
    SpeedButton3 = button(QStringLiteral("SpeedButton3"), QStringLiteral("..."), GroupBox1);
    grid->addWidget(SpeedButton3, 0, 4);
    emingcheng = line(QStringLiteral("emingcheng"));
    pair(cmingcheng, QStringLiteral("cmingcheng"), QStringLiteral("名 称"), emingcheng, 1, 0);
    eguige = line(QStringLiteral("eguige"));
    pair(cguige, QStringLiteral("cguige"), QStringLiteral("规 格"), eguige, 1, 2);
    // The 类 别 criterion is a lookup combo over goods types, and filter() passes its keyValue(),
    // not the shown name.
    eyanse = new DbLookupComboBox(GroupBox1);
    eyanse->setObjectName(QStringLiteral("eyanse"));
    if (DM)
        eyanse->setListSource(DM->DS_GoodsType, QStringLiteral("id"), QStringLiteral("cata_name"));
    pair(cyanse, QStringLiteral("cyanse"), QStringLiteral("类 别"), eyanse, 2, 0);
    ComboBox2 = new QComboBox(GroupBox1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // filter() passes the status combo's current text as the state, either 未结 or kSettled.
    ComboBox2->addItems({QStringLiteral("未结"), kSettled});
    pair(czhuangtai, QStringLiteral("czhuangtai"), QStringLiteral("状 态"), ComboBox2, 2, 2);
    // The status criterion starts ticked with 未结 current, so a first query lists only unsettled
    // lines unless the user changes it.
    czhuangtai->setChecked(true);
    auto* dates = new QWidget(GroupBox1);
    auto* dl = new QHBoxLayout(dates);
    dl->setContentsMargins(0, 0, 0, 0);
    // The date range defaults to the 30 days ending today, and applies only when 起止日期 is ticked.
    qi = new QDateEdit(QDate::currentDate().addDays(-30), dates);
    qi->setObjectName(QStringLiteral("qi"));
    zhi = new QDateEdit(QDate::currentDate(), dates);
    zhi->setObjectName(QStringLiteral("zhi"));
    for (QDateEdit* d : {qi, zhi}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    dl->addWidget(qi);
    dl->addWidget(new QLabel(QStringLiteral("止"), dates));
    dl->addWidget(zhi);
    pair(criqi, QStringLiteral("criqi"), QStringLiteral("起止日期"), dates, 3, 0);
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("查  询"), GroupBox1);
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("预 览"), GroupBox1);
    Button6 = button(QStringLiteral("Button6"), QStringLiteral("结帐上报"), GroupBox1);
    grid->addWidget(Button1, 3, 2);
    grid->addWidget(Button2, 3, 3);
    grid->addWidget(Button6, 3, 4);
    // 结帐上报 stays disabled until a query has run, so it only ever marks the rows of a listed query.
    Button6->setEnabled(false);

    auto* priceRow = new QHBoxLayout;
    main->addLayout(priceRow);
    auto* label4 = new QLabel(QStringLiteral("修改价格"), this);
    label4->setObjectName(QStringLiteral("Label4"));
    priceRow->addWidget(label4);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    priceRow->addWidget(Edit1);
    Button4 = button(QStringLiteral("Button4"), QStringLiteral("保   存"), this);
    Button5 = button(QStringLiteral("Button5"), QStringLiteral("统一修改"), this);
    Button3 = button(QStringLiteral("Button3"), QStringLiteral("统  计"), this);
    // 统一修改 is disabled until a query as well; the criterionChanged connections below disable it
    // again.
    Button5->setEnabled(false);
    priceRow->addWidget(Button4);
    priceRow->addWidget(Button5);
    priceRow->addStretch();
    priceRow->addWidget(Button3);

    // Panel1 holds the party picker grid, capped at 160 pixels high and hidden until the party
    // edit is clicked.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QVBoxLayout(Panel1);
    pl->setContentsMargins(0, 0, 0, 0);
    DBGrid3 = new DbGrid(Panel1);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setDataSource(DS_Customer);
    DBGrid3->setColumns({DbGridColumn(kind.partyColumn, kind.partyTitle, 220)});
    DBGrid3->setReadOnly(true);
    DBGrid3->setRowSelect(true);
    pl->addWidget(DBGrid3);
    Panel1->setMaximumHeight(160);
    Panel1->setVisible(false);
    main->addWidget(Panel1);

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_Kaidan);
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    // The columns depend on the kind. Customer settlements add 单号 after 序 号, and 折扣 and 金 额 after
    // 总 额; the title of the party column comes from the kind.
    QList<DbGridColumn> columns{{QStringLiteral("kdgd_riqi"), QStringLiteral("发货日期")},
                                {QStringLiteral("kdgd_kdinno"), QStringLiteral("序 号")}};
    if (kind.customerColumns)
        columns << DbGridColumn(QStringLiteral("kdgd_danshu"), QStringLiteral("单号"));
    columns << DbGridColumn(QStringLiteral("scod_kdanhao"), QStringLiteral("客户订单"))
            << DbGridColumn(QStringLiteral("scod_kehuming"), kind.partyColumnTitle)
            << DbGridColumn(QStringLiteral("scod_ourserial"), QStringLiteral("货号"))
            << DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名 称"))
            << DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"))
            << DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"))
            << DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单位"))
            << DbGridColumn(QStringLiteral("kdgd_ssgoodsnum"), QStringLiteral("实收量"))
            << DbGridColumn(QStringLiteral("kdgd_price"), QStringLiteral("单价"))
            << DbGridColumn(QStringLiteral("kdgd_total"), QStringLiteral("总 额"));
    if (kind.customerColumns)
        columns << DbGridColumn(QStringLiteral("kdgd_abate"), QStringLiteral("折扣"))
                << DbGridColumn(QStringLiteral("kdgd_zhtotal"), QStringLiteral("金 额"));
    columns << DbGridColumn(QStringLiteral("kdgd_state"), QStringLiteral("状 态"));
    DBGrid1->setColumns(columns);
    main->addWidget(DBGrid1, 1);
    installGridWheel(this);

    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connectGuarded(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connectGuarded(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connectGuarded(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connectGuarded(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connectGuarded(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    // Every keystroke in the party edit rebuilds the picker list through ekehuChange.
    connectGuarded(ekehu, &QLineEdit::textChanged, this, [this] { ekehuChange(); });
    connectGuarded(DBGrid3, &DbGrid::cellClicked, this, [this] { DBGrid3CellClick(); });
    // The event filter turns mouse presses on the party edit into ekehuClick.
    ekehu->installEventFilter(this);

    // "统一修改" works on the lines of the last query: any change of a
    // criterion makes it unusable until the next query.
    auto criterionChanged = [this] { Button5->setEnabled(false); };
    for (QCheckBox* b : {ckehu, chuohao, cmingcheng, cguige, cyanse, criqi, czhuangtai})
        connect(b, &QCheckBox::toggled, this, criterionChanged);
    for (QLineEdit* e : {ekehu, ehuohao, emingcheng, eguige})
        connect(e, &QLineEdit::textChanged, this, criterionChanged);
    // The category and status combos count as criteria too, so changing either disables 统一修改.
    connect(eyanse, &QComboBox::currentIndexChanged, this, criterionChanged);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, criterionChanged);
    connect(qi, &QDateEdit::dateChanged, this, criterionChanged);
    connect(zhi, &QDateEdit::dateChanged, this, criterionChanged);

    // The party list opens at construction so the picker has rows on the first click.
    guard([this] { Q_Customer->open(); });
}

SettlementWindow::~SettlementWindow() = default;

// Closes both queries before the dialog finishes, on accept and on reject alike.
void SettlementWindow::done(int result)
{
    Q_KaidanGoodsdetail->close();
    Q_Customer->close();
    QDialog::done(result);
}

// Only ticked criteria are copied; an unticked one keeps SettlementFilter's default. A ticked but
// empty edit still passes its empty text, and the date range always takes both ends together.
SettlementFilter SettlementWindow::filter() const
{
    SettlementFilter f;
    if (ckehu->isChecked())
        f.party = ekehu->text();
    if (chuohao->isChecked())
        f.goods = ehuohao->text();
    if (cmingcheng->isChecked())
        f.name = emingcheng->text();
    if (cguige->isChecked())
        f.spec = eguige->text();
    if (cyanse->isChecked())
        f.category = eyanse->keyValue();
    if (criqi->isChecked()) {
        f.from = qi->date();
        f.to = zhi->date();
    }
    if (czhuangtai->isChecked())
        f.state = ComboBox2->currentText();
    return f;
}

// Rebuilds the list from the controls as they stand. Settlement::criteria turns the filter into a
// where clause with parameters for this database, and listSql builds the select for the side.
// After opening, it moves to the first row and sets the price edit the same way afterScroll does:
// the first line's price, or empty when nothing matched.
void SettlementWindow::runList()
{
    Database& db = Q_KaidanGoodsdetail->database();
    const Criteria c = Settlement::criteria(db, m_kind.side, filter());
    Q_KaidanGoodsdetail->close();
    Q_KaidanGoodsdetail->setSql(Settlement::listSql(m_kind.side, c), c.params());
    Q_KaidanGoodsdetail->open();
    Q_KaidanGoodsdetail->first();
    Edit1->setText(Q_KaidanGoodsdetail->isEmpty()
                       ? QString()
                       : Q_KaidanGoodsdetail->fieldByName(QStringLiteral("kdgd_price"))->asString());
}

// A query enables both 结帐上报 and 统一修改. 统一修改 then stays enabled only until a criterion changes.
void SettlementWindow::Button1Click()
{
    runList();
    Button6->setEnabled(true);
    Button5->setEnabled(true);
}

// Returns the trimmed edit text as a number, or nullopt after telling the user why: either the
// text is empty or parseNumber rejects it. The rejection message quotes the untrimmed text.
std::optional<double> SettlementWindow::priceFromEdit()
{
    if (Edit1->text().trimmed().isEmpty()) {
        Dialogs::instance().message(kEmptyPrice);
        return std::nullopt;
    }
    const std::optional<double> price = parseNumber(Edit1->text().trimmed());
    if (!price)
        Dialogs::instance().message(QStringLiteral("价格“%1”不是有效的数字，不能保存").arg(Edit1->text()));
    return price;
}

// The checks run in order: empty price, then an open non-empty list, then a parseable number. An
// empty edit therefore reports the empty-price message even when nothing has been queried. When
// priceLine returns false, which the message reports as an empty 实收量, the list is not re-queried.
void SettlementWindow::Button4Click()
{
    if (Edit1->text().trimmed().isEmpty()) {
        Dialogs::instance().message(kEmptyPrice);
        return;
    }
    if (!Q_KaidanGoodsdetail->isActive() || Q_KaidanGoodsdetail->isEmpty()) {
        Dialogs::instance().message(QStringLiteral("没有选中要修改价格的记录，请先查询"));
        return;
    }
    const std::optional<double> price = priceFromEdit();
    if (!price)
        return;
    // The current list row is the one priced, and its id is the line key passed to priceLine.
    const qint64 id = Q_KaidanGoodsdetail->fieldByName(QStringLiteral("id"))->value().toLongLong();
    if (!Settlement::priceLine(Q_KaidanGoodsdetail->database(), m_kind.side, id, *price)) {
        Dialogs::instance().message(QStringLiteral("该记录的实收量为空，不能计算金额，价格未保存"));
        return;
    }
    runList();
}

// Prices every line matching the criteria as they stand now, not the rows held in the grid.
// Disabling the button on any criterion change keeps the two the same. A negative count is
// reported as a line without 实收量, with no price changed.
void SettlementWindow::Button5Click()
{
    const std::optional<double> price = priceFromEdit();
    if (!price)
        return;
    Database& db = Q_KaidanGoodsdetail->database();
    const int n = Settlement::priceAll(db, m_kind.side, Settlement::criteria(db, m_kind.side, filter()), *price);
    if (n < 0) {
        Dialogs::instance().message(QStringLiteral("有记录的实收量为空，不能计算金额，所有价格均未修改"));
        return;
    }
    runList();
}

// Marks as settled exactly the ids of the listed rows. fetchAll runs first so rows not yet fetched
// are included. If the list was never opened, markSettled receives an empty id list.
void SettlementWindow::Button6Click()
{
    QList<qint64> ids;
    if (Q_KaidanGoodsdetail->isActive()) {
        Q_KaidanGoodsdetail->fetchAll();
        // The id column's index is looked up once, then read for each row with valueAt.
        const int idField = Q_KaidanGoodsdetail->fieldByName(QStringLiteral("id"))->index();
        for (int row = 0; row < Q_KaidanGoodsdetail->rowCount(); ++row)
            ids << Q_KaidanGoodsdetail->valueAt(row, idField).toLongLong();
    }
    Settlement::markSettled(Q_KaidanGoodsdetail->database(), m_kind.side, ids);
    runList();
}

// The statistics window is created before the run so refillWorkTable can call its readRows inside
// the transaction. The period dates are copied over afterwards for the report labels. The
// unique_ptr deletes the window once the modal dialog returns.
void SettlementWindow::Button3Click()
{
    Database& db = Q_KaidanGoodsdetail->database();
    auto w = std::make_unique<TfrmQJiezhang>(this);
    // The run and the reading of its rows are one transaction: another
    // desk's run cannot empty the work table in between.
    Settlement::refillWorkTable(db, m_kind.side, Settlement::criteria(db, m_kind.side, filter()),
                                [&] { w->readRows(); });
    w->qi->setDate(qi->date());
    w->zhi->setDate(zhi->date());
    Dialogs::instance().execModal(w.get());
}

// Previews the kind's report, TfrmRQKaidan for customers and TfrmRQCaigouruku for suppliers; no
// criteria are passed to it here.
void SettlementWindow::Button2Click()
{
    ReportWindow report(m_kind.reportName, this);
    report.preview();
}

// Opens the goods search over all goods ordered by category, then goods number. Only result 1 with
// a current row fills number, name and spec. Those criteria are not ticked by this, and the text
// changes disable 统一修改.
void SettlementWindow::SpeedButton3Click()
{
    auto f = std::make_unique<TfrmSearchGoods>(this);
    f->Q_SearchGoods->close();
    f->Q_SearchGoods->setSql(QStringLiteral("select * from goodsdetail order by catavalue, ourserial"));
    f->Q_SearchGoods->open();
    if (Dialogs::instance().execModal(f.get()) != 1 || f->Q_SearchGoods->isEmpty())
        return;
    emingcheng->setText(f->Q_SearchGoods->fieldByName(QStringLiteral("goodsnamecn"))->asString());
    ehuohao->setText(f->Q_SearchGoods->fieldByName(QStringLiteral("ourserial"))->asString());
    eguige->setText(f->Q_SearchGoods->fieldByName(QStringLiteral("goodsspec"))->asString());
}

// Rebuilds the party list so it holds only rows whose party column contains the typed text, built
// with this database's dialect and bound as parameters.
void SettlementWindow::ekehuChange()
{
    Criteria c(Q_Customer->database().dialect());
    c.contains(m_kind.partyColumn, ekehu->text());
    Q_Customer->close();
    Q_Customer->setSql(QStringLiteral("select * from ") + m_kind.partyTable + c.where(), c.params());
    Q_Customer->open();
}

// Each press on the party edit shows the picker if it is hidden and hides it if it is shown.
void SettlementWindow::ekehuClick()
{
    Panel1->setVisible(!Panel1->isVisible());
}

// Copies the clicked party into the edit and hides the picker; an empty list does nothing. Setting
// the text also re-filters the list through ekehuChange and disables 统一修改.
void SettlementWindow::DBGrid3CellClick()
{
    if (Q_Customer->isEmpty())
        return;
    ekehu->setText(Q_Customer->fieldByName(m_kind.partyColumn)->asString());
    Panel1->setVisible(false);
}

// Only presses on the party edit are handled, and the event still goes on to the base filter
// rather than being consumed here.
bool SettlementWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ekehu && event->type() == QEvent::MouseButtonPress)
        guard([this] { ekehuClick(); });
    return QDialog::eventFilter(watched, event);
}

} // namespace lc
