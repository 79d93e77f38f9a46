/*
 * A goods master dialog. Q_List selects everything from the configured table in the configured
 * order, and dsList feeds both the read-only list grid and the data-aware editors on the detail
 * page. The toolbar drives new, save, delete, search, print and Excel export. Table, object name
 * and order come from a GoodsTable, so a subclass can reuse the window on another table and
 * replace postGoods(), removeGoods() and closeMore(). Save is enabled only while Q_List is
 * editing, page changes and closing go through FormCloseQuery(), and after a save the list is
 * reopened and located on the saved number.
 */
#include "masterdata/Formgoods.h"

#include "datamodule/Datamodal.h"
#include "datamodule/goods_display_fields.h"
#include "common/number_format.h"
#include "data/database.h"
#include "masterdata/Formsearchgood.h"
#include "reports/report_window.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/edit_helpers.h"
#include "ui/exception_handler.h"
#include "ui/grid_export.h"
#include "ui/grid_wheel.h"
#include "ui/page_control.h"
#include "ui/tool_bar.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Checked against the category lookup's displayed text, not against the field value.
const QString kNoCategory = QStringLiteral("请输入商品类别");
// Shown for every DataError from postGoods(), whether the row is then kept or given up.
const QString kPostRefused = QStringLiteral("单位或者商标或者颜色或者类别不正确");
// Used both when there is no current row and as the heading above the database's reason.
const QString kDeleteFailed = QStringLiteral("删除商品失败，请先选中要删除的商品！  ");

} // namespace

// The public window uses the goods table "goodsdetail", listed by ourserial.
TfrmGoods::TfrmGoods(QWidget* parent)
    : TfrmGoods({QStringLiteral("frmGoods"), QStringLiteral("goodsdetail"), QStringLiteral(" order by ourserial")},
                parent)
{
    lc::guard([this] { FormCreate(); });
}

// The window without its FormCreate(): the class that is built last opens it.
TfrmGoods::TfrmGoods(const GoodsTable& table, QWidget* parent) : QDialog(parent), m_table(table)
{
    // Runs while only TfrmGoods is built, so a subclass must adjust the widgets made here
    // (columns, labels, bindings) in its own constructor body afterwards.
    buildWindow();
}

