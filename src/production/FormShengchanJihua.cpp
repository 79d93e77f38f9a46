/*
 * A list/detail window for production plans. The list page reads all plan lines through one joined
 * statement (listSql). The detail page holds the lines of one plan number in Q_Shengchan, and its
 * order-line columns are looked up in a read-only sellcontractdetail table. A plan is opened by
 * double-clicking a row or through the query window (openPlan, then showPlan); showPlan sets a
 * flag in the hidden Edit1, and TabSheet2Show consumes that flag to reveal the detail box, so
 * entering the tab without opening a plan shows only a hint. Toolbar actions insert lines from the
 * goods picker in one transaction, delete lines, mark lines 选中/不选, build the material list of the
 * marked lines, print, export, and exit. m_number keeps the last opened number, and m_settingDate
 * keeps the date picker's reset from being written into the current line.
 */
#include "production/FormShengchanJihua.h"

#include "datamodule/Datamodal.h"
#include "datamodule/goods_display_fields.h"
#include "masterdata/Formsearchgoods.h"
#include "production/FormQShenchan.h"
#include "production/Formqwuliao.h"
#include "reports/report_window.h"
#include "services/material_requirements.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/edit_helpers.h"
#include "ui/exception_handler.h"
#include "ui/grid_export.h"
#include "ui/line_date_picker.h"
#include "ui/page_control.h"

#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace lc;

