/*
 * Runs production orders, where one order number groups lines (gongxushengchan) and each line is
 * one finished product. Each line receives process steps (gongxuliucheng) copied from that
 * product's gongxu rows, and each step collects delivery records (gongxujilu) by employee.
 * Q_gongxushengchanlb lists every line read-only; a double-click or New loads one order into
 * Q_gongxushengchan, and two MasterDetailLinks make the steps follow the current line and the
 * records follow the current step. New reserves nothing: the counter's current number is shown
 * while m_numberPending is set, and the first insert takes a number through the counter together
 * with the lines. A record is stored through saveStepRecord, and the steps are read again on the
 * next event-loop turn.
 */
#include "production/Formgongxuliucheng.h"

#include "data/master_detail.h"
#include "datamodule/document_counter.h"
#include "datamodule/goods_display_fields.h"
#include "masterdata/Formminisearch.h"
#include "masterdata/Formsearchgoods.h"
#include "production/return_chain.h"
#include "production/step_records.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/edit_helpers.h"
#include "ui/exception_handler.h"
#include "ui/page_control.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <utility>

using namespace lc;

namespace {

// Flag value kept in Edit1 while a new order's number is pending.
const QString kKelmo = QStringLiteral("kelmo");
const QString kNoNumber = QStringLiteral("没有获取编号，请关掉软件重新操作一边");
const QString kInsertFailed = QStringLiteral("生产单界面插入错误，请与管理员联系");
const QString kImportedBefore = QStringLiteral("以前已经导入工序，现在不能导入");
const QString kNotImported = QStringLiteral("还没有导入工序，请导入工序后在操作");
const QString kSaveFirst = QStringLiteral("先保存后新建");
const QString kNewFirst = QStringLiteral("先新建后保存");
const QString kNotANumber = QStringLiteral("数量必须是数字");
const QString kDone = QStringLiteral("完成");
const QString kNotDone = QStringLiteral("未完成");

// Creates a query dataset owned by owner and named for lookup.
QueryDataset* dataset(QObject* owner, const QString& name)
{
    auto* d = new QueryDataset(owner);
    d->setObjectName(name);
    return d;
}

// Wraps d in a data source owned by owner.
DataSource* source(QObject* owner, Dataset* d, const QString& name)
{
    auto* s = new DataSource(d, owner);
    s->setObjectName(name);
    return s;
}

// Every grid in this window is read-only with whole-row selection.
DbGrid* grid(QWidget* parent, const QString& name, DataSource* src, const QList<DbGridColumn>& columns)
{
    auto* g = new DbGrid(parent);
    g->setObjectName(name);
    g->setReadOnly(true);
    g->setRowSelect(true);
    g->setDataSource(src);
    g->setColumns(columns);
    return g;
}

// Creates an edit bound to field through src.
DbEdit* edit(QWidget* parent, const QString& name, DataSource* src, const QString& field)
{
    auto* e = new DbEdit(parent);
    e->setObjectName(name);
    e->setDataSource(src, field);
    return e;
}

// Not auto-default, so Return in an edit does not press the button through the dialog's
// default-button handling.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

void say(const QString& text)
{
    Dialogs::instance().message(text);
}

// The list grid adds the order number (gxsc_no) and puts spec before quantity and colour. The
// detail grid leaves the number to DBEdit1 and puts spec after colour. List: date, no, goods,
// name, spec, quantity, colour, unit, state; detail: date, goods, name, quantity, colour, spec,
// unit, state.
QList<DbGridColumn> lineColumns(bool list)
{
    QList<DbGridColumn> c{{QStringLiteral("gxsc_riqi"), QStringLiteral("开单日期"), 135}};
    if (list)
        c << DbGridColumn(QStringLiteral("gxsc_no"), QStringLiteral("序 号"), 70);
    c << DbGridColumn(QStringLiteral("gxsc_ourserial"), QStringLiteral("货 号"), 90)
      << DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 130);
    if (list)
        c << DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"), 100)
          << DbGridColumn(QStringLiteral("gxsc_num"), QStringLiteral("数量"), 70)
          << DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"), 60);
    else
        c << DbGridColumn(QStringLiteral("gxsc_num"), QStringLiteral("数 量"), 70)
          << DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"), 60)
          << DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"), 100);
    c << DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单位"), 50)
      << DbGridColumn(QStringLiteral("gxsc_state"), QStringLiteral("状态"), 60);
    return c;
}

} // namespace