void TfrmGoods::buildWindow()
{
    setObjectName(m_table.objectName);
    setWindowTitle(QStringLiteral("商品库管理"));
    // Fixed starting geometry: 820 x 680 at left 50, top 0.
    resize(820, 680);
    move(50, 0);

    // ---- datasets ----
    Q_List = new lc::QueryDataset(this);
    Q_List->setObjectName(QStringLiteral("Q_List"));
    // Plain concatenation, so orderBy must begin with a space or be empty, e.g. "select * from
    // goodsdetail order by ourserial".
    Q_List->setSql(QStringLiteral("select * from ") + m_table.table + m_table.orderBy);
    lc::addGoodsNameFields(*Q_List);
    dsList = new lc::DataSource(Q_List, this);
    dsList->setObjectName(QStringLiteral("dsList"));
    // Q_Pic gets no SQL here; in this class it is only closed in FormClose().
    Q_Pic = new lc::QueryDataset(this);
    Q_Pic->setObjectName(QStringLiteral("Q_Pic"));

    // ---- toolbar ----
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    buildToolbar(bar);

    // ---- pages ----
    tsShangPing = new lc::PageControl(this);
    tsShangPing->setObjectName(QStringLiteral("tsShangPing"));
    // The pages are created without a parent; addTab gives them the page control as their parent.
    ShangPingList = new QWidget;
    ShangPingList->setObjectName(QStringLiteral("ShangPingList"));
    ShangPingDetail = new QWidget;
    ShangPingDetail->setObjectName(QStringLiteral("ShangPingDetail"));
    tsShangPing->addTab(ShangPingList, QStringLiteral("商品列表"));
    tsShangPing->addTab(ShangPingDetail, QStringLiteral("详细资料"));

    DBGrid1 = new lc::DbGrid(ShangPingList);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The list is read-only, so rows are only edited through the detail page.
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(dsList);
    DBGrid1->setColumns({
        {QStringLiteral("ourserial"), QStringLiteral("货 号"), 130},
        {QStringLiteral("goodsnamecn"), QStringLiteral("中 文 名"), 200},
        {QStringLiteral("goodsspec"), QStringLiteral("规    格"), 150},
        {QStringLiteral("colorcn"), QStringLiteral("颜色"), 80},
        {QStringLiteral("unitcn"), QStringLiteral("单位"), 60},
        {QStringLiteral("goodsnum"), QStringLiteral("库存数量"), 90},
        {QStringLiteral("total"), QStringLiteral("金额"), 90},
    });
    // The total column stays in the grid but hidden; only the hidden SpeedButton2 fills it.
    DBGrid1->setColumnVisible(DBGrid1->columnIndex(QStringLiteral("total")), false);
    // The hook ignores the column, so every cell of an out-of-range goods is coloured and the
    // whole row shows red.
    DBGrid1->setCellColorHook([this](const lc::DbGridRow& row, const lc::DbGridColumn& column) {
        return DBGrid1DrawColumnCell(row, column);
    });
    auto* listLay = new QVBoxLayout(ShangPingList);
    listLay->setContentsMargins(2, 2, 2, 2);
    listLay->addWidget(DBGrid1);

    buildDetailPage();

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(bar);
    main->addWidget(tsShangPing, 1);

    // ---- handlers ----
    tsShangPing->canChange = [this](int, int) { return tsShangPingChanging(); };
    lc::connectGuarded(DBGrid1, &lc::DbGrid::doubleClicked, this, [this] { DBGrid1DblClick(); });
    // Watches Q_List's own stateChanged signal, which drives the Save button's enabled state.
    lc::connectGuarded(Q_List, &lc::Dataset::stateChanged, this, [this] { dsListStateChange(); });
    // Choosing a unit puts the row into edit mode so the choice is kept as a change.
    lc::connectGuarded(DBLookupComboBox1, &QComboBox::activated, this,
                       [this] { DBLookupComboBox1Click(); });
    lc::connectGuarded(s_xinjian, &QToolButton::clicked, this, [this] { s_xinjianClick(); });
    lc::connectGuarded(s_shanchuhang, &QToolButton::clicked, this, [this] { s_shanchuhangClick(); });
    lc::connectGuarded(s_baocun, &QToolButton::clicked, this, [this] { s_baocunClick(); });
    lc::connectGuarded(s_chaxun, &QToolButton::clicked, this, [this] { s_chaxunClick(); });
    lc::connectGuarded(s_dayin, &QToolButton::clicked, this, [this] { s_dayinClick(); });
    lc::connectGuarded(s_tuichu, &QToolButton::clicked, this, [this] { s_tuichuClick(); });
    lc::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    lc::connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    lc::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });

    // The mouse wheel moves the list one row per notch while the window shows.
    lc::installGridWheel(this);

    lc::guard([this] { FormCreate(); });
}

TfrmGoods::~TfrmGoods() = default;

