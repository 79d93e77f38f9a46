/*
 * Maintains the chanpinjiegou table, where each row ties a finished good's number (cpjg_ourserial)
 * to one component goods number (cpjg_bourserial) with a sort number, ratio and remark. The list
 * page shows each finished-good number once, and double-clicking one loads its rows into the
 * detail dataset through openProduct. Components are added in bulk from a goods picker inside one
 * transaction, and saving a row posts it by moving to the next one. When the data module exists,
 * lookup fields pull name, spec, unit and colour from its tables. Edit boxes are shown and hidden
 * together with their captions through m_captions, and Enter moves focus from ratio to remark to
 * the save button through the event filter.
 */
#include "masterdata/Chanpinjiegou.h"

#include "data/errors.h"
#include "datamodule/Datamodal.h"
#include "masterdata/Formminisearch.h"
#include "masterdata/Formsearchgoods.h"
#include "reports/report_window.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/grid_export.h"
#include "ui/grid_wheel.h"
#include "ui/page_control.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kTable = QStringLiteral("chanpinjiegou");
const QString kProduct = QStringLiteral("cpjg_ourserial");
const QString kComponent = QStringLiteral("cpjg_bourserial");
// Sort numbers are text ("10" before "2"); rows without one come first on
// either database, then in the order they were added.
const QString kBySortNumber = QStringLiteral(" order by coalesce(cpjg_xuhao, ''), id");
// Used right after components are added, so the new rows show at the end in the order they were
// stored.
const QString kByEntry = QStringLiteral(" order by id");

const QString kSaveBeforeNew = QStringLiteral("先保存后新建");
const QString kSaveBeforeDelete = QStringLiteral("先保存，然后猜可以删除");
const QString kNoProduct = QStringLiteral("请先新建成品货号，然后再添加商品");
const QString kNoComponent = QStringLiteral("要先按插入行按钮，选择产对应半成品，然后再安保持按钮");
const QString kDeleteFailed = QStringLiteral("删除失败，请和管理员联系");