// ---------------------------------------------------------------- creation

Tfrmgongxuliucheng::Tfrmgongxuliucheng(QWidget* parent) : ListDetailWindow(parent)
{
    setObjectName(QStringLiteral("frmgongxuliucheng"));
    setWindowTitle(QStringLiteral("生产单"));
    // Datasets come first because the grids and edits bind to their sources. FormCreate runs last,
    // once everything is bound.
    buildDatasets();
    buildToolBar();
    ListDetailPages pages;
    pages.listCaption = QStringLiteral("列表");
    pages.detailCaption = QStringLiteral("详细情况");
    createPages(pages);
    PageControl1 = pageControl();
    TabSheet1 = listPage();
    TabSheet2 = detailPage();
    buildListPage();
    buildDetailPage();
    resize(1000, 680);
    FormCreate();
}

Tfrmgongxuliucheng::~Tfrmgongxuliucheng() = default;

void Tfrmgongxuliucheng::buildDatasets()
{
    Q_gongxushengchanlb = dataset(this, QStringLiteral("Q_gongxushengchanlb"));
    // The list is only for browsing and choosing an order.
    Q_gongxushengchanlb->setReadOnly(true);
    DS_gongxushengchanlb = source(this, Q_gongxushengchanlb, QStringLiteral("DS_gongxushengchanlb"));
    Q_gongxushengchan = dataset(this, QStringLiteral("Q_gongxushengchan"));
    DS_gongxushengchan = source(this, Q_gongxushengchan, QStringLiteral("DS_gongxushengchan"));
    Q_gongxuliucheng = dataset(this, QStringLiteral("Q_gongxuliucheng"));
    DS_gongxuliucheng = source(this, Q_gongxuliucheng, QStringLiteral("DS_gongxuliucheng"));
    Q_gongxujilu = dataset(this, QStringLiteral("Q_gongxujilu"));
    DS_gongxujilu = source(this, Q_gongxujilu, QStringLiteral("DS_gongxujilu"));
    Q_gongxu = dataset(this, QStringLiteral("Q_gongxu"));
    // Read only for importing a product's steps.
    Q_gongxu->setReadOnly(true);
    // Both line datasets get goods display fields keyed on gxsc_ourserial.
    for (Dataset* d : {static_cast<Dataset*>(Q_gongxushengchanlb), static_cast<Dataset*>(Q_gongxushengchan)})
        addGoodsDisplayFields(*d, QStringLiteral("gxsc_ourserial"));

    // Numbers come from the GXSC counter; T_Serial exposes its dataset.
    m_counter = new DocumentCounter(QStringLiteral("GXSC"), this);
    T_Serial = m_counter->dataset();

    // The steps follow the current line, the records the current step (by
    // their integer ids; no current row gives an empty detail).
    m_stepLink = new MasterDetailLink(Q_gongxushengchan, QStringLiteral("id"), Q_gongxuliucheng,
                                      QStringLiteral("select * from gongxuliucheng where gxlc_shengchanid = ? "
                                                     "order by id"));
    m_recordLink = new MasterDetailLink(Q_gongxuliucheng, QStringLiteral("id"), Q_gongxujilu,
                                        QStringLiteral("select * from gongxujilu where gxjl_gxlcid = ? order by id"));

    // A pending record is saved with its step's total whenever anything
    // would leave it: a move of the records, of the steps or of the lines.
    auto saveFirst = [this] {
        if (Q_gongxujilu->isEditing())
            saveRecord();
    };
    Q_gongxujilu->addLeaveRowCheck(this, saveFirst);
    Q_gongxuliucheng->addLeaveRowCheck(this, saveFirst);
    // When a line is being edited, a move of the lines first checks DBEdit2. If the quantity is
    // not a number, the DataError leaves the check before any pending record is saved.
    Q_gongxushengchan->addLeaveRowCheck(this, [this, saveFirst] {
        if (Q_gongxushengchan->isEditing())
            refuseNonNumber(DBEdit2);
        saveFirst();
    });
    // Edit2 mirrors the current record's quantity, and is blank when the records are closed or
    // empty.
    Q_gongxujilu->afterScroll = [this](Dataset& ds) {
        Edit2->setText(ds.isActive() && !ds.isEmpty() ? ds.fieldByName(QStringLiteral("gxjl_num"))->asString()
                                                      : QString());
    };
}

