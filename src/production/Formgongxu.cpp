/*
 * Maintains the gongxu table of process steps per finished product in a list page and a detail
 * page. The list grid shows every product's steps, read in FormCreate into Q_ChanpinJiegoulb.
 * Double-clicking a list row loads that product's steps into Q_ChanpinJiegou on the detail page,
 * where the four bound edits change the current step. New opens an empty set and sets the hidden
 * Edit1 flag to kelmo until the next save; 添加工序 appends a row that carries the goods number shown
 * in DBEdit1. Saving posts the row and reads the product's steps again, while the list page is
 * read again only before printing.
 */
#include "production/Formgongxu.h"

#include "datamodule/goods_display_fields.h"
#include "production/return_chain.h"
#include "reports/report_window.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/edit_helpers.h"
#include "ui/exception_handler.h"
#include "ui/page_control.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace lc;

namespace {

// Shown when New is pressed while Edit1 still holds kelmo, that is, between a New and the next
// save.
const QString kBusy = QStringLiteral("先操作此笔，完成后退出再新建");
const QString kSaveFirstNew = QStringLiteral("先保存后新建");
const QString kSaveFirstDelete = QStringLiteral("先保存，然后猜可以删除");
const QString kDeleteFailed = QStringLiteral("删除失败，请和管理员联系");
// Raised by the beforePost hook of Q_ChanpinJiegou set in the constructor.
const QString kNoGoods = QStringLiteral("成品货号不能为空");
// The one parameter is a goods number, bound by openProduct; steps with the same gx_xuhao keep id
// order.
const QString kSteps = QStringLiteral("select * from gongxu where gx_ourserial = ? order by gx_xuhao, id");

// Both grids show goods number, name, spec and, last, price. The list grid (list true) puts the
// sort key before the step, and the detail grid puts the step before the sort key.
QList<DbGridColumn> columns(bool list)
{
    QList<DbGridColumn> c{{QStringLiteral("gx_ourserial"), QStringLiteral("成品货号"), 90},
                          {QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 130},
                          {QStringLiteral("goodsspec"), QStringLiteral("规 格"), 100}};
    const DbGridColumn sort(QStringLiteral("gx_xuhao"), QStringLiteral("排序号"), 60);
    const DbGridColumn step(QStringLiteral("gx_gongxu"), QStringLiteral("产品工序"), 160);
    if (list)
        c << sort << step;
    else
        c << step << sort;
    c << DbGridColumn(QStringLiteral("gx_price"), QStringLiteral("单价"), 70);
    return c;
}

} // namespace

Tfrmgongxu::Tfrmgongxu(QWidget* parent) : ListDetailWindow(parent)
{
    setObjectName(QStringLiteral("frmgongxu"));
    setWindowTitle(QStringLiteral("产品工序"));
    Q_ChanpinJiegoulb = new QueryDataset(this);
    Q_ChanpinJiegoulb->setObjectName(QStringLiteral("Q_ChanpinJiegoulb"));
    DS_Chanpinjiegoulb = new DataSource(Q_ChanpinJiegoulb, this);
    DS_Chanpinjiegoulb->setObjectName(QStringLiteral("DS_Chanpinjiegoulb"));
    Q_ChanpinJiegou = new QueryDataset(this);
    Q_ChanpinJiegou->setObjectName(QStringLiteral("Q_ChanpinJiegou"));
    DS_ChanpinJiegou = new DataSource(Q_ChanpinJiegou, this);
    DS_ChanpinJiegou->setObjectName(QStringLiteral("DS_ChanpinJiegou"));
    // Both datasets get the goods display fields on gx_ourserial before they are opened in
    // FormCreate.
    addGoodsDisplayFields(*Q_ChanpinJiegoulb, QStringLiteral("gx_ourserial"));
    addGoodsDisplayFields(*Q_ChanpinJiegou, QStringLiteral("gx_ourserial"));
    // A step without its product would be stored where no product shows it.
    Q_ChanpinJiegou->beforePost = [](Dataset& ds) {
        // A goods number of only blanks counts as empty. The throw leaves post() with the
        // DataError, so the row is not stored.
        if (ds.fieldByName(QStringLiteral("gx_ourserial"))->asString().trimmed().isEmpty())
            throw DataError(kNoGoods);
    };

    // The tool bar is built first because the stateChanged connection below uses s_baocun. The
    // pages must exist before the grids and edits are placed on them.
    buildToolBar();
    ListDetailPages pages;
    pages.listCaption = QStringLiteral("列表");
    pages.detailCaption = QStringLiteral("详细");
    createPages(pages);
    PageControl1 = pageControl();
    TabSheet1 = listPage();
    TabSheet2 = detailPage();
    buildListPage();
    buildDetailPage();
    // The tool bar save button follows every state change of Q_ChanpinJiegou and is enabled only
    // while it is editing. It starts disabled because the dataset is not open yet.
    connectGuarded(Q_ChanpinJiegou, &Dataset::stateChanged, this, [this] { s_baocun->setEnabled(saveOffered()); });
    s_baocun->setEnabled(false);
    resize(900, 600);
    // Runs last, so the datasets open only once the grids are bound to their sources.
    FormCreate();
}