namespace {

// The flag value showPlan puts in Edit1 and TabSheet2Show takes out again.
const QString kJinru = QStringLiteral("jinru");
// The two values written into scgi_xuanze; openPlan with markedOnly keeps only the lines holding
// the first.
const QString kChosen = QStringLiteral("选中");
const QString kNotChosen = QStringLiteral("不选");
// Shown by 插入行 when the detail page has no plan number on show.
const QString kNoPlanNumber = QStringLiteral("操作有错，请关掉系统，重新操作。如有问题联系管理员12049736185");
const QString kDoubleClick = QStringLiteral("请双击进入编辑页面");
// The band colour of the lines of odd-numbered plans.
const QColor kOddPlan(177, 185, 248);

// The columns the plan lines on show carry besides their own: the goods'
// and, through its id, the order line's (the list reads the same names from
// its joined statement).
void addPlanLookups(Dataset& rows, Dataset* orderLines, bool detail)
{
    // The goods display fields are keyed on the line's scgi_ourserial and are added even when
    // there is no order-line source.
    addGoodsDisplayFields(rows, QStringLiteral("scgi_ourserial"));
    if (!orderLines)
        return;
    auto order = [&](const QString& name, const QString& column, const QString& label, ColumnType type) {
        // Each lookup matches the line's scgi_dingdanid against the id in orderLines and takes the
        // named column; an empty label leaves the field's default label.
        Field* f = rows.addLookupField(name, QStringLiteral("scgi_dingdanid"), orderLines, QStringLiteral("id"),
                                       column, type);
        if (!label.isEmpty())
            f->setDisplayLabel(label);
    };
    order(QStringLiteral("dingdannum"), QStringLiteral("scod_dingdannum"), QStringLiteral("订单量"), ColumnType::Float);
    order(QStringLiteral("duanqueliang"), QStringLiteral("scod_goodsnum"), QStringLiteral("短缺量"), ColumnType::Float);
    order(QStringLiteral("dingdanhao"), QStringLiteral("scod_kdanhao"), QStringLiteral("客订单号"), ColumnType::Text);
    order(QStringLiteral("addr"), QStringLiteral("scod_addr"), QStringLiteral("交货方式"), ColumnType::Text);
    order(QStringLiteral("kemingcheng"), QStringLiteral("scod_kehuming"), QStringLiteral("客户名称"), ColumnType::Text);
    order(QStringLiteral("state"), QStringLiteral("scod_state"), QStringLiteral("状态"), ColumnType::Text);
    if (detail)
        order(QStringLiteral("jihuadan"), QStringLiteral("scod_jihuadan"), {}, ColumnType::Text);
    // maitou and beizhu come from DM->T_dingdan and are added only when DM exists; 打印 reads them
    // for its memo lines.
    if (DM) {
        for (const auto& [name, column] : {std::pair{QStringLiteral("maitou"), QStringLiteral("scod_matou")},
                                           std::pair{QStringLiteral("beizhu"), QStringLiteral("scod_beizhu")}})
            rows.addLookupField(name, QStringLiteral("scgi_dingdanid"), DM->T_dingdan, QStringLiteral("id"), column);
    }
}

QList<DbGridColumn> planColumns(bool detail)
{
    // The names match both the lookup fields above and the aliases in listSql, so one column list
    // serves the list grid and the detail grid alike.
    QList<DbGridColumn> c{{QStringLiteral("scgi_riqi"), QStringLiteral("开单日期"), 96},
                          {QStringLiteral("scgi_no"), QStringLiteral("计划单号"), 70},
                          {QStringLiteral("dingdanhao"), QStringLiteral("客订单号"), 90},
                          {QStringLiteral("scgi_ourserial"), QStringLiteral("货  号"), 100},
                          {QStringLiteral("goodsnamecn"), QStringLiteral("名  称"), 130},
                          {QStringLiteral("goodsspec"), QStringLiteral("规 格"), 100},
                          {QStringLiteral("colorcn"), QStringLiteral("颜色"), 50},
                          {QStringLiteral("unitcn"), QStringLiteral("单位"), 44},
                          {QStringLiteral("scgi_goodsnum"), QStringLiteral("计划量"), 64},
                          {QStringLiteral("dingdannum"), QStringLiteral("订单量"), 64},
                          {QStringLiteral("duanqueliang"), QStringLiteral("短缺量"), 64},
                          {QStringLiteral("scgi_deadline"), QStringLiteral("交货日期"), 96},
                          {QStringLiteral("scgi_dengji"), QStringLiteral("生产等级"), 64}};
    // 选择 is shown only in the detail grid, and 状态 is always the last column.
    if (detail)
        c << DbGridColumn(QStringLiteral("scgi_xuanze"), QStringLiteral("选择"), 50);
    c << DbGridColumn(QStringLiteral("state"), QStringLiteral("状态"), 56);
    return c;
}

DbEdit* edit(QWidget* parent, const QString& name, DataSource* src, const QString& field)
{
    auto* e = new DbEdit(parent);
    e->setObjectName(name);
    e->setDataSource(src, field);
    return e;
}

// "Odd" plan numbers: a number whose value is odd; text that is no number
// is not odd.
bool oddNumber(const QString& text)
{
    // Examples: " 7 " trims to 7 and is odd; "12" is even; -3 % 2 is -1, which is not 0, so -3
    // counts as odd; "A3" does not parse and is not odd.
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    return ok && n % 2 != 0;
}

} // namespace

// The list carries the goods' and the order line's columns in its own rows
// (one statement, read page by page), under the names the detail's lookups
// use; only the unit, colour and trademark names are looked up.
QString TfrmShengchanJihua::listSql()
{
    // The left joins keep plan lines that have no matching goods or order line, with nulls in the
    // joined columns; the highest scgi_no comes first, and id breaks ties.
    return QStringLiteral(
        "select s.*, g.goodsnamecn, g.goodsspec, g.uniten, g.goodscolor, g.goodsmark, "
        "d.scod_dingdannum as dingdannum, d.scod_goodsnum as duanqueliang, d.scod_kdanhao as dingdanhao, "
        "d.scod_addr as addr, d.scod_kehuming as kemingcheng, d.scod_state as state, d.scod_matou as maitou, "
        "d.scod_beizhu as beizhu "
        "from shengchangoodsinfo s left join goodsdetail g on g.ourserial = s.scgi_ourserial "
        "left join sellcontractdetail d on d.id = s.scgi_dingdanid order by s.scgi_no desc, s.id");
}