// The title of a page, as large and bold as the other windows' titles.
QLabel* pageTitle(const QString& text, QWidget* page)
{
    // 1.6 times the label's default size, e.g. 9 points becomes 14.4.
    auto* l = new QLabel(text, page);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Both the main Return key and the keypad Enter key count.
bool isEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TfrmChanpinJiegou::TfrmChanpinJiegou(QWidget* parent) : lc::ListDetailWindow(parent)
{
    setObjectName(QStringLiteral("frmChanpinJiegou"));
    setWindowTitle(QStringLiteral("产品结构"));
    resize(700, 550);

    // ---- datasets ----
    Q_ChanpinJiegou = new lc::QueryDataset(this);
    Q_ChanpinJiegou->setObjectName(QStringLiteral("Q_ChanpinJiegou"));
    // Until a product is opened the detail dataset holds every row of the table.
    Q_ChanpinJiegou->setSql(QStringLiteral("select * from chanpinjiegou") + kBySortNumber);
    if (DM) {
        // Each lookup matches the component number against T_GoodsDetail's ourserial; an empty
        // label leaves the field's default label.
        auto goods = [&](const QString& name, const QString& result, lc::ColumnType type, int size,
                         const QString& label) {
            lc::Field* f = Q_ChanpinJiegou->addLookupField(name, kComponent, DM->T_GoodsDetail,
                                                           QStringLiteral("ourserial"), result, type, size);
            if (!label.isEmpty())
                f->setDisplayLabel(label);
        };
        goods(QStringLiteral("goodsgamecn"), QStringLiteral("goodsnamecn"), lc::ColumnType::Text, 50,
              QStringLiteral("名 称"));
        goods(QStringLiteral("goodsspec"), QStringLiteral("goodsspec"), lc::ColumnType::Text, 40,
              QStringLiteral("规 格"));
        // uniten and goodscolor are kept as lookup keys for the unitcn and colorcn fields below.
        goods(QStringLiteral("uniten"), QStringLiteral("uniten"), lc::ColumnType::Integer, 0, {});
        goods(QStringLiteral("goodscolor"), QStringLiteral("goodscolor"), lc::ColumnType::Integer, 0, {});
        // A lookup keyed on another lookup: the unit id found for the component is matched against
        // T_Unit.id.
        Q_ChanpinJiegou
            ->addLookupField(QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit, QStringLiteral("id"),
                             QStringLiteral("unit_cn"), lc::ColumnType::Text, 20)
            ->setDisplayLabel(QStringLiteral("单 位"));
        Q_ChanpinJiegou->addLookupField(QStringLiteral("colorcn"), QStringLiteral("goodscolor"), DM->T_Color,
                                        QStringLiteral("ID"), QStringLiteral("Color_Cn"), lc::ColumnType::Text, 20);
    }
    DS_ChanpinJiegou = new lc::DataSource(Q_ChanpinJiegou, this);
    DS_ChanpinJiegou->setObjectName(QStringLiteral("DS_ChanpinJiegou"));

    Q_ChanpinJiegoulb = new lc::QueryDataset(this);
    Q_ChanpinJiegoulb->setObjectName(QStringLiteral("Q_ChanpinJiegoulb"));
    Q_ChanpinJiegoulb->setReadOnly(true);
    // distinct gives one list row per finished good, however many components it has.
    Q_ChanpinJiegoulb->setSql(QStringLiteral("select distinct cpjg_ourserial from chanpinjiegou order by cpjg_ourserial"));
    DS_Chanpinjiegoulb = new lc::DataSource(Q_ChanpinJiegoulb, this);
    DS_Chanpinjiegoulb->setObjectName(QStringLiteral("DS_Chanpinjiegoulb"));

    // ---- tool bar ----
    QHBoxLayout* bar = createToolBar(QStringLiteral("ToolBar1"));
    s_xinjian = addTool(bar, QStringLiteral("s_xinjian"), QStringLiteral("新建"), QStyle::SP_FileIcon,
                        [this] { s_xinjianClick(); });
    SpeedButton7 = addTool(bar, QStringLiteral("SpeedButton7"), QStringLiteral("插入行"),
                           QStyle::SP_FileDialogDetailedView, [this] { SpeedButton7Click(); });
    SpeedButton3 = addTool(bar, QStringLiteral("SpeedButton3"), QStringLiteral("删除行"), QStyle::SP_TrashIcon,
                           [this] { SpeedButton3Click(); });
    s_baocun = addTool(bar, QStringLiteral("s_baocun"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton,
                       [this] { s_baocunClick(); });
    s_chaxun = addTool(bar, QStringLiteral("s_chaxun"), QStringLiteral("查询"), QStyle::SP_FileDialogInfoView,
                       [this] { s_chaxunClick(); });
    s_dayin = addTool(bar, QStringLiteral("s_dayin"), QStringLiteral("打印"), QStyle::SP_FileDialogContentsView,
                      [this] { s_dayinClick(); });
    SpeedButton2 = addTool(bar, QStringLiteral("SpeedButton2"), QStringLiteral("excel导出"),
                           QStyle::SP_DialogSaveButton, [this] { SpeedButton2Click(); });
    exit = addTool(bar, QStringLiteral("exit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton,
                   [this] { exitClick(); });
    bar->addStretch(1);
    // Insert, delete, save and export wait for "新建" or a product opened from the list.
    SpeedButton7->setEnabled(false);
    SpeedButton3->setEnabled(false);
    s_baocun->setEnabled(false);
    SpeedButton2->setEnabled(false);

    // ---- pages ----
    lc::ListDetailPages pages;
    pages.listCaption = QStringLiteral("列表");
    pages.detailCaption = QStringLiteral("详细");
    createPages(pages);
    PageControl1 = pageControl();
    TabSheet1 = listPage();
    TabSheet2 = detailPage();

    auto* listCol = new QVBoxLayout(TabSheet1);
    listCol->addWidget(pageTitle(QStringLiteral("产品结构列表"), TabSheet1));
    DBGrid2 = new lc::DbGrid(TabSheet1);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);
    DBGrid2->setRowSelect(true);
    DBGrid2->setDataSource(DS_Chanpinjiegoulb);
    DBGrid2->setColumns({lc::DbGridColumn(kProduct, QStringLiteral("成品货号"), 160)});
    listCol->addWidget(DBGrid2, 1);
    lc::connectGuarded(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { DBGrid2DblClick(); });

    buildDetailPage();
    showDetailPage();

    // Both save buttons, toolbar and detail page, are enabled exactly while the detail dataset is
    // editing.
    lc::connectGuarded(Q_ChanpinJiegou, &lc::Dataset::stateChanged, this, [this] { DS_ChanpinJiegouStateChange(); });

    // The mouse wheel moves the grids one row per notch while the window shows.
    lc::installGridWheel(this);

    // Datasets are opened last, after lookups, grids and sources are wired to them.
    lc::guard([this] { FormCreate(); });
}

TfrmChanpinJiegou::~TfrmChanpinJiegou() = default;

void TfrmChanpinJiegou::buildDetailPage()
{
    auto* col = new QVBoxLayout(TabSheet2);
    col->addWidget(pageTitle(QStringLiteral("产品结构详细"), TabSheet2));

    DBGrid1 = new lc::DbGrid(TabSheet2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setRowSelect(true);
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSource(DS_ChanpinJiegou);
    DBGrid1->setColumns({
        lc::DbGridColumn(QStringLiteral("cpjg_xuhao"), QStringLiteral("排序号"), 60),
        lc::DbGridColumn(kComponent, QStringLiteral("物料号"), 100),
        lc::DbGridColumn(QStringLiteral("goodsgamecn"), QStringLiteral("名 称"), 120),
        lc::DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"), 90),
        lc::DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"), 60),
        lc::DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单 位"), 44),
        lc::DbGridColumn(QStringLiteral("cpjg_num"), QStringLiteral("比例"), 60),
        lc::DbGridColumn(QStringLiteral("cpjg_memo"), QStringLiteral("备注"), 140),
    });
    col->addWidget(DBGrid1, 1);

    auto* grid = new QGridLayout;
    auto edit = [&](const char* name, const QString& field, const QString& caption, int row, int column) {
        auto* l = new QLabel(caption, TabSheet2);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* e = new lc::DbEdit(TabSheet2);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(DS_ChanpinJiegou, field);
        grid->addWidget(l, row, column);
        grid->addWidget(e, row, column + 1);
        // m_captions maps each editor to its label so setEditVisible can hide or show the pair.
        m_captions.insert(e, l);
        return e;
    };
    DBEdit1 = edit("DBEdit1", kProduct, QStringLiteral("成品货号"), 0, 0);
    DBEdit4 = edit("DBEdit4", QStringLiteral("cpjg_xuhao"), QStringLiteral("排序号"), 0, 2);
    DBEdit3 = edit("DBEdit3", QStringLiteral("cpjg_num"), QStringLiteral("比 例"), 1, 0);
    DBEdit2 = edit("DBEdit2", QStringLiteral("cpjg_memo"), QStringLiteral("备  注"), 1, 2);
    SpeedButton1 = new QPushButton(QStringLiteral("保  存"), TabSheet2);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setEnabled(false);
    grid->addWidget(SpeedButton1, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    col->addLayout(grid);
    // All four editors stay hidden until "新建", the picker or a product from the list shows them.
    for (lc::DbEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        setEditVisible(e, false);
    lc::connectGuarded(SpeedButton1, &QPushButton::clicked, this, [this] { s_baocunClick(); });
    // Enter in the ratio and remark boxes is caught in eventFilter to move focus onward.
    DBEdit3->installEventFilter(this);
    DBEdit2->installEventFilter(this);
}

void TfrmChanpinJiegou::setEditVisible(lc::DbEdit* edit, bool visible)
{
    edit->setVisible(visible);
    // An editor with no recorded label just toggles itself.
    if (QLabel* l = m_captions.value(edit))
        l->setVisible(visible);
}

void TfrmChanpinJiegou::FormCreate()
{
    Q_ChanpinJiegou->open();
    Q_ChanpinJiegoulb->open();
}

void TfrmChanpinJiegou::closeDatasets()
{
    Q_ChanpinJiegou->close();
    Q_ChanpinJiegoulb->close();
}

void TfrmChanpinJiegou::DS_ChanpinJiegouStateChange()
{
    const bool editing = Q_ChanpinJiegou->isEditing();
    s_baocun->setEnabled(editing);
    SpeedButton1->setEnabled(editing);
}

void TfrmChanpinJiegou::exitClick()
{
    close();
}

void TfrmChanpinJiegou::openProduct(const QString& product, const QString& order)
{
    Q_ChanpinJiegou->close();
    // The number is bound as a parameter; order is kBySortNumber or kByEntry.
    Q_ChanpinJiegou->setSql(QStringLiteral("select * from chanpinjiegou where cpjg_ourserial = ?") + order, {product});
    Q_ChanpinJiegou->open();
}

// A new structure: an empty, editable result in which the finished good's
// number is typed; its components come from the picker (SpeedButton7).
void TfrmChanpinJiegou::s_xinjianClick()
{
    // Editors are hidden and insert/delete enabled before the save check, so this happens even
    // when the new structure is refused.
    for (lc::DbEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        setEditVisible(e, false);
    SpeedButton3->setEnabled(true);
    SpeedButton7->setEnabled(true);
    if (s_baocun->isEnabled()) {
        lc::Dialogs::instance().message(kSaveBeforeNew);
        return;
    }
    showDetailPage();
    Q_ChanpinJiegou->close();
    // Filters on the fixed number kongjilu, after which DBEdit1 is the only visible editor, for
    // typing the finished good's number.
    Q_ChanpinJiegou->setSql(QStringLiteral("select * from chanpinjiegou where cpjg_ourserial = ?"),
                            {QStringLiteral("kongjilu")});
    Q_ChanpinJiegou->open();
    setEditVisible(DBEdit1, true);
    DBEdit1->setFocus();
}

// Adds one row per goods picked, for the finished good in DBEdit1; the
// ratio, sort number and remark are typed afterwards.
void TfrmChanpinJiegou::SpeedButton7Click()
{
    // The three row editors are shown and print enabled before the check for a finished-good
    // number.
    for (lc::DbEdit* e : {DBEdit2, DBEdit3, DBEdit4})
        setEditVisible(e, true);
    s_dayin->setEnabled(true);
    if (DBEdit1->text().isEmpty()) {
        lc::Dialogs::instance().message(kNoProduct);
        return;
    }
    std::unique_ptr<TfrmSearchGoods> picker(new TfrmSearchGoods(this));
    picker->Q_SearchGoods->close();
    // The picker is reset to every goods row in number order, whatever it queried before.
    picker->Q_SearchGoods->setSql(QStringLiteral("select * from goodsdetail order by ourserial"));
    picker->Q_SearchGoods->open();

    // Read before cancel, which discards the typed row and the number in it.
    QString product = DBEdit1->text();
    // The row started by typing the number is given up: the number lives on
    // in the component rows.
    Q_ChanpinJiegou->cancel();
    if (lc::Dialogs::instance().execModal(picker.get()) != lc::ModalOk)
        return;
    // One bookmark per picked goods row; each is visited in the loop to read its number.
    const QList<lc::Bookmark> picked = picker->selectedRows();
    {
        // Rows are posted one by one and committed only after the last; on any failure a row still
        // in edit is cancelled and the error passed on.
        lc::Transaction tx(Q_ChanpinJiegou->database());
        try {
            for (const lc::Bookmark& b : picked) {
                picker->Q_SearchGoods->gotoBookmark(b);
                Q_ChanpinJiegou->append();
                Q_ChanpinJiegou->fieldByName(kProduct)->setAsString(product);
                product = Q_ChanpinJiegou->fieldByName(kProduct)->asString();   // as stored (cut to width)
                Q_ChanpinJiegou->fieldByName(kComponent)
                    ->setAsString(picker->Q_SearchGoods->fieldByName(QStringLiteral("ourserial"))->asString());
                Q_ChanpinJiegou->post();
            }
            // With nothing picked the commit stores nothing and the product is reopened as typed.
            tx.commit();
        } catch (...) {
            if (Q_ChanpinJiegou->isEditing())
                Q_ChanpinJiegou->cancel();
            throw;
        }
    }
    // Reopens only this product's rows in entry order, then puts the cursor in the ratio box.
    openProduct(product, kByEntry);
    DBEdit3->setFocus();
}

// Posts the current row by moving on to the next, so that the next row's
// ratio can be typed at once (on the last row it stays current).
void TfrmChanpinJiegou::s_baocunClick()
{
    // What is typed in the edit boxes reaches the row first (a text the
    // ratio's parser refuses stops here, the row stays in edit).
    if (Q_ChanpinJiegou->isEditing())
        emit Q_ChanpinJiegou->updateRecord();
    // A row without a component number is refused and stays as it is.
    if (!Q_ChanpinJiegou->isActive() || Q_ChanpinJiegou->fieldByName(kComponent)->asString().isEmpty()) {
        lc::Dialogs::instance().message(kNoComponent);
        return;
    }
    // Moving to the next row posts the current one.
    Q_ChanpinJiegou->next();
    DBEdit3->setFocus();
}

void TfrmChanpinJiegou::SpeedButton3Click()
{
    // Refused while a row is in edit, so an unsaved row is never deleted along with the current
    // one.
    if (s_baocun->isEnabled()) {
        lc::Dialogs::instance().message(kSaveBeforeDelete);
        return;
    }
    if (!Q_ChanpinJiegou->isActive() || Q_ChanpinJiegou->isEmpty())
        return;
    if (!lc::Dialogs::instance().question(QStringLiteral("您确定要删除吗？"), QStringLiteral("警告")))
        return;
    try {
        // A DataError is reported with kDeleteFailed; other exceptions go on up.
        Q_ChanpinJiegou->remove();
    } catch (const lc::DataError&) {
        lc::showCurrentFailure(kDeleteFailed);
    }
}

void TfrmChanpinJiegou::DBGrid2DblClick()
{
    if (!Q_ChanpinJiegoulb->isActive() || Q_ChanpinJiegoulb->isEmpty())
        return;
    showDetailPage();
    // An opened product is sorted by sort number, unlike the entry order used after adding.
    openProduct(Q_ChanpinJiegoulb->fieldByName(kProduct)->asString(), kBySortNumber);
    for (lc::DbEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        setEditVisible(e, true);
    SpeedButton3->setEnabled(true);
    SpeedButton2->setEnabled(true);
    // Delete, export and insert become available once a product is open.
    SpeedButton7->setEnabled(true);
}

// Lists the products whose number contains the typed text (any case; an
// empty text lists every product with a structure).
void TfrmChanpinJiegou::s_chaxunClick()
{
    std::unique_ptr<TfrmMiniSearch> dlg(new TfrmMiniSearch(this));
    dlg->setFieldCaptions({QStringLiteral("成品料号")});
    // The dialog's result is not checked; whatever text it holds after closing is searched.
    lc::Dialogs::instance().execModal(dlg.get());
    const QString text = dlg->searchText();
    const lc::Dialect& dialect = Q_ChanpinJiegoulb->database().dialect();
    Q_ChanpinJiegoulb->close();
    // The dialect supplies the case-insensitive LIKE and the contains pattern, and the text is
    // bound as a parameter, not spliced into the SQL.
    Q_ChanpinJiegoulb->setSql(QStringLiteral("select distinct cpjg_ourserial from chanpinjiegou where ")
                                  + dialect.likeInsensitive(kProduct, QStringLiteral("?"))
                                  + QStringLiteral(" order by cpjg_ourserial"),
                              {lc::Dialect::containsPattern(text)});
    Q_ChanpinJiegoulb->open();
}

void TfrmChanpinJiegou::s_dayinClick()
{
    lc::ReportWindow report(QStringLiteral("TfrmRchanpinjiegou"), this);
    report.preview();
}

void TfrmChanpinJiegou::SpeedButton2Click()
{
    // Exports the detail grid, the components of the open product, not the list.
    lc::DBGrid2Excel(DBGrid1);
}

void TfrmChanpinJiegou::DBEdit3KeyPress(QChar key)
{
    // Enter in the ratio box moves to the remark box.
    if (key == QLatin1Char('\r'))
        DBEdit2->setFocus();
}

void TfrmChanpinJiegou::DBEdit2KeyPress(QChar key)
{
    // Enter in the remark box moves to the detail page's save button.
    if (key == QLatin1Char('\r'))
        SpeedButton1->setFocus();
}

bool TfrmChanpinJiegou::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in these two boxes is consumed here so the edit and the window never see it; every
    // other event goes to the base class.
    if (isEnter(event) && (watched == DBEdit3 || watched == DBEdit2)) {
        lc::guard([&] { watched == DBEdit3 ? DBEdit3KeyPress(QLatin1Char('\r')) : DBEdit2KeyPress(QLatin1Char('\r')); });
        return true;
    }
    return lc::ListDetailWindow::eventFilter(watched, event);
}