void Tfrmgongxuliucheng::buildToolBar()
{
    QHBoxLayout* row = createToolBar(QStringLiteral("ToolBar1"));
    s_xinjian = addTool(row, QStringLiteral("s_xinjian"), QStringLiteral("新建"), QStyle::SP_FileIcon,
                        [this] { s_xinjianClick(); });
    s_charuhang = addTool(row, QStringLiteral("s_charuhang"), QStringLiteral("插入行"),
                          QStyle::SP_FileDialogDetailedView, [this] { s_charuhangClick(); });
    // The delete button of the tool bar does nothing.
    s_shanchuhang = addTool(row, QStringLiteral("s_shanchuhang"), QStringLiteral("删除行"), QStyle::SP_TrashIcon,
                            [] {});
    s_chaxun = addTool(row, QStringLiteral("s_chaxun"), QStringLiteral("查询"), QStyle::SP_FileDialogInfoView,
                       [this] { s_chaxunClick(); });
    s_daolu = addTool(row, QStringLiteral("s_daolu"), QStringLiteral("导入工序"), QStyle::SP_ArrowDown,
                      [this] { s_daoluClick(); });
    s_tuichu = addTool(row, QStringLiteral("s_tuichu"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton,
                       [this] { s_tuichuClick(); });
    row->addStretch(1);
    // Insert, delete and import wait until an order is opened by a double-click or New.
    s_charuhang->setEnabled(false);
    s_shanchuhang->setEnabled(false);
    s_daolu->setEnabled(false);
}

void Tfrmgongxuliucheng::buildListPage()
{
    auto* col = new QVBoxLayout(TabSheet1);
    DBGrid1 = grid(TabSheet1, QStringLiteral("DBGrid1"), DS_gongxushengchanlb, lineColumns(true));
    col->addWidget(DBGrid1, 1);
    connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
}

void Tfrmgongxuliucheng::buildDetailPage()
{
    QWidget* page = TabSheet2;
    auto* col = new QVBoxLayout(page);

    // The order's lines.
    auto* lineBox = new QGroupBox(QStringLiteral("生产产品详细"), page);
    auto* lineCol = new QVBoxLayout(lineBox);
    auto* lineRow = new QHBoxLayout;
    Label1 = label(lineBox, QStringLiteral("Label1"), QStringLiteral("序 号："));
    // Only shown: the number comes from the opened order or, after New, from the counter through
    // setText.
    DBEdit1 = edit(lineBox, QStringLiteral("DBEdit1"), DS_gongxushengchan, QStringLiteral("gxsc_no"));
    DBEdit1->setEnabled(false);
    DBEdit1->setFixedWidth(110);
    Label2 = label(lineBox, QStringLiteral("Label2"), QStringLiteral("数  量"));
    DBEdit2 = edit(lineBox, QStringLiteral("DBEdit2"), DS_gongxushengchan, QStringLiteral("gxsc_num"));
    DBEdit2->setFixedWidth(90);
    Button1 = button(lineBox, QStringLiteral("Button1"), QStringLiteral("保 存"));
    Button3 = button(lineBox, QStringLiteral("Button3"), QStringLiteral("完 成"));
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(DBEdit2), static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button3)})
        lineRow->addWidget(w);
    lineRow->addStretch(1);
    lineCol->addLayout(lineRow);
    DBGrid2 = grid(lineBox, QStringLiteral("DBGrid2"), DS_gongxushengchan, lineColumns(false));
    lineCol->addWidget(DBGrid2, 1);
    col->addWidget(lineBox, 1);

    auto* lower = new QHBoxLayout;
    // The process flow of the current line.
    auto* stepBox = new QGroupBox(QStringLiteral("工序流程详细"), page);
    auto* stepCol = new QVBoxLayout(stepBox);
    DBGrid3 = grid(stepBox, QStringLiteral("DBGrid3"), DS_gongxuliucheng,
                   {{QStringLiteral("gxlc_gongxu"), QStringLiteral("工 序"), 140},
                    {QStringLiteral("gxlc_num"), QStringLiteral("完成量"), 70},
                    {QStringLiteral("gxlc_price"), QStringLiteral("单价"), 60},
                    {QStringLiteral("gxlc_state"), QStringLiteral("状态"), 60},
                    {QStringLiteral("gxlc_riqi"), QStringLiteral("完成时间"), 135}});
    stepCol->addWidget(DBGrid3, 1);
    auto* stepRow = new QHBoxLayout;
    SpeedButton2 = button(stepBox, QStringLiteral("SpeedButton2"), QStringLiteral("完  成"));
    SpeedButton3 = button(stepBox, QStringLiteral("SpeedButton3"), QStringLiteral("未完成"));
    stepRow->addWidget(SpeedButton2);
    stepRow->addWidget(SpeedButton3);
    stepRow->addStretch(1);
    stepCol->addLayout(stepRow);
    lower->addWidget(stepBox, 1);

    // The delivery records of the current step.
    auto* recordBox = new QGroupBox(QStringLiteral("工序交货记录"), page);
    auto* recordCol = new QVBoxLayout(recordBox);
    DBGrid4 = grid(recordBox, QStringLiteral("DBGrid4"), DS_gongxujilu,
                   {{QStringLiteral("gxjl_yuangong"), QStringLiteral("员工"), 80},
                    {QStringLiteral("gxjl_riqi"), QStringLiteral("入库日期"), 135},
                    {QStringLiteral("gxjl_num"), QStringLiteral("数 量"), 70},
                    {QStringLiteral("gxjl_memo"), QStringLiteral("备 注"), 140}});
    recordCol->addWidget(DBGrid4, 1);
    auto* form = new QGridLayout;
    Label3 = label(recordBox, QStringLiteral("Label3"), QStringLiteral("员工姓名"));
    DBEdit3 = edit(recordBox, QStringLiteral("DBEdit3"), DS_gongxujilu, QStringLiteral("gxjl_yuangong"));
    Label4 = label(recordBox, QStringLiteral("Label4"), QStringLiteral("数 量"));
    DBEdit4 = edit(recordBox, QStringLiteral("DBEdit4"), DS_gongxujilu, QStringLiteral("gxjl_num"));
    Label5 = label(recordBox, QStringLiteral("Label5"), QStringLiteral("备  注"));
    DBEdit5 = edit(recordBox, QStringLiteral("DBEdit5"), DS_gongxujilu, QStringLiteral("gxjl_memo"));
    form->addWidget(Label3, 0, 0);
    form->addWidget(DBEdit3, 0, 1);
    form->addWidget(Label4, 0, 2);
    form->addWidget(DBEdit4, 0, 3);
    form->addWidget(Label5, 1, 0);
    form->addWidget(DBEdit5, 1, 1, 1, 3);
    recordCol->addLayout(form);
    auto* recordRow = new QHBoxLayout;
    SpeedButton1 = button(recordBox, QStringLiteral("SpeedButton1"), QStringLiteral("新 建"));
    Button2 = button(recordBox, QStringLiteral("Button2"), QStringLiteral("保 存"));
    recordRow->addWidget(SpeedButton1);
    recordRow->addWidget(Button2);
    recordRow->addStretch(1);
    recordCol->addLayout(recordRow);
    lower->addWidget(recordBox, 1);
    col->addLayout(lower, 1);

    Edit1 = new ModeFlagEdit(page, QStringLiteral("Edit1"));
    Edit1->hide();
    Edit2 = new QLineEdit(page);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->hide();

    // Each save button is enabled only while its dataset is editing.
    bindEnabledWhileEditing(Button1, Q_gongxushengchan);
    bindEnabledWhileEditing(Button2, Q_gongxujilu);
    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connectGuarded(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connectGuarded(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connectGuarded(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connectGuarded(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Return chains: quantity then line save; employee, quantity, then record save; memo then
    // record save.
    new ReturnChain(this, {DBEdit2, Button1});
    new ReturnChain(this, {DBEdit3, DBEdit4, Button2});
    new ReturnChain(this, {DBEdit5, Button2});
    // Every editor starts hidden; the label for the order number stays visible.
    showLineEditors(false, false, false);
    Label5->hide();
    DBEdit5->hide();
}

// ---------------------------------------------------------------- window

void Tfrmgongxuliucheng::FormCreate()
{
    guard([&] {
        // At first this holds all products' steps; s_daoluClick reopens it for one product.
        Q_gongxu->setSql(QStringLiteral("select * from gongxu order by gx_ourserial, gx_xuhao, id"));
        Q_gongxu->open();
        // Highest order number first, and one order's lines in id order.
        Q_gongxushengchanlb->setSql(QStringLiteral("select * from gongxushengchan order by gxsc_no desc, id"));
        Q_gongxushengchanlb->open();
        // No order on show: an empty set of lines.
        Q_gongxushengchan->setSql(QStringLiteral("select * from gongxushengchan where gxsc_no = ?"), {QString()});
        Q_gongxushengchan->open();
        // The counter is opened with the other datasets and closed in closeDatasets.
        m_counter->open();
        showListPage();
    });
}

void Tfrmgongxuliucheng::closeDatasets()
{
    // Details close before their masters, records first and the counter last.
    Q_gongxujilu->close();
    Q_gongxuliucheng->close();
    Q_gongxushengchan->close();
    Q_gongxushengchanlb->close();
    Q_gongxu->close();
    m_counter->close();
}

// The employee flag also governs the memo label and edit.
void Tfrmgongxuliucheng::showLineEditors(bool quantity, bool employee, bool recordQuantity)
{
    Label2->setVisible(quantity);
    DBEdit2->setVisible(quantity);
    Label3->setVisible(employee);
    DBEdit3->setVisible(employee);
    Label4->setVisible(recordQuantity);
    DBEdit4->setVisible(recordQuantity);
    Label5->setVisible(employee);
    DBEdit5->setVisible(employee);
}

void Tfrmgongxuliucheng::openOrder(const QString& number)
{
    // Closing would drop a pending line or record: they are saved first.
    if (Q_gongxushengchan->isActive())
        Q_gongxushengchan->checkBrowseMode();
    // The new SQL binds the order number; the steps and records follow through the links.
    Q_gongxushengchan->close();
    Q_gongxushengchan->setSql(QStringLiteral("select * from gongxushengchan where gxsc_no = ? order by id"), {number});
    Q_gongxushengchan->open();
}

void Tfrmgongxuliucheng::refuseNonNumber(DbEdit* e)
{
    // Text of only spaces passes. Any other text must be accepted by parseNumber, or a DataError
    // with kNotANumber stops the caller.
    if (!e->text().trimmed().isEmpty() && !parseNumber(e->text()))
        throw DataError(kNotANumber);
}

// ---------------------------------------------------------------- orders

void Tfrmgongxuliucheng::DBGrid1DblClick()
{
    // Nothing happens on a closed or empty list.
    if (!Q_gongxushengchanlb->isActive() || Q_gongxushengchanlb->isEmpty())
        return;
    s_charuhang->setEnabled(true);
    s_shanchuhang->setEnabled(true);
    s_daolu->setEnabled(true);
    Label1->show();
    DBEdit1->show();
    showLineEditors(true, true, true);
    // A listed order already has its number, so nothing is pending and the kelmo flag is cleared.
    m_number = Q_gongxushengchanlb->fieldByName(QStringLiteral("gxsc_no"))->asString();
    m_numberPending = false;
    Edit1->clearFlag();
    openOrder(m_number);
    showDetailPage();
}

void Tfrmgongxuliucheng::s_xinjianClick()
{
    s_charuhang->setEnabled(true);
    s_shanchuhang->setEnabled(true);
    s_daolu->setEnabled(true);
    Label1->show();
    DBEdit1->show();
    // Quantity and employee wait until lines are inserted.
    showLineEditors(false, false, true);
    showDetailPage();
    // The counter is read again so the number shown is the latest one; reading it does not raise
    // it.
    m_counter->reread();
    const QString number = m_counter->currentNumber();
    openOrder(QStringLiteral("kongjilu"));
    // Nothing is stored and the counter is not raised until the first insert.
    m_number = number;
    m_numberPending = true;
    Edit1->set(kKelmo);
    DBEdit1->setText(number);
}

void Tfrmgongxuliucheng::s_charuhangClick()
{
    // Quantity and employee become visible, and the record quantity keeps its current visibility.
    // This happens even when the number check below refuses the insert.
    showLineEditors(true, true, !DBEdit4->isHidden());
    if (m_number.trimmed().isEmpty()) {
        say(kNoNumber);
        return;
    }
    // New lines take the date of the current line when it has a valid one, otherwise today. For
    // example, inserting into an order whose lines are dated earlier gives the new lines that
    // earlier date.
    QDate date = QDate::currentDate();
    if (Q_gongxushengchan->isActive() && !Q_gongxushengchan->isEmpty()) {
        const QDate lineDate = Q_gongxushengchan->fieldByName(QStringLiteral("gxsc_riqi"))->asDate();
        if (lineDate.isValid())
            date = lineDate;
    }
    // A pending line is posted, or its error raised, before the goods search opens.
    Q_gongxushengchan->checkBrowseMode();

    QStringList goods;
    {
        // The search offers goods with catavalue 1. On OK, each selected row's ourserial is
        // collected in selection order, and a cancel leaves goods empty.
        std::unique_ptr<TfrmSearchGoods> f(new TfrmSearchGoods(this));
        f->Q_SearchGoods->close();
        f->Q_SearchGoods->setSql(QStringLiteral("select * from goodsdetail where catavalue = ? order by ourserial"),
                                 {1});
        f->Q_SearchGoods->open();
        if (Dialogs::instance().execModal(f.get()) == ModalOk) {
            for (const Bookmark& b : f->selectedRows()) {
                f->Q_SearchGoods->gotoBookmark(b);
                goods << f->Q_SearchGoods->fieldByName(QStringLiteral("ourserial"))->asString();
            }
        }
    }

    // Each picked product becomes one posted line carrying the order number and the chosen date.
    auto store = [&](const QString& number) {
        for (const QString& g : goods) {
            Q_gongxushengchan->append();
            Q_gongxushengchan->fieldByName(QStringLiteral("gxsc_no"))->setAsString(number);
            Q_gongxushengchan->fieldByName(QStringLiteral("gxsc_ourserial"))->setAsString(g);
            Q_gongxushengchan->fieldByName(QStringLiteral("gxsc_riqi"))->setValue(date);
            Q_gongxushengchan->post();
        }
    };
    // Kept so a number changed by the counter can be reported.
    const QString shown = m_number;
    try {
        if (m_numberPending) {
            // The number is taken now, with the lines, even when nothing was
            // picked.
            m_number = m_counter->takeWith(store);
            m_numberPending = false;
            Edit1->clearFlag();
        } else if (!goods.isEmpty()) {
            // The lines are committed together only after every post has succeeded.
            Transaction tx(Q_gongxushengchan->database());
            store(m_number);
            tx.commit();
        }
    } catch (const CounterError&) {
        // A half-filled line is dropped and the order shown again, or the empty set while the
        // number is still pending, before the error goes on.
        if (Q_gongxushengchan->isEditing())
            Q_gongxushengchan->cancel();
        openOrder(m_numberPending ? QStringLiteral("kongjilu") : m_number);
        throw;
    } catch (const DataError&) {
        if (Q_gongxushengchan->isEditing())
            Q_gongxushengchan->cancel();
        openOrder(m_numberPending ? QStringLiteral("kongjilu") : m_number);
        if (m_numberPending)
            DBEdit1->setText(m_number);
        showCurrentFailure(kInsertFailed);
        return;
    }
    // The lines are shown as stored, under the number actually used.
    openOrder(m_number);
    if (m_number != shown)
        say(QStringLiteral("编号 %1 已被其他用户使用，本生产单改用编号 %2").arg(shown, m_number));
    DBEdit2->setFocus();
}

void Tfrmgongxuliucheng::Button1Click()
{
    // A quantity that is not a number stops the save before post.
    refuseNonNumber(DBEdit2);
    Q_gongxushengchan->post();
    DBEdit2->setFocus();
}

void Tfrmgongxuliucheng::Button3Click()
{
    // Marks the current line as done; nothing happens without a line.
    if (!Q_gongxushengchan->isActive() || Q_gongxushengchan->isEmpty())
        return;
    Q_gongxushengchan->edit();
    Q_gongxushengchan->fieldByName(QStringLiteral("gxsc_state"))->setAsString(kDone);
    Q_gongxushengchan->post();
    Button3->setEnabled(false);
}

// ---------------------------------------------------------------- process flow

void Tfrmgongxuliucheng::s_daoluClick()
{
    if (!Q_gongxushengchan->isActive() || Q_gongxushengchan->isEmpty())
        return;
    // A pending line is posted first, so its id and goods number are read as stored.
    Q_gongxushengchan->checkBrowseMode();
    const qint64 lineId = Q_gongxushengchan->fieldByName(QStringLiteral("id"))->value().toLongLong();
    const QString product = Q_gongxushengchan->fieldByName(QStringLiteral("gxsc_ourserial"))->asString();
    Database& db = Q_gongxushengchan->database();
    // The check counts steps in the database for this line, not the rows on show, so a line's
    // steps are imported at most once.
    if (db.scalar(QStringLiteral("select count(*) from gongxuliucheng where gxlc_shengchanid = ?"), {lineId}).toInt()
        > 0) {
        say(kImportedBefore);
        return;
    }
    // The product's gongxu rows are read in sort-key order; a product without steps imports
    // nothing.
    Q_gongxu->close();
    Q_gongxu->setSql(QStringLiteral("select * from gongxu where gx_ourserial = ? order by gx_xuhao, id"), {product});
    Q_gongxu->open();
    if (Q_gongxu->isEmpty())
        return;
    try {
        Transaction tx(db);
        // Each gongxu row becomes one step of the current line, with its step name and price, the
        // not-done state and the line's id. All of them are committed in one transaction.
        for (Q_gongxu->first(); !Q_gongxu->eof(); Q_gongxu->next()) {
            Q_gongxuliucheng->append();
            Q_gongxuliucheng->fieldByName(QStringLiteral("gxlc_gongxu"))
                ->setValue(Q_gongxu->fieldByName(QStringLiteral("gx_gongxu"))->value());
            Q_gongxuliucheng->fieldByName(QStringLiteral("gxlc_price"))
                ->setValue(Q_gongxu->fieldByName(QStringLiteral("gx_price"))->value());
            Q_gongxuliucheng->fieldByName(QStringLiteral("gxlc_state"))->setAsString(kNotDone);
            Q_gongxuliucheng->fieldByName(QStringLiteral("gxlc_shengchanid"))->setValue(lineId);
            Q_gongxuliucheng->post();
        }
        tx.commit();
    } catch (...) {
        // On any failure the half-filled step is dropped and the steps are read again before the
        // exception goes on.
        if (Q_gongxuliucheng->isEditing())
            Q_gongxuliucheng->cancel();
        Q_gongxuliucheng->refresh();
        throw;
    }
    // The steps are read again and the cursor starts at the first one.
    Q_gongxuliucheng->refresh();
    Q_gongxuliucheng->first();
}

bool Tfrmgongxuliucheng::stepOnShow()
{
    // A step counts as present only if it has a step name. Otherwise the import message is shown
    // and false is returned.
    if (!Q_gongxuliucheng->isActive() || Q_gongxuliucheng->isEmpty()
        || Q_gongxuliucheng->fieldByName(QStringLiteral("gxlc_gongxu"))->asString().isEmpty()) {
        say(kNotImported);
        return false;
    }
    return true;
}

void Tfrmgongxuliucheng::SpeedButton2Click()
{
    if (!stepOnShow())
        return;
    // Marks the current step done with today's date.
    Q_gongxuliucheng->edit();
    Q_gongxuliucheng->fieldByName(QStringLiteral("gxlc_state"))->setAsString(kDone);
    Q_gongxuliucheng->fieldByName(QStringLiteral("gxlc_riqi"))->setValue(QDate::currentDate());
    Q_gongxuliucheng->post();
}

void Tfrmgongxuliucheng::SpeedButton3Click()
{
    if (!stepOnShow())
        return;
    // Back to not done: the employee and the date are cleared.
    Q_gongxuliucheng->edit();
    Q_gongxuliucheng->fieldByName(QStringLiteral("gxlc_yuangong"))->setValue(QVariant());
    Q_gongxuliucheng->fieldByName(QStringLiteral("gxlc_state"))->setAsString(kNotDone);
    Q_gongxuliucheng->fieldByName(QStringLiteral("gxlc_riqi"))->setValue(QVariant());
    Q_gongxuliucheng->post();
}

// ---------------------------------------------------------------- delivery records

void Tfrmgongxuliucheng::SpeedButton1Click()
{
    if (!stepOnShow())
        return;
    // Only one record can be pending at a time.
    if (Q_gongxujilu->isEditing()) {
        say(kSaveFirst);
        return;
    }
    // The step id is read before append and written into the new record, which ties it to this
    // step.
    const QVariant stepId = Q_gongxuliucheng->fieldByName(QStringLiteral("id"))->value();
    Q_gongxujilu->append();
    DBEdit3->setFocus();
    Q_gongxujilu->fieldByName(QStringLiteral("gxjl_riqi"))->setValue(QDate::currentDate());
    Q_gongxujilu->fieldByName(QStringLiteral("gxjl_gxlcid"))->setValue(stepId);
}

// Called by 保 存 and by every leave-row check, and does nothing when no record is pending.
void Tfrmgongxuliucheng::saveRecord()
{
    if (!Q_gongxujilu->isEditing())
        return;
    // A record without a step id was not started with 新 建; it is dropped with a message.
    if (Q_gongxujilu->fieldByName(QStringLiteral("gxjl_gxlcid"))->isNull()) {
        say(kNewFirst);
        Q_gongxujilu->cancel();
        return;
    }
    refuseNonNumber(DBEdit4);
    saveStepRecord(*Q_gongxujilu);
    // The step's total changed: show it once the move that saved the record
    // (if any) is over.
    const QVariant recordId = Q_gongxujilu->fieldByName(QStringLiteral("id"))->value();
    // One re-read is queued per event-loop turn. For example, a move that saves a record through
    // both the step and the record checks triggers only one refresh.
    if (!m_rereadQueued) {
        m_rereadQueued = true;
        QTimer::singleShot(0, this, [this, recordId] {
            m_rereadQueued = false;
            guard([&] { rereadSteps(recordId); });
        });
    }
}

void Tfrmgongxuliucheng::rereadSteps(const QVariant& recordId)
{
    // The flag is taken and reset even when the re-read is skipped below.
    const bool fromFirst = std::exchange(m_stepsFromFirst, false);
    // A re-read is skipped while a step or record is pending, because refresh would disturb it.
    if (!Q_gongxuliucheng->isActive() || Q_gongxuliucheng->isEditing() || Q_gongxujilu->isEditing())
        return;
    if (fromFirst) {
        // After 保 存 the steps are read again from the first one.
        Q_gongxuliucheng->refresh();
        Q_gongxuliucheng->first();
        return;
    }
    // A save on leaving a record: the record cursor stays where it is after
    // the re-read.
    QVariant current = recordId;
    // The record cursor's current id is preferred over the saved one. After the steps are
    // refreshed, the linked records are read again and the cursor is moved back to that id.
    if (Q_gongxujilu->isActive() && !Q_gongxujilu->isEmpty())
        current = Q_gongxujilu->fieldByName(QStringLiteral("id"))->value();
    Q_gongxuliucheng->refresh();
    if (current.isValid() && Q_gongxujilu->isActive())
        Q_gongxujilu->locate(QStringLiteral("id"), current);
}

void Tfrmgongxuliucheng::Button2Click()
{
    const bool pending = Q_gongxujilu->isEditing();
    saveRecord();
    // Reading from the first step is requested only when this click saved a pending record and
    // queued the re-read that consumes the flag.
    if (pending && m_rereadQueued && !Q_gongxujilu->isEditing())
        m_stepsFromFirst = true;
}

// ---------------------------------------------------------------- query and exit

void Tfrmgongxuliucheng::s_chaxunClick()
{
    std::unique_ptr<TfrmMiniSearch> f(new TfrmMiniSearch(this));
    f->setFieldCaptions({QStringLiteral("序    号"), QStringLiteral("货    号")});
    // Both the OK and the cancel button of the find dialog filter by what
    // was typed.
    if (Dialogs::instance().execModal(f.get()) == ModalNone)
        return;
    const QString text = f->searchText();
    // An empty search also leaves the current filter as it is.
    if (text.isEmpty())
        return;
    // Field 1 searches by goods number; any other index searches by order number.
    const QString field = f->fieldIndex() == 1 ? QStringLiteral("gxsc_ourserial") : QStringLiteral("gxsc_no");
    // The old filter is turned off before the new field and text replace it, then filtering is
    // turned on again.
    Q_gongxushengchanlb->setFiltered(false);
    Q_gongxushengchanlb->setFilter({{field, text}});
    Q_gongxushengchanlb->setFiltered(true);
    // A list that was closed is opened so the filter takes effect.
    if (!Q_gongxushengchanlb->isActive())
        Q_gongxushengchanlb->open();
}

void Tfrmgongxuliucheng::s_tuichuClick()
{
    // Closes with the cancel result; the datasets close through closeDatasets.
    done(ModalCancel);
}