TfrmShengchanJihua::TfrmShengchanJihua(QWidget* parent) : ListDetailWindow(parent)
{
    setObjectName(QStringLiteral("frmShengchanJihua"));
    setWindowTitle(QStringLiteral("生产计划列表"));
    // The datasets come first because every page builder binds widgets to their sources, and the
    // tool bar comes before the detail page because buildDetailPage binds s_baocun.
    buildDatasets();
    buildToolBar();
    ListDetailPages pages;
    pages.listCaption = QStringLiteral("列表");
    pages.detailCaption = QStringLiteral("详细情况");
    createPages(pages);
    // These members must be set from the created pages before buildListPage and buildDetailPage
    // lay widgets on TabSheet1 and TabSheet2.
    PageControl1 = pageControl();
    TabSheet1 = listPage();
    TabSheet2 = detailPage();
    buildListPage();
    buildDetailPage();
    resize(1100, 680);
    guard([this] { FormCreate(); });
}

TfrmShengchanJihua::~TfrmShengchanJihua() = default;

void TfrmShengchanJihua::buildDatasets()
{
    // This read-only source feeds the detail's order-line lookups; FormCreate opens it.
    Q_ShengchanChahao = new TableDataset(QStringLiteral("sellcontractdetail"), this);
    Q_ShengchanChahao->setObjectName(QStringLiteral("Q_ShengchanChahao"));
    Q_ShengchanChahao->setReadOnly(true);

    Q_Shengchanlb = new QueryDataset(this);
    Q_Shengchanlb->setObjectName(QStringLiteral("Q_Shengchanlb"));
    Q_Shengchanlb->setReadOnly(true);
    addGoodsNameFields(*Q_Shengchanlb);
    DS_Q_SaleDetaillb = new DataSource(Q_Shengchanlb, this);
    DS_Q_SaleDetaillb->setObjectName(QStringLiteral("DS_Q_SaleDetaillb"));

    Q_Shengchan = new QueryDataset(this);
    Q_Shengchan->setObjectName(QStringLiteral("Q_Shengchan"));
    addPlanLookups(*Q_Shengchan, Q_ShengchanChahao, true);
    DS_Shengchan = new DataSource(Q_Shengchan, this);
    DS_Shengchan->setObjectName(QStringLiteral("DS_Shengchan"));
    // A planned quantity that is no number is refused in plain words before
    // the line is stored (by the save buttons or by a move).
    Q_Shengchan->addLeaveRowCheck(this, [this] {
        if (Q_Shengchan->isEditing())
            refuseNonNumber();
    });

    Q_wuliao = new QueryDataset(this);
    Q_wuliao->setObjectName(QStringLiteral("Q_wuliao"));
    Q_wuliao->setReadOnly(true);
    // The same requirement statement is set again inside SpeedButton2Click before each reopening.
    Q_wuliao->setSql(TfrmQwuliao::requirementSql());
    addGoodsNameFields(*Q_wuliao);
    DS_wuliao = new DataSource(Q_wuliao, this);
    DS_wuliao->setObjectName(QStringLiteral("DS_wuliao"));
}

