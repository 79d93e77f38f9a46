/*
 * Defines a query window over production plan lines and a statistics dialog that it opens.
 * TfrmQShenchan builds its criteria, columns and lookups in plansQueryDescriptor and hands them to
 * the QueryWindow base. It then adds a delivery-date range, five sort choices and four buttons,
 * and supplies a date condition, a sort order and a keyed first page through addCriteria, orderBy
 * and firstPage. The statistics button runs ProductionStatistics and lets TfrmQShengchanTongji
 * read the result inside that run; that dialog posts a grade per row and closes its dataset once
 * when it finishes. The modify button puts the current plan number into the hidden Edit1 and ends
 * the window with ModalOk.
 */
#include "production/FormQShenchan.h"

#include "datamodule/Datamodal.h"
#include "datamodule/goods_display_fields.h"
#include "masterdata/Formsearchgoods.h"
#include "reports/report_window.h"
#include "services/production_plans.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

using namespace lc;

namespace {

// The state text of an open order line. It is one choice of the state criterion and is also used
// to pick the lines coloured red.
const QString kUnfinished = QStringLiteral("未完成");

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With autoDefault off, none of these buttons becomes the default button of a dialog when it
    // gets focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QueryWindowDescriptor TfrmQShenchan::plansQueryDescriptor()
{
    // Without a data module DM, no lookups are set and the customer and colour criteria get a null
    // list source.
    QueryWindowDescriptor d;
    d.instanceName = QStringLiteral("frmQShenchan");
    d.caption = QStringLiteral("生产计划单查询");
    d.resultName = QStringLiteral("Q_Shengchan");
    d.sourceName = QStringLiteral("DS_Shengchan");
    // Plan line, order line (its id as id_1) and goods (id_2); plan lines
    // without an order line are not listed.
    d.select = QStringLiteral("select * from ") + ProductionStatistics::planJoin();
    // Lines whose goods number equals the fixed parameter are left out of every query, on top of
    // whatever the user ticks.
    d.fixedCondition = QStringLiteral("scgi_ourserial <> ?");
    d.fixedParams = {QStringLiteral("yztj")};
    if (DM) {
        d.lookups = {{QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit, QStringLiteral("id"),
                      QStringLiteral("unit_cn"), QStringLiteral("单位")},
                     {QStringLiteral("colorcn"), QStringLiteral("goodscolor"), DM->T_Color, QStringLiteral("ID"),
                      QStringLiteral("Color_Cn"), QStringLiteral("颜色")}};
    }
    d.columns = {{QStringLiteral("scgi_riqi"), QStringLiteral("开单日期"), 96},
                 {QStringLiteral("scgi_no"), QStringLiteral("序 号"), 70},
                 {QStringLiteral("scod_kdanhao"), QStringLiteral("客订单号"), 90},
                 {QStringLiteral("scgi_ourserial"), QStringLiteral("货 号"), 100},
                 {QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 130},
                 {QStringLiteral("goodsspec"), QStringLiteral("规 格"), 100},
                 {QStringLiteral("colorcn"), QStringLiteral("颜色"), 50},
                 {QStringLiteral("unitcn"), QStringLiteral("单位"), 44},
                 {QStringLiteral("scgi_goodsnum"), QStringLiteral("计划量"), 64},
                 {QStringLiteral("scgi_ygoodsnum"), QStringLiteral("入库量"), 64},
                 {QStringLiteral("scod_dingdannum"), QStringLiteral("订单量"), 64},
                 {QStringLiteral("scod_goodsnum"), QStringLiteral("短缺量"), 64},
                 {QStringLiteral("scgi_deadline"), QStringLiteral("交货日期"), 96},
                 {QStringLiteral("scod_state"), QStringLiteral("状态"), 56},
                 {QStringLiteral("scgi_memo"), QStringLiteral("备 注"), 140}};
    QueryCriterion state = QueryCriterion::fixedChoice(QStringLiteral("czhuangtai"), QStringLiteral("状 态"),
                                                       QStringLiteral("ezhuangtai"), QStringLiteral("scod_state"),
                                                       {kUnfinished, QStringLiteral("完成")});
    // Ticked from the start, so the state condition applies without the user ticking it.
    state.checked = true;
    QueryCriterion customer = QueryCriterion::choice(QStringLiteral("ckehu"), QStringLiteral("客 户"),
                                                     QStringLiteral("ekehu"), QStringLiteral("scod_kehuming"),
                                                     DM ? DM->DS_Customer : nullptr, QStringLiteral("cust_company"));
    // Names sellcontractdetail as the table that holds scod_kehuming, the column this criterion
    // filters.
    customer.storedIn = QStringLiteral("sellcontractdetail");
    d.criteria = {QueryCriterion::text(QStringLiteral("chuohao"), QStringLiteral("货 号"), QStringLiteral("ehuohao"),
                                       QStringLiteral("scgi_ourserial")),
                  QueryCriterion::text(QStringLiteral("cmingcheng"), QStringLiteral("名 称"),
                                       QStringLiteral("emingcheng"), QStringLiteral("goodsnamecn")),
                  QueryCriterion::text(QStringLiteral("cguige"), QStringLiteral("规 格"), QStringLiteral("eguige"),
                                       QStringLiteral("goodsspec")),
                  QueryCriterion::key(QStringLiteral("cyanse"), QStringLiteral("颜 色"), QStringLiteral("eyanse"),
                                      QStringLiteral("goodscolor"), DM ? DM->DS_Color : nullptr, QStringLiteral("ID"),
                                      QStringLiteral("Color_Cn")),
                  state,
                  customer,
                  QueryCriterion::text(QStringLiteral("cdingdan"), QStringLiteral("订单号"), QStringLiteral("edingdan"),
                                       QStringLiteral("scod_kdanhao"))};
    d.size = QSize(1100, 680);
    return d;
}

TfrmQShenchan::TfrmQShenchan(QWidget* parent) : QueryWindow(plansQueryDescriptor(), parent)
{
    // Q_Shengchan is another name for the base's result query, not a second dataset.
    Q_Shengchan = resultQuery();

    // The delivery date range: applied only when both boxes are ticked.
    QGridLayout* grid = criteriaLayout();
    // The date row, sort row and button row take the rows after the descriptor's criteria: row,
    // row + 1 and row + 2.
    const int row = nextCriteriaRow();
    auto picker = [this](const QString& name) {
        // Both pickers start at today's date, so ticking both boxes without changing them limits
        // the query to lines due today.
        auto* d = new QDateEdit(QDate::currentDate(), GroupBox1);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    criqi = new QCheckBox(QStringLiteral("起止交货日期"), GroupBox1);
    criqi->setObjectName(QStringLiteral("criqi"));
    qi = picker(QStringLiteral("qi"));
    criqi1 = new QCheckBox(QStringLiteral("截至交货日期"), GroupBox1);
    criqi1->setObjectName(QStringLiteral("criqi1"));
    zhi = picker(QStringLiteral("zhi"));
    grid->addWidget(criqi, row, 0);
    grid->addWidget(qi, row, 1);
    grid->addWidget(criqi1, row, 2);
    grid->addWidget(zhi, row, 3);

    auto* sort = new QHBoxLayout;
    auto radio = [&](const QString& name, const QString& caption) {
        auto* r = new QRadioButton(caption, GroupBox1);
        r->setObjectName(name);
        sort->addWidget(r);
        return r;
    };
    riqi1 = radio(QStringLiteral("riqi1"), QStringLiteral("交货日期升序"));
    riqi = radio(QStringLiteral("riqi"), QStringLiteral("交货日期降序"));
    xuhao1 = radio(QStringLiteral("xuhao1"), QStringLiteral("序号升序"));
    xuhao = radio(QStringLiteral("xuhao"), QStringLiteral("序号降序"));
    xuhao2 = radio(QStringLiteral("xuhao2"), QStringLiteral("名称及规格"));
    // riqi1 has no branch in orderBy, so it falls through to kByDeliveryDate; that exact text is
    // what enables the keyed first page.
    riqi1->setChecked(true);
    sort->addStretch(1);
    grid->addLayout(sort, row + 1, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    SpeedButton5 = button(GroupBox1, QStringLiteral("SpeedButton5"), QStringLiteral("查 询"));
    SpeedButton3 = button(GroupBox1, QStringLiteral("SpeedButton3"), QStringLiteral("选择产品"));
    SpeedButton4 = button(GroupBox1, QStringLiteral("SpeedButton4"), QStringLiteral("统 计"));
    SpeedButton6 = button(GroupBox1, QStringLiteral("SpeedButton6"), QStringLiteral("修 改"));
    for (QPushButton* b : {SpeedButton5, SpeedButton3, SpeedButton4, SpeedButton6})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, row + 2, 0, 1, 4);

    // A hidden holder for the plan number that SpeedButton6Click hands back to the caller.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();

    // The button named SpeedButton5 runs SpeedButton1Click; the names differ on purpose.
    connectGuarded(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connectGuarded(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connectGuarded(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connectGuarded(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });

    // The result grid of this window is DBGrid2.
    DBGrid2 = DBGrid1;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setCellBackgroundHook(&TfrmQShenchan::DBGrid2DrawColumnCell);
}

// Open lines due within three days are red.
QColor TfrmQShenchan::DBGrid2DrawColumnCell(const DbGridRow& r, const DbGridColumn&)
{
    const QVariant due = r.value(QStringLiteral("scod_deadline"));
    // Lines without a delivery date, or whose state is anything but 未完成, get an empty colour.
    if (!due.isValid() || due.isNull() || r.text(QStringLiteral("scod_state")) != kUnfinished)
        return QColor();
    // A date-time value is cut down to its date; any other value is read as a date.
    const QDate day = due.metaType().id() == QMetaType::QDateTime ? due.toDateTime().date() : due.toDate();
    // Overdue lines count too. For example, with today 10 March, a line due 13 March is red and
    // one due 14 March is not.
    return day.isValid() && day <= QDate::currentDate().addDays(3) ? QColor(Qt::red) : QColor();
}

TfrmQShenchan::~TfrmQShenchan() = default;

void TfrmQShenchan::addCriteria(Criteria& criteria) const
{
    // Both boxes must be ticked; with only one ticked, no date condition is added. qi is the start
    // and zhi the end of the range.
    if (criqi->isChecked() && criqi1->isChecked())
        criteria.dateRange(QStringLiteral("scod_deadline"), qi->date(), zhi->date());
}

namespace {

// The default order: by delivery date (lines without one last), plan number
// and, among equal ones, the plan line.
const QString kByDeliveryDate = QStringLiteral("case when scod_deadline is null then 1 else 0 end, scod_deadline, "
                                               "scgi_no, shengchangoodsinfo.id");

} // namespace

// Lines without a delivery date come last either way, on every database.
QString TfrmQShenchan::orderBy() const
{
    // The null flag is always sorted ascending, so undated lines (flag 1) come after dated ones in
    // both the ascending and the descending date order.
    const QString undated = QStringLiteral("case when scod_deadline is null then 1 else 0 end, ");
    if (riqi->isChecked())
        return undated + QStringLiteral("scod_deadline desc, scgi_no");
    // Lines with an equal plan number fall back to the line id, ascending.
    if (xuhao->isChecked())
        return QStringLiteral("scgi_no desc, shengchangoodsinfo.id");
    if (xuhao1->isChecked())
        return QStringLiteral("scgi_no, shengchangoodsinfo.id");
    // The name-and-spec choice sorts by goods number, then by plan number.
    if (xuhao2->isChecked())
        return QStringLiteral("scgi_ourserial, scgi_no");
    // This default is returned when riqi1 is checked or when no sort button is checked.
    return kByDeliveryDate;
}

// In the default order the first page is read by keys: the plan lines' ids
// of the page come from the order lines walked in delivery-date order through
// their index (a narrow read that stops after the first dates), then their
// rows. Without it both databases join and sort every listed line first.
QueryDataset::FirstPage TfrmQShenchan::firstPage(const Criteria& criteria, const QString& order) const
{
    // Only the default order, compared as exact text, gets a keyed first page; any other order
    // returns an empty FirstPage.
    if (order != kByDeliveryDate)
        return {};
    // Conditions and parameters are copied into the returned function now, so later changes to the
    // criteria do not reach it.
    const QString conditions = criteria.conditions();
    const QVariantList params = criteria.params();
    // The function takes the page size and returns the SQL with its parameters. The parameters
    // bind only to placeholders inside the key subquery, because the outer select adds none of its
    // own. For rows = 100, at most 100 ids are picked in delivery order, and the outer query reads
    // those lines and sorts them again by the same order, since IN keeps no order.
    return [conditions, params](int rows) {
        // Order lines first: SQLite keeps the tables in the order written
        // after a cross join, so that it walks the delivery-date index.
        const QString keys =
            QStringLiteral("select shengchangoodsinfo.id from sellcontractdetail cross join shengchangoodsinfo "
                           "join goodsdetail on sellcontractdetail.scod_ourserial = goodsdetail.ourserial "
                           "where shengchangoodsinfo.scgi_dingdanid = sellcontractdetail.id")
            + (conditions.isEmpty() ? QString() : QStringLiteral(" and (%1)").arg(conditions))
            + QStringLiteral(" order by %1 limit %2").arg(kByDeliveryDate).arg(rows);
        return std::make_pair(QStringLiteral("select * from ") + ProductionStatistics::planJoin()
                                  + QStringLiteral(" where shengchangoodsinfo.id in (%1) order by %2").arg(keys, kByDeliveryDate),
                              params);
    };
}

void TfrmQShenchan::preview()
{
    ReportWindow report(QStringLiteral("TfrmRShenchanChaxun"), this);
    report.preview();
}

void TfrmQShenchan::SpeedButton3Click()
{
    std::unique_ptr<TfrmSearchGoods> f(new TfrmSearchGoods(this));
    f->Q_SearchGoods->close();
    // Only goods with catavalue 1 are offered.
    f->Q_SearchGoods->setSql(QStringLiteral("select * from goodsdetail where catavalue = ? order by ourserial"), {1});
    f->Q_SearchGoods->open();
    // Nothing is filled in when the dialog is cancelled or the goods list is empty.
    if (Dialogs::instance().execModal(f.get()) != ModalOk || f->Q_SearchGoods->isEmpty())
        return;
    // Fills the name and goods-number text boxes from the chosen row; their tick boxes are left as
    // they are.
    lineEdit(QStringLiteral("emingcheng"))->setText(f->Q_SearchGoods->fieldByName(QStringLiteral("goodsnamecn"))->asString());
    lineEdit(QStringLiteral("ehuohao"))->setText(f->Q_SearchGoods->fieldByName(QStringLiteral("ourserial"))->asString());
}

void TfrmQShenchan::SpeedButton4Click()
{
    // The criteria are taken before the dialog is built, so the statistics use the same filters
    // the query boxes hold now.
    const Criteria c = criteria();
    std::unique_ptr<TfrmQShengchanTongji> f(new TfrmQShengchanTongji(this));
    // The run and the window's reading of it are one transaction.
    ProductionStatistics::run(Q_Shengchan->database(), c, [&] { f->FormCreate(); });
    Dialogs::instance().execModal(f.get());
}

void TfrmQShenchan::SpeedButton6Click()
{
    // Gives an empty text when there is no active result or no rows, so the caller finds "" in
    // Edit1.
    Edit1->setText(Q_Shengchan->isActive() && !Q_Shengchan->isEmpty()
                       ? Q_Shengchan->fieldByName(QStringLiteral("scgi_no"))->asString()
                       : QString());
    // Ends with ModalOk whether or not a number was found.
    done(ModalOk);
}

// ---------------------------------------------------------------- statistics window

QString TfrmQShengchanTongji::statisticsSql()
{
    // Sorted by goods number, then by id within each goods number.
    return QStringLiteral("select * from temp_shenchan order by t_ourserial, id");
}

TfrmQShengchanTongji::TfrmQShengchanTongji(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQShengchanTongji"));
    setWindowTitle(QStringLiteral("生产统计"));
    resize(900, 560);

    Q_tempshenchan = new QueryDataset(this);
    Q_tempshenchan->setObjectName(QStringLiteral("Q_tempshenchan"));
    Q_tempshenchan->setSql(statisticsSql());
    // Adds the goods display fields, looked up by t_ourserial, so the grid can show the name,
    // spec, colour and unit columns.
    addGoodsDisplayFields(*Q_tempshenchan, QStringLiteral("t_ourserial"));
    DS_shenchan = new DataSource(Q_tempshenchan, this);
    DS_shenchan->setObjectName(QStringLiteral("DS_shenchan"));

    auto* main = new QVBoxLayout(this);
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(DS_shenchan);
    DBGrid1->setColumns({{QStringLiteral("t_ourserial"), QStringLiteral("货  号"), 100},
                         {QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 140},
                         {QStringLiteral("goodsspec"), QStringLiteral("规 格"), 100},
                         {QStringLiteral("colorcn"), QStringLiteral("颜色"), 50},
                         {QStringLiteral("unitcn"), QStringLiteral("单位"), 44},
                         {QStringLiteral("t_goodsnum"), QStringLiteral("计划量"), 70},
                         {QStringLiteral("t_ygoodsnum"), QStringLiteral("入库量"), 70},
                         {QStringLiteral("t_dingdan"), QStringLiteral("订单量"), 70},
                         {QStringLiteral("t_duanque"), QStringLiteral("短缺量"), 70},
                         {QStringLiteral("t_memo"), QStringLiteral("等级"), 60}});
    main->addWidget(DBGrid1, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("备  注"), this));
    DBComboBox1 = new DbComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    // The three grade texts are the choices written to t_memo of the current row.
    DBComboBox1->addItems({QStringLiteral("普通"), QStringLiteral("急"), QStringLiteral("加急")});
    DBComboBox1->setDataSource(DS_shenchan, QStringLiteral("t_memo"));
    row->addWidget(DBComboBox1);
    SpeedButton1 = button(this, QStringLiteral("SpeedButton1"), QStringLiteral("保  存"));
    SpeedButton2 = button(this, QStringLiteral("SpeedButton2"), QStringLiteral("预 览"));
    row->addWidget(SpeedButton1);
    row->addWidget(SpeedButton2);
    row->addStretch(1);
    main->addLayout(row);

    connectGuarded(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connectGuarded(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
}

TfrmQShengchanTongji::~TfrmQShengchanTongji() = default;

void TfrmQShengchanTongji::FormCreate()
{
    // Closing first makes a second call read the table again rather than keep the old result;
    // fetchAll loads every row at once.
    Q_tempshenchan->close();
    Q_tempshenchan->open();
    Q_tempshenchan->fetchAll();
}

void TfrmQShengchanTongji::FormClose()
{
    // m_closed makes sure the dataset is closed only once, however often done() is called.
    if (m_closed)
        return;
    m_closed = true;
    Q_tempshenchan->close();
}

void TfrmQShengchanTongji::done(int result)
{
    // The dataset is closed through guard before the dialog finishes.
    guard([this] { FormClose(); });
    QDialog::done(result);
}

// Stores the grade typed; a row that another desk's run replaced meanwhile
// is refused (the update finds no row).
void TfrmQShengchanTongji::SpeedButton1Click()
{
    // When the row is not being edited, nothing is posted and the cursor does not move.
    if (!Q_tempshenchan->isEditing())
        return;
    Q_tempshenchan->post();
    // Moves to the next row so that the next grade can be chosen straight away.
    Q_tempshenchan->next();
}

void TfrmQShengchanTongji::SpeedButton2Click()
{
    // A pending grade is stored, or the edit is ended, before the report reads the temporary
    // table.
    Q_tempshenchan->checkBrowseMode();
    ReportWindow report(QStringLiteral("TfrmRShenchanTongji"), this);
    report.preview();
}