Tfrmgongxu::~Tfrmgongxu() = default;

// Add and delete start disabled; double-click and New enable them.
void Tfrmgongxu::buildToolBar()
{
    QHBoxLayout* row = createToolBar(QStringLiteral("ToolBar1"));
    s_xinjian = addTool(row, QStringLiteral("s_xinjian"), QStringLiteral("新建"), QStyle::SP_FileIcon,
                        [this] { s_xinjianClick(); });
    SpeedButton7 = addTool(row, QStringLiteral("SpeedButton7"), QStringLiteral("添加工序"),
                           QStyle::SP_FileDialogDetailedView, [this] { SpeedButton7Click(); });
    SpeedButton3 = addTool(row, QStringLiteral("SpeedButton3"), QStringLiteral("删除"), QStyle::SP_TrashIcon,
                           [this] { SpeedButton3Click(); });
    s_baocun = addTool(row, QStringLiteral("s_baocun"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton,
                       [this] { s_baocunClick(); });
    // The query button does nothing.
    s_chaxun = addTool(row, QStringLiteral("s_chaxun"), QStringLiteral("查询"), QStyle::SP_FileDialogInfoView, [] {});
    s_dayin = addTool(row, QStringLiteral("s_dayin"), QStringLiteral("打印"), QStyle::SP_FileDialogContentsView,
                      [this] { s_dayinClick(); });
    exit = addTool(row, QStringLiteral("exit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton,
                   [this] { exitClick(); });
    row->addStretch(1);
    SpeedButton7->setEnabled(false);
    SpeedButton3->setEnabled(false);
}

void Tfrmgongxu::buildListPage()
{
    auto* col = new QVBoxLayout(TabSheet1);
    auto* title = new QLabel(QStringLiteral("产品工序列表"), TabSheet1);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    DBGrid2 = new DbGrid(TabSheet1);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);
    DBGrid2->setRowSelect(true);
    DBGrid2->setDataSource(DS_Chanpinjiegoulb);
    DBGrid2->setColumns(columns(true));
    col->addWidget(DBGrid2, 1);
    // A double-click on the list opens that product on the detail page.
    connectGuarded(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { DBGrid2DblClick(); });
}

void Tfrmgongxu::buildDetailPage()
{
    QWidget* page = TabSheet2;
    auto* col = new QVBoxLayout(page);
    auto* title = new QLabel(QStringLiteral("产品工序详细"), page);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    DBGrid1 = new DbGrid(page);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(DS_ChanpinJiegou);
    DBGrid1->setColumns(columns(false));
    col->addWidget(DBGrid1, 1);

    auto* form = new QGridLayout;
    // Places the caption in layout column 2×column and the edit in 2×column+1; for example, add(1,
    // 1, …) puts the price caption in column 2 and its edit in column 3. Both widgets go into
    // m_editors so showEditors hides or shows them together.
    auto add = [&](int row, int column, const QString& caption, const QString& name, const QString& field) {
        auto* l = new QLabel(caption, page);
        auto* e = new DbEdit(page);
        e->setObjectName(name);
        e->setDataSource(DS_ChanpinJiegou, field);
        form->addWidget(l, row, column * 2);
        form->addWidget(e, row, column * 2 + 1);
        m_editors << l << e;
        return e;
    };
    DBEdit1 = add(0, 0, QStringLiteral("成品货号"), QStringLiteral("DBEdit1"), QStringLiteral("gx_ourserial"));
    DBEdit4 = add(0, 1, QStringLiteral("排序号"), QStringLiteral("DBEdit4"), QStringLiteral("gx_xuhao"));
    DBEdit3 = add(1, 0, QStringLiteral("产品工序"), QStringLiteral("DBEdit3"), QStringLiteral("gx_gongxu"));
    DBEdit2 = add(1, 1, QStringLiteral("单  价"), QStringLiteral("DBEdit2"), QStringLiteral("gx_price"));
    SpeedButton1 = new QPushButton(QStringLiteral("保  存"), page);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    // Row 1, column 4 is to the right of the price edit in column 3.
    form->addWidget(SpeedButton1, 1, 4);
    col->addLayout(form);
    // This save button is enabled only while Q_ChanpinJiegou is editing, like the tool bar one.
    bindEnabledWhileEditing(SpeedButton1, Q_ChanpinJiegou);
    connectGuarded(SpeedButton1, &QPushButton::clicked, this, [this] { s_baocunClick(); });
    // The chain runs goods number, sort key, step, price and ends at the save button.
    new ReturnChain(this, {DBEdit1, DBEdit4, DBEdit3, DBEdit2, SpeedButton1});

    // Hidden holder of the New flag: set to kelmo in s_xinjianClick and cleared in s_baocunClick.
    Edit1 = new ModeFlagEdit(page, QStringLiteral("Edit1"));
    Edit1->hide();
    // The edits stay hidden until a double-click or New opens a product.
    showEditors(false);
}

void Tfrmgongxu::FormCreate()
{
    guard([&] {
        // By product, each product's steps in their order (as printed).
        Q_ChanpinJiegoulb->setSql(QStringLiteral("select * from gongxu order by gx_ourserial, gx_xuhao, id"));
        Q_ChanpinJiegoulb->open();
        // This first holds every product's steps; it is reopened for one product before the detail
        // page is used, by the double-click or by New.
        Q_ChanpinJiegou->setSql(QStringLiteral("select * from gongxu order by gx_xuhao, id"));
        Q_ChanpinJiegou->open();
        showListPage();
    });
}

void Tfrmgongxu::closeDatasets()
{
    // The steps on show close before the list.
    Q_ChanpinJiegou->close();
    Q_ChanpinJiegoulb->close();
}

void Tfrmgongxu::showEditors(bool on)
{
    for (QWidget* w : m_editors)
        w->setVisible(on);
}

void Tfrmgongxu::openProduct(const QString& goods)
{
    // Closed before the SQL and its goods-number parameter are replaced, then reopened.
    Q_ChanpinJiegou->close();
    Q_ChanpinJiegou->setSql(kSteps, {goods});
    Q_ChanpinJiegou->open();
}

void Tfrmgongxu::DBGrid2DblClick()
{
    // Nothing happens on a closed or empty list.
    if (!Q_ChanpinJiegoulb->isActive() || Q_ChanpinJiegoulb->isEmpty())
        return;
    showDetailPage();
    // The list's current row picks the product.
    openProduct(Q_ChanpinJiegoulb->fieldByName(QStringLiteral("gx_ourserial"))->asString());
    showEditors(true);
    SpeedButton3->setEnabled(true);
    SpeedButton7->setEnabled(true);
}

void Tfrmgongxu::s_xinjianClick()
{
    // A new product is still unsaved while the flag holds kelmo, so a second New is refused.
    if (Edit1->is(QStringLiteral("kelmo"))) {
        Dialogs::instance().message(kBusy);
        return;
    }
    showEditors(false);
    SpeedButton3->setEnabled(true);
    SpeedButton7->setEnabled(true);
    // A pending step row must be saved first. The edits are already hidden and the buttons enabled
    // at this point.
    if (saveOffered()) {
        Dialogs::instance().message(kSaveFirstNew);
        return;
    }
    showDetailPage();
    // An empty set: typing into it starts the new product's first step.
    openProduct(QStringLiteral("kongjilu"));
    showEditors(true);
    // New mode starts only once the empty set is open; the flag is cleared by the next save.
    Edit1->set(QStringLiteral("kelmo"));
    DBEdit1->setFocus();
}

void Tfrmgongxu::SpeedButton7Click()
{
    // The goods number is read before append, because append moves DBEdit1 to the new row, where
    // gx_ourserial is still blank.
    const QString goods = DBEdit1->text();
    Q_ChanpinJiegou->append();
    Q_ChanpinJiegou->fieldByName(QStringLiteral("gx_ourserial"))->setAsString(goods);
    DBEdit4->setFocus();
}

void Tfrmgongxu::s_baocunClick()
{
    // The flag is cleared before post, so a post that throws, for example kNoGoods, still ends New
    // mode.
    Edit1->clearFlag();
    // The typed goods number is kept in case the set is empty after the post.
    QString goods = DBEdit1->text();
    Q_ChanpinJiegou->post();
    // Otherwise the current row's goods number, as just saved, picks the steps to show.
    if (Q_ChanpinJiegou->isActive() && !Q_ChanpinJiegou->isEmpty())
        goods = Q_ChanpinJiegou->fieldByName(QStringLiteral("gx_ourserial"))->asString();
    // The list page keeps what it showed; the product's steps are shown anew
    // in their order.
    openProduct(goods);
}

void Tfrmgongxu::SpeedButton3Click()
{
    // A delete is refused while a step row is pending.
    if (saveOffered()) {
        Dialogs::instance().message(kSaveFirstDelete);
        return;
    }
    if (!Q_ChanpinJiegou->isActive() || Q_ChanpinJiegou->isEmpty())
        return;
    if (!Dialogs::instance().question(QStringLiteral("您确定要删除吗？"), QStringLiteral("警告")))
        return;
    try {
        // A DataError from the delete is reported with kDeleteFailed; other exceptions pass on to
        // the caller.
        Q_ChanpinJiegou->remove();
    } catch (const DataError&) {
        showCurrentFailure(kDeleteFailed);
    }
}

void Tfrmgongxu::s_dayinClick()
{
    // The print shows every product's steps as stored now, also those saved
    // since the window opened.
    Q_ChanpinJiegoulb->refresh();
    // The report is identified by the name TfrmRgongxu and shown as a preview, modal to this
    // window.
    ReportWindow report(QStringLiteral("TfrmRgongxu"), this);
    report.preview();
}

void Tfrmgongxu::exitClick()
{
    // The window closes with the cancel result; closeDatasets is the override that closes the
    // datasets.
    done(ModalCancel);
}