void TfrmShengchanJihua::buildToolBar()
{
    QHBoxLayout* row = createToolBar(QStringLiteral("ToolBar1"));
    s_charuhang = addTool(row, QStringLiteral("s_charuhang"), QStringLiteral("插入行"),
                          QStyle::SP_FileDialogDetailedView, [this] { s_charuhangClick(); });
    s_shanchuhang = addTool(row, QStringLiteral("s_shanchuhang"), QStringLiteral("删除行"), QStyle::SP_TrashIcon,
                            [this] { s_shanchuhangClick(); });
    s_baocun = addTool(row, QStringLiteral("s_baocun"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton,
                       [this] { s_baocunClick(); });
    s_chaxun = addTool(row, QStringLiteral("s_chaxun"), QStringLiteral("查询"), QStyle::SP_FileDialogInfoView,
                       [this] { s_chaxunClick(); });
    s_dayin = addTool(row, QStringLiteral("s_dayin"), QStringLiteral("打印"), QStyle::SP_FileDialogContentsView,
                      [this] { s_dayinClick(); });
    SpeedButton2 = addTool(row, QStringLiteral("SpeedButton2"), QStringLiteral("物料需求清单"),
                           QStyle::SP_FileDialogListView, [this] { SpeedButton2Click(); });
    SpeedButton3 = addTool(row, QStringLiteral("SpeedButton3"), QStringLiteral("excel导出"),
                           QStyle::SP_DriveFDIcon, [this] { SpeedButton3Click(); });
    SpeedButton6 = addTool(row, QStringLiteral("SpeedButton6"), QStringLiteral("全选"), QStyle::SP_DialogYesButton,
                           [this] { SpeedButton6Click(); });
    SpeedButton5 = addTool(row, QStringLiteral("SpeedButton5"), QStringLiteral("选 中"), QStyle::SP_DialogApplyButton,
                           [this] { SpeedButton5Click(); });
    SpeedButton4 = addTool(row, QStringLiteral("SpeedButton4"), QStringLiteral("不 选"), QStyle::SP_DialogNoButton,
                           [this] { SpeedButton4Click(); });
    s_tuichu = addTool(row, QStringLiteral("s_tuichu"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton,
                       [this] { s_tuichuClick(); });
    row->addStretch(1);
    // Insert, delete, print and save start disabled: showPlan enables print, and insert and delete
    // only when a plan is opened by double-click, while save follows the editing state bound in
    // buildDetailPage.
    s_charuhang->setEnabled(false);
    s_shanchuhang->setEnabled(false);
    s_dayin->setEnabled(false);
    s_baocun->setEnabled(false);
    // The three marking buttons stay hidden until a plan is opened from the list by double-click.
    for (QToolButton* b : {SpeedButton6, SpeedButton5, SpeedButton4})
        b->hide();
}

void TfrmShengchanJihua::buildListPage()
{
    auto* col = new QVBoxLayout(TabSheet1);
    DBGrid1 = new DbGrid(TabSheet1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(DS_Q_SaleDetaillb);
    DBGrid1->setColumns(planColumns(false));
    DBGrid1->setCellBackgroundHook([](const DbGridRow& row, const DbGridColumn&) {
        // Rows of odd plan numbers get the band colour; all other rows get a default-constructed
        // QColor.
        return oddNumber(row.text(QStringLiteral("scgi_no"))) ? kOddPlan : QColor();
    });
    col->addWidget(DBGrid1, 1);
    connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
}

void TfrmShengchanJihua::buildDetailPage()
{
    auto* outer = new QVBoxLayout(TabSheet2);
    outer->setContentsMargins(0, 0, 0, 0);
    detailBox = new QWidget(TabSheet2);
    detailBox->setObjectName(QStringLiteral("detailBox"));
    outer->addWidget(detailBox);
    auto* col = new QVBoxLayout(detailBox);

    auto* form = new QGridLayout;
    // Each label is made the buddy of its widget and sits at column * 2, with the widget beside
    // it; column 3 therefore fills grid columns 6 and 7.
    auto add = [&](int row, int column, const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, detailBox);
        l->setBuddy(w);
        form->addWidget(l, row, column * 2);
        form->addWidget(w, row, column * 2 + 1);
    };
    DBEdit4 = edit(detailBox, QStringLiteral("DBEdit4"), DS_Shengchan, QStringLiteral("scgi_no"));
    DBEdit4->setReadOnly(true);
    DBEdit3 = edit(detailBox, QStringLiteral("DBEdit3"), DS_Shengchan, QStringLiteral("goodsnamecn"));
    DBEdit7 = edit(detailBox, QStringLiteral("DBEdit7"), DS_Shengchan, QStringLiteral("goodsspec"));
    DBEdit8 = edit(detailBox, QStringLiteral("DBEdit8"), DS_Shengchan, QStringLiteral("colorcn"));
    DBEdit9 = edit(detailBox, QStringLiteral("DBEdit9"), DS_Shengchan, QStringLiteral("unitcn"));
    for (DbEdit* e : {DBEdit3, DBEdit7, DBEdit8, DBEdit9})
        e->setReadOnly(true);
    DBEdit1 = edit(detailBox, QStringLiteral("DBEdit1"), DS_Shengchan, QStringLiteral("scgi_goodsnum"));
    DBComboBox1 = new DbComboBox(detailBox);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems({QStringLiteral("普通"), QStringLiteral("急"), QStringLiteral("加急")});
    DBComboBox1->setDataSource(DS_Shengchan, QStringLiteral("scgi_dengji"));
    DBEdit2 = edit(detailBox, QStringLiteral("DBEdit2"), DS_Shengchan, QStringLiteral("scgi_deadline"));
    // The delivery date cannot be typed; it changes only through DateTimePicker1, whose change
    // handler writes scgi_deadline.
    DBEdit2->setEnabled(false);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), detailBox);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    SpeedButton1 = new QPushButton(QStringLiteral("保  存"), detailBox);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setEnabled(false);
    add(0, 0, QStringLiteral("计划单号"), DBEdit4);
    add(0, 1, QStringLiteral("名  称"), DBEdit3);
    add(0, 2, QStringLiteral("规  格"), DBEdit7);
    add(0, 3, QStringLiteral("颜  色"), DBEdit8);
    add(1, 0, QStringLiteral("单  位"), DBEdit9);
    add(1, 1, QStringLiteral("计划量"), DBEdit1);
    add(1, 2, QStringLiteral("生产等级"), DBComboBox1);
    add(1, 3, QStringLiteral("交货日期"), DBEdit2);
    // The picker and the save button take columns 8 and 9, after the last label/widget pair in row
    // 1.
    form->addWidget(DateTimePicker1, 1, 8);
    form->addWidget(SpeedButton1, 1, 9);
    col->addLayout(form);

    DBGrid2 = new DbGrid(detailBox);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);
    DBGrid2->setRowSelect(true);
    DBGrid2->setDataSource(DS_Shengchan);
    DBGrid2->setColumns(planColumns(true));
    col->addWidget(DBGrid2, 1);

    // Never shown; it only carries the kJinru flag between showPlan and TabSheet2Show.
    Edit1 = new ModeFlagEdit(TabSheet2, QStringLiteral("Edit1"));
    Edit1->hide();

    // Both save buttons are enabled only while Q_Shengchan is editing, and the page's own 保 存 runs
    // the same handler as the tool bar's.
    bindEnabledWhileEditing(s_baocun, Q_Shengchan);
    bindEnabledWhileEditing(SpeedButton1, Q_Shengchan);
    connectGuarded(SpeedButton1, &QPushButton::clicked, this, [this] { s_baocunClick(); });
    connectGuarded(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connectGuarded(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { DateTimePicker1Change(); });
    DateTimePicker1->installEventFilter(this);
    // Index 1 is the detail page; each time it becomes current, TabSheet2Show decides whether the
    // plan is shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            guard([this] { TabSheet2Show(); });
    });
    // Hidden until a plan is opened and its flag is consumed.
    detailBox->hide();
}