void TfrmGoods::buildToolbar(QWidget* bar)
{
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(0, 0, 0, 0);
    s_xinjian = lc::addToolButton(lay, "s_xinjian", QStringLiteral("新建"), QStyle::SP_FileIcon);
    s_shanchuhang = lc::addToolButton(lay, "s_shanchuhang", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    s_baocun = lc::addToolButton(lay, "s_baocun", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    s_chaxun = lc::addToolButton(lay, "s_chaxun", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    s_dayin = lc::addToolButton(lay, "s_dayin", QStringLiteral("打印"), QStyle::SP_FileDialogDetailedView);
    SpeedButton1 = lc::addToolButton(lay, "SpeedButton1", QStringLiteral("导出到excel"),
                                     QStyle::SP_DialogSaveButton);
    SpeedButton2 = lc::addToolButton(lay, "SpeedButton2", QStringLiteral("刷新金额"), QStyle::SP_BrowserReload);
    SpeedButton3 = lc::addToolButton(lay, "SpeedButton3", QStringLiteral("合计金额"),
                                     QStyle::SP_FileDialogInfoView);
    // A plain red-text button with no icon. It acts as the display for the sum computed by
    // SpeedButton3.
    SpeedButton5 = new QToolButton(bar);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setAutoRaise(true);
    SpeedButton5->setStyleSheet(QStringLiteral("color: #ff0000;"));
    lay->addWidget(SpeedButton5);
    lay->addStretch();
    s_tuichu = lc::addToolButton(lay, "s_tuichu", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    // The amount buttons and the sum display start hidden.
    SpeedButton2->hide();
    SpeedButton3->hide();
    SpeedButton5->hide();
    // Save starts disabled and is enabled by dsListStateChange() once Q_List edits.
    s_baocun->setEnabled(false);
}

void TfrmGoods::buildDetailPage()
{
    // The detail page's own layout. The scrap goods window fetches it through layout() and adds a
    // picture panel in column 4.
    auto* grid = new QGridLayout(ShangPingDetail);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // The helpers capture grid and the page by reference and are used only during this call.
    auto label = [&](const QString& text, int row, int col) {
        auto* l = new QLabel(text, ShangPingDetail);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, col);
        return l;
    };
    auto edit = [&](const char* name, const char* field, int row, int col) {
        auto* e = new lc::DbEdit(ShangPingDetail);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(dsList, QLatin1String(field));
        grid->addWidget(e, row, col);
        return e;
    };
    auto lookup = [&](const char* name, const char* field, lc::DataSource* list, const char* key,
                      const char* shown, int row, int col) {
        auto* c = new lc::DbLookupComboBox(ShangPingDetail);
        c->setObjectName(QLatin1String(name));
        c->setDataSource(dsList, QLatin1String(field));
        // Without DM the lookup gets no list source but is still bound to its field in dsList.
        if (list)
            c->setListSource(list, QLatin1String(key), QLatin1String(shown));
        grid->addWidget(c, row, col);
        return c;
    };
    auto memo = [&](const char* name, const char* field, int row) {
        auto* m = new lc::DbMemo(ShangPingDetail);
        m->setObjectName(QLatin1String(name));
        m->setDataSource(dsList, QLatin1String(field));
        m->setMaximumHeight(110);
        // Memos span columns 1 to 3 on their own rows.
        grid->addWidget(m, row, 1, 1, 3);
        return m;
    };

    // Kept in numberLabel so a subclass can rename it.
    numberLabel = label(QStringLiteral("货 号"), 0, 0);
    DBEdit1 = edit("DBEdit1", "ourserial", 0, 1);
    DBEdit1->setEnabled(false);   // a goods keeps its number for good
    label(QStringLiteral("类  别"), 1, 0);
    DBLookupComboBox3 = lookup("DBLookupComboBox3", "catavalue", DM ? DM->DS_GoodsType : nullptr,
                               "id", "cata_name", 1, 1);
    label(QStringLiteral("中 文 名"), 2, 0);
    DBEdit7 = edit("DBEdit7", "goodsnamecn", 2, 1);
    label(QStringLiteral("规    格"), 3, 0);
    DBEdit3 = edit("DBEdit3", "goodsspec", 3, 1);
    label(QStringLiteral("颜 　 色"), 4, 0);
    DBLookupComboBox2 = lookup("DBLookupComboBox2", "goodscolor", DM ? DM->DS_Color : nullptr, "ID",
                               "Color_Cn", 4, 1);
    label(QStringLiteral("单  位"), 5, 0);
    DBLookupComboBox1 = lookup("DBLookupComboBox1", "uniten", DM ? DM->DS_Unit : nullptr, "id",
                               "unit_cn", 5, 1);

    label(QStringLiteral("库存数量"), 0, 2);
    DBEdit4 = edit("DBEdit4", "goodsnum", 0, 3);
    DBEdit4->setReadOnly(true);   // stock changes only through documents
    label(QStringLiteral("最 小 量"), 1, 2);
    DBEdit5 = edit("DBEdit5", "mininum", 1, 3);
    label(QStringLiteral("最 大 量"), 2, 2);
    DBEdit2 = edit("DBEdit2", "biggestnum", 2, 3);
    QLabel* l6 = costLabel = label(QStringLiteral("成本单价"), 3, 2);
    DBEdit6 = edit("DBEdit6", "cgoodsprice", 3, 3);
    QLabel* l8 = priceLabel = label(QStringLiteral("销售单价"), 4, 2);
    DBEdit8 = edit("DBEdit8", "goodsprice", 4, 3);
    QLabel* l4 = markLabel = label(QStringLiteral("客户"), 5, 2);
    DBLookupComboBox4 = lookup("DBLookupComboBox4", "goodsmark", DM ? DM->DS_Goodsmark : nullptr,
                               "id", "goodsmark", 5, 3);
    // Hidden here; the scrap goods window shows them again and rebinds DBEdit6 and DBEdit8 to
    // other fields.
    for (QWidget* w : {static_cast<QWidget*>(l6), static_cast<QWidget*>(DBEdit6),
                       static_cast<QWidget*>(l8), static_cast<QWidget*>(DBEdit8),
                       static_cast<QWidget*>(l4), static_cast<QWidget*>(DBLookupComboBox4)})
        w->hide();

    QLabel* lp = label(QStringLiteral("包　　装"), 6, 0);
    lp->setAlignment(Qt::AlignRight | Qt::AlignTop);
    DBMemo1 = memo("DBMemo1", "packing", 6);
    QLabel* lm = label(QStringLiteral("备　　注"), 7, 0);
    lm->setAlignment(Qt::AlignRight | Qt::AlignTop);
    DBMemo3 = memo("DBMemo3", "memo", 7);

    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Row 8 takes the spare height, so rows 0 to 7 stay packed at the top.
    grid->setRowStretch(8, 1);
}

// ---------------------------------------------------------------------------

void TfrmGoods::FormCreate()
{
    Q_List->open();
    tsShangPing->setCurrentWidget(ShangPingList);
}

void TfrmGoods::FormClose()
{
    // The datasets are closed first, then the subclass hook cleans up its own state.
    Q_List->close();
    Q_Pic->close();
    closeMore();
}

bool TfrmGoods::FormCloseQuery()
{
    // The answer is whatever lc::askDiscardChanges decides for Q_List.
    return lc::askDiscardChanges(Q_List);
}

void TfrmGoods::done(int result)
{
    // allowed starts false, so unless FormCloseQuery() returns true the dialog stays open.
    bool allowed = false;
    lc::guard([&] { allowed = FormCloseQuery(); });
    if (!allowed)
        return;
    // Every way out, including reject() and close(), passes through here, so FormClose() runs
    // before the result is set.
    lc::guard([this] { FormClose(); });
    QDialog::done(result);
}

void TfrmGoods::reject()
{
    done(lc::ModalCancel);
}

void TfrmGoods::s_tuichuClick()
{
    // QDialog turns a close of a visible dialog into reject(), which reaches done() and its
    // unsaved-changes check.
    close();
}

void TfrmGoods::DBGrid1DblClick()
{
    tsShangPing->setCurrentWidget(ShangPingDetail);
}

bool TfrmGoods::tsShangPingChanging()
{
    return FormCloseQuery();
}

void TfrmGoods::dsListStateChange()
{
    // Save is usable exactly while Q_List reports isEditing().
    s_baocun->setEnabled(Q_List->isEditing());
}

void TfrmGoods::DBLookupComboBox1Click()
{
    if (Q_List->state() != lc::DatasetState::Edit)
        Q_List->edit();
}

void TfrmGoods::s_xinjianClick()
{
    const std::optional<QString> answer = lc::Dialogs::instance().inputQuery(
        QStringLiteral("新产品　　"), QStringLiteral("请输入新产品的编号:         "), QString());
    // A cancelled prompt (no value) or a blank answer creates nothing; for example "  " trims to
    // empty and returns.
    if (!answer || answer->trimmed().isEmpty())
        return;
    // The detail page is shown before the new row is appended, so the user edits the new goods
    // there.
    tsShangPing->setCurrentWidget(ShangPingDetail);
    Q_List->append();
    // The number is stored as typed, blanks included.
    Q_List->fieldByName(QStringLiteral("ourserial"))->setAsString(*answer);
}

void TfrmGoods::s_baocunClick()
{
    if (DBLookupComboBox3->text().isEmpty()) {
        lc::Dialogs::instance().message(kNoCategory);
        return;
    }
    try {
        // Virtual: the scrap goods window posts a new goods and its pictures in one transaction.
        postGoods();
    } catch (const lc::DataError&) {
        lc::showCurrentFailure(kPostRefused);
        // The database busy or the connection lost: the row typed stays,
        // still unsaved, and saving again stores it.
        if (lc::notTheInput(std::current_exception()))
            return;
        // A duplicate number or any other refusal: the new or changed row is
        // given up.
        if (Q_List->isEditing())
            Q_List->cancel();
    }
    // Read after the catch. On success it is the saved row's number; after a cancel it is the
    // number of whatever row is then current; an empty list gives no key.
    const QString key =
        Q_List->isEmpty() ? QString() : Q_List->fieldByName(QStringLiteral("ourserial"))->asString();
    // Reached after a successful save or after a refused row is given up, so the grid is reloaded
    // from the database.
    reopenAndLocate(key);
}

void TfrmGoods::postGoods()
{
    Q_List->post();
}

void TfrmGoods::reopenAndLocate(const QString& ourserial)
{
    // Close and open rerun the current SQL, which still holds the condition of the last search.
    Q_List->close();
    Q_List->open();
    if (!ourserial.isEmpty())
        Q_List->locate(QStringLiteral("ourserial"), ourserial, lc::LocateCaseInsensitive);
}

void TfrmGoods::s_shanchuhangClick()
{
    if (!lc::Dialogs::instance().question(QStringLiteral("您确定要删除此条商品的资料吗？"),
                                          QStringLiteral("警告")))
        return;
    if (Q_List->state() == lc::DatasetState::Insert) {
        // A new row that was never stored: nothing of it is in the
        // database, so only the row is given up (its number may well be
        // that of a stored goods).
        Q_List->cancel();
        return;
    }
    // A closed or empty list has no stored row to delete.
    if (!Q_List->isActive() || Q_List->isEmpty()) {
        lc::Dialogs::instance().message(kDeleteFailed, QStringLiteral("错误"), lc::MessageIcon::Information);
        return;
    }
    try {
        // Virtual: the scrap goods window also deletes the goods' picture rows in the same
        // transaction.
        removeGoods();
    } catch (const lc::DataError&) {
        // The window's text with the database's reason beneath it.
        lc::showFailure(kDeleteFailed, std::current_exception(), QStringLiteral("错误"),
                        lc::MessageIcon::Information);
    }
}

// The goods row only: the pictures kept by goods number belong to the scrap
// store's goods, which share the numbers of these goods.
void TfrmGoods::removeGoods()
{
    Q_List->remove();
}

void TfrmGoods::s_chaxunClick()
{
    // The dialog lives until the method returns, so goodsSearchCondition() can still read its
    // fields.
    auto dlg = std::make_unique<TfrmSearchGood>(this);
    if (lc::Dialogs::instance().execModal(dlg.get()) != lc::ModalOk)
        return;
    // The condition is built for the database's SQL dialect, and its values are passed separately
    // as parameters.
    const lc::Criteria c = goodsSearchCondition(*dlg, Q_List->database().dialect());
    Q_List->close();
    // The new SQL stays on Q_List, so later reopens (after Save) keep this search.
    Q_List->setSql(QStringLiteral("select * from ") + m_table.table + c.where() + m_table.orderBy, c.params());
    Q_List->open();
    // Turns filtering off, leaving the SQL condition alone to choose the rows.
    Q_List->setFiltered(false);
    tsShangPing->setCurrentWidget(ShangPingList);
}

void TfrmGoods::s_dayinClick()
{
    // The goods list prints Q_List as it stands: the last search's rows, in
    // its order, without moving the list's cursor.
    lc::ReportWindow report(QStringLiteral("TfrmRGoodsprint"), this);
    report.preview();
}

void TfrmGoods::SpeedButton1Click()
{
    // Exports the grid as it stands, hidden total column included or not as DBGrid2Excel decides.
    lc::DBGrid2Excel(DBGrid1);
}

void TfrmGoods::SpeedButton2Click()
{
    // total := cost price x stock, row by row.
    Q_List->disableControls();
    // The destructor re-enables the controls even when a field read or a post throws partway
    // through the loop.
    struct Enable {
        lc::Dataset* d;
        ~Enable() { d->enableControls(); }
    } enable{Q_List};
    // Each row is edited and posted on its own; for example cgoodsprice 2.5 and goodsnum 4 store
    // total 10.
    Q_List->first();
    while (!Q_List->eof()) {
        const double price = Q_List->fieldByName(QStringLiteral("cgoodsprice"))->asFloat();
        const double qty = Q_List->fieldByName(QStringLiteral("goodsnum"))->asFloat();
        Q_List->edit();
        Q_List->fieldByName(QStringLiteral("total"))->setAsFloat(price * qty);
        Q_List->post();
        Q_List->next();
    }
}

void TfrmGoods::SpeedButton3Click()
{
    double sum = 0;
    const int idx = Q_List->fieldByName(QStringLiteral("total"))->index();
    // Fetches every row first, so the sum covers the whole result and not only the rows already
    // loaded.
    Q_List->fetchAll();
    for (int r = 0; r < Q_List->rowCount(); ++r)
        sum += Q_List->valueAt(r, idx).toDouble();
    // The sum appears as the text of the red SpeedButton5, which is shown only from now on.
    SpeedButton5->setText(lc::formatGeneral(sum));
    SpeedButton5->show();
}

bool TfrmGoods::stockOutOfRange(double goodsnum, double mininum, std::optional<double> biggestnum)
{
    // For example, stock 5 with minimum 10 is red; stock 15, minimum 10, maximum 12 is red; stock
    // 15 with no maximum is not.
    return goodsnum < mininum || (biggestnum && goodsnum > *biggestnum);
}

QColor TfrmGoods::DBGrid1DrawColumnCell(const lc::DbGridRow& row, const lc::DbGridColumn&) const
{
    // Empty numbers read as 0; only the maximum tells empty from 0.
    std::optional<double> biggestnum;
    // A blank maximum means no upper limit, while "0" makes any positive stock red.
    if (!row.text(QStringLiteral("biggestnum")).trimmed().isEmpty())
        biggestnum = row.asFloat(QStringLiteral("biggestnum"));
    if (stockOutOfRange(row.asFloat(QStringLiteral("goodsnum")), row.asFloat(QStringLiteral("mininum")), biggestnum))
        return QColor(255, 0, 0);
    // An invalid QColor leaves the grid's default colour.
    return QColor();
}