bool TfrmShengchanJihua::eventFilter(QObject* watched, QEvent* event)
{
    // The event is always passed on to the base filter, whether or not the picker was entered.
    if (watched == DateTimePicker1 && entersPicker(event))
        guard([this] { DateTimePicker1Enter(); });
    return ListDetailWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- window

void TfrmShengchanJihua::FormCreate()
{
    // Both query datasets are closed before their statements are replaced; the lookup table is
    // opened only if it is not already open.
    Q_Shengchan->close();
    Q_Shengchanlb->close();
    if (!Q_ShengchanChahao->isActive())
        Q_ShengchanChahao->open();
    Q_Shengchanlb->setSql(listSql());
    Q_Shengchanlb->open();
    // The detail is opened on the literal number "kongjilu" rather than left closed, so it is
    // active before any plan is chosen.
    Q_Shengchan->setSql(QStringLiteral("select * from shengchangoodsinfo where scgi_no = ? order by id"),
                        {QStringLiteral("kongjilu")});
    Q_Shengchan->open();
    showListPage();
}

void TfrmShengchanJihua::closeDatasets()
{
    Q_Shengchan->close();
    Q_Shengchanlb->close();
    Q_wuliao->close();
    Q_ShengchanChahao->close();
}

void TfrmShengchanJihua::openPlan(const QString& number, bool markedOnly)
{
    // Closing would drop a pending edit: it is stored first, and a refused
    // store stops here.
    if (Q_Shengchan->isActive())
        Q_Shengchan->checkBrowseMode();
    Q_Shengchan->close();
    // With markedOnly, only the lines marked 选中 are read; the grid keeps that subset until the
    // plan is opened again.
    if (markedOnly)
        Q_Shengchan->setSql(QStringLiteral("select * from shengchangoodsinfo where scgi_no = ? and scgi_xuanze = ? "
                                           "order by id"),
                            {number, kChosen});
    else
        Q_Shengchan->setSql(QStringLiteral("select * from shengchangoodsinfo where scgi_no = ? order by id"), {number});
    Q_Shengchan->open();
    // Kept for SpeedButton2Click, which falls back on it when the open plan shows no line.
    m_number = number;
}

void TfrmShengchanJihua::showPlan(bool selectionButtons)
{
    // The flag is set before the switch. When the detail tab is already current, no tab change
    // happens, so TabSheet2Show is called directly; otherwise switching pages emits
    // currentChanged, which calls it.
    Edit1->set(kJinru);
    if (PageControl1->currentIndex() == 1)
        TabSheet2Show();
    else
        showDetailPage();
    s_dayin->setEnabled(true);
    // Only a double-click passes true; a plan reached through the query window keeps the marking
    // buttons hidden and insert and delete unchanged.
    if (selectionButtons) {
        for (QToolButton* b : {SpeedButton6, SpeedButton5, SpeedButton4})
            b->show();
        s_charuhang->setEnabled(true);
        s_shanchuhang->setEnabled(true);
    }
}

void TfrmShengchanJihua::DBGrid1DblClick()
{
    // Nothing happens on a closed or empty list.
    if (!Q_Shengchanlb->isActive() || Q_Shengchanlb->isEmpty())
        return;
    // Always the plan of the list's current row.
    openPlan(Q_Shengchanlb->fieldByName(QStringLiteral("scgi_no"))->asString());
    showPlan(true);
}

void TfrmShengchanJihua::s_chaxunClick()
{
    // The unique_ptr deletes the query window on every return path, including the early return on
    // cancel.
    std::unique_ptr<TfrmQShenchan> f(new TfrmQShenchan(this));
    if (Dialogs::instance().execModal(f.get()) != ModalOk)
        return;
    // The query window hands back the chosen plan number in its Edit1.
    openPlan(f->Edit1->text());
    showPlan(false);
}

// The detail page shows a plan only when one was just opened.
void TfrmShengchanJihua::TabSheet2Show()
{
    // The flag is consumed once, so a later visit to the tab without opening a plan hides the box
    // and shows the hint.
    if (Edit1->is(kJinru)) {
        Edit1->clearFlag();
        detailBox->show();
        return;
    }
    detailBox->hide();
    Dialogs::instance().message(kDoubleClick);
}

void TfrmShengchanJihua::refuseNonNumber()
{
    // Empty text is let through; any other text that parseNumber rejects throws DataError, which
    // stops the store and any move off the row.
    if (!DBEdit1->text().trimmed().isEmpty() && !parseNumber(DBEdit1->text()))
        throw DataError(QStringLiteral("计划量必须是数字"));
}

void TfrmShengchanJihua::s_baocunClick()
{
    if (!Q_Shengchan->isEditing())
        return;
    refuseNonNumber();
    Q_Shengchan->post();
    // After a successful store the cursor moves to the next line.
    Q_Shengchan->next();
}

void TfrmShengchanJihua::DateTimePicker1Enter()
{
    // The flag brackets the reset to today, so the dateChanged it causes is not written into the
    // current line.
    m_settingDate = true;
    DateTimePicker1->setDate(QDate::currentDate());
    m_settingDate = false;
}

void TfrmShengchanJihua::DateTimePicker1Change()
{
    if (m_settingDate || !Q_Shengchan->isActive() || Q_Shengchan->isEmpty())
        return;
    // Putting the line into edit mode also enables both save buttons, so the new date waits for a
    // store.
    Q_Shengchan->edit();
    Q_Shengchan->fieldByName(QStringLiteral("scgi_deadline"))->setValue(DateTimePicker1->date());
}

void TfrmShengchanJihua::s_charuhangClick()
{
    s_dayin->setEnabled(true);
    // The number is taken from the current line's scgi_no; a plan with no line on show gives empty
    // text and stops here with the message.
    const QString number = DBEdit4->text().trimmed();
    if (number.isEmpty()) {
        Dialogs::instance().message(kNoPlanNumber);
        return;
    }
    // A pending edit is stored before any line is appended.
    Q_Shengchan->checkBrowseMode();
    QStringList goods;
    {
        // The inner block deletes the goods picker, after its selected numbers are read, before
        // any line is inserted.
        std::unique_ptr<TfrmSearchGoods> f(new TfrmSearchGoods(this));
        if (Dialogs::instance().execModal(f.get()) != ModalOk)
            return;
        for (const Bookmark& b : f->selectedRows()) {
            f->Q_SearchGoods->gotoBookmark(b);
            goods << f->Q_SearchGoods->fieldByName(QStringLiteral("ourserial"))->asString();
        }
    }
    // All picked products or none; afterwards the plan as the database has it.
    try {
        // Commit is reached only after every append has been posted; any exception skips it, and
        // the catch below runs.
        Transaction tx(Q_Shengchan->database());
        for (const QString& g : goods) {
            Q_Shengchan->append();
            Q_Shengchan->fieldByName(QStringLiteral("scgi_no"))->setAsString(number);
            Q_Shengchan->fieldByName(QStringLiteral("scgi_ourserial"))->setAsString(g);
            Q_Shengchan->fieldByName(QStringLiteral("scgi_riqi"))->setValue(QDate::currentDate());
            Q_Shengchan->post();
        }
        tx.commit();
    } catch (...) {
        // The half-filled appended line is cancelled before the failure is shown.
        if (Q_Shengchan->isEditing())
            Q_Shengchan->cancel();
        showCurrentFailure(QStringLiteral("请先保存客户订单基本信息"));
        // The plan as the database has it; the failure is said once.
        try {
            // Reopening has its own try, so a second failure is only logged and the first message
            // stays the one shown.
            openPlan(number);
        } catch (...) {
            logCurrentException();
        }
        return;
    }
    // The plan is reopened as stored and the cursor placed on its first line.
    openPlan(number);
    Q_Shengchan->first();
}

void TfrmShengchanJihua::s_shanchuhangClick()
{
    if (!Q_Shengchan->isActive() || Q_Shengchan->isEmpty())
        return;
    // Nothing is deleted unless the question is answered yes.
    if (Dialogs::instance().question(QStringLiteral("您确定要删除吗？"), QStringLiteral("警告")))
        Q_Shengchan->remove();
}

void TfrmShengchanJihua::mark(const QString& text)
{
    if (!Q_Shengchan->isActive() || Q_Shengchan->isEmpty())
        return;
    // Each mark is stored at once, one line at a time.
    Q_Shengchan->edit();
    Q_Shengchan->fieldByName(QStringLiteral("scgi_xuanze"))->setAsString(text);
    Q_Shengchan->post();
}

void TfrmShengchanJihua::SpeedButton5Click()
{
    mark(kChosen);
}

void TfrmShengchanJihua::SpeedButton4Click()
{
    mark(kNotChosen);
}

void TfrmShengchanJihua::SpeedButton6Click()
{
    if (!Q_Shengchan->isActive() || Q_Shengchan->isEmpty())
        return;
    // A pending edit is stored first; all lines are then marked inside one transaction, and the
    // cursor ends past the last line.
    Q_Shengchan->checkBrowseMode();
    Transaction tx(Q_Shengchan->database());
    for (Q_Shengchan->first(); !Q_Shengchan->eof(); Q_Shengchan->next()) {
        Q_Shengchan->edit();
        Q_Shengchan->fieldByName(QStringLiteral("scgi_xuanze"))->setAsString(kChosen);
        Q_Shengchan->post();
    }
    tx.commit();
}

// The material list of the plan's marked lines: the line grid then shows
// only those lines, until the plan is opened again.
void TfrmShengchanJihua::SpeedButton2Click()
{
    if (!Q_Shengchan->isActive())
        return;
    Q_Shengchan->checkBrowseMode();
    // The number comes from the current line or, when the open plan shows none, from the last
    // number opened.
    const QString number = Q_Shengchan->isEmpty() ? m_number
                                                  : Q_Shengchan->fieldByName(QStringLiteral("scgi_no"))->asString();
    openPlan(number, true);
    QList<Demand> demands;
    // Every row is fetched first, so rowCount covers all marked lines and not only the first page.
    // Each demand pairs a line's goods number with its planned quantity.
    Q_Shengchan->fetchAll();
    const int product = Q_Shengchan->fieldByName(QStringLiteral("scgi_ourserial"))->index();
    const int quantity = Q_Shengchan->fieldByName(QStringLiteral("scgi_goodsnum"))->index();
    for (int r = 0; r < Q_Shengchan->rowCount(); ++r)
        demands << Demand{Q_Shengchan->valueAt(r, product).toString(), Q_Shengchan->valueAt(r, quantity)};

    Q_wuliao->close();
    try {
        // The callback reopens the material list on the requirement statement and reads it in
        // full.
        MaterialRequirements::run(Q_wuliao->database(), demands, false, [this] {
            Q_wuliao->setSql(TfrmQwuliao::requirementSql());
            Q_wuliao->open();
            Q_wuliao->fetchAll();
        });
    } catch (...) {
        // On failure the material list is closed and no report is shown.
        Q_wuliao->close();
        showCurrentFailure(TfrmQwuliao::runFailureText());
        return;
    }
    ReportWindow report(QStringLiteral("TfrmRwuliao"), this);
    report.preview();
}

void TfrmShengchanJihua::s_dayinClick()
{
    // A pending edit is stored before printing; the two memo lines are filled from the current
    // line only when the plan has one.
    Q_Shengchan->checkBrowseMode();
    ReportWindow report(QStringLiteral("TfrmRShengchanJihualb"), this);
    if (Q_Shengchan->isActive() && !Q_Shengchan->isEmpty()) {
        report.addMemoLine(QStringLiteral("QRMemo1"), Q_Shengchan->fieldByName(QStringLiteral("maitou"))->asString());
        report.addMemoLine(QStringLiteral("QRMemo2"), Q_Shengchan->fieldByName(QStringLiteral("beizhu"))->asString());
    }
    report.preview();
}

void TfrmShengchanJihua::SpeedButton3Click()
{
    // Exports the detail grid, whichever page is on show.
    DBGrid2Excel(DBGrid2);
}

void TfrmShengchanJihua::s_tuichuClick()
{
    // Exit closes the window with ModalCancel.
    done(ModalCancel);
}
