#include "stock/stock_document_window.h"

#include "datamodule/Datamodal.h"
#include "masterdata/Formsearchgoods.h"
#include "reports/report_window.h"
#include "services/stock_movement.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/edit_helpers.h"
#include "ui/exception_handler.h"
#include "ui/page_control.h"
#include "ui/tool_bar.h"

#include <QCloseEvent>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace lc {

namespace {

const QString kQty = QStringLiteral("goin_goodsnum");
const QString kGoods = QStringLiteral("goin_ourserial");
const QString kLineNo = QStringLiteral("goin_no");
const QString kLineDate = QStringLiteral("goin_riqi");
const QString kSupplierField = QStringLiteral("goin_gonghuoshang");

const QString kSaveFirstNew = QStringLiteral("先按保存按钮，进行保存后在新建");
const QString kSaveLineFirstNew = QStringLiteral("先按商品信息的保存按钮，进行保存后在新建");
const QString kNoDocument = QStringLiteral("请先新建订单，然后再添加商品");
const QString kBadInput = QStringLiteral("输入有误(没有此生产货号和在产品数量填写错误)");
const QString kSaveBeforeDelete = QStringLiteral("请先保存商品信息，然后在删除");
const QString kSaveBeforePrint = QStringLiteral("请先保存商品信息，然后在打印");
const QString kDeleteFailed = QStringLiteral("删除失败，请和管理员联系");
const QString kAskDelete = QStringLiteral("您确定要删除吗？");
const QString kWarning = QStringLiteral("警告");
const QString kNotSavedCannotMove =
    QStringLiteral("修改不成功，数据没有保存不能移动，请重新修改你要修改的数据保存后才能移动");

void say(const QString& text)
{
    Dialogs::instance().message(text);
}

// The same stored value: both empty, or equal numbers / texts.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an && bn;
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}

QLabel* caption(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel* pageTitle(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("title"));
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

DbEdit* dbEdit(QWidget* parent, const QString& name, Dataset* ds, const QString& field)
{
    auto* e = new DbEdit(parent);
    e->setObjectName(name);
    e->setDataSource(ds, field);
    return e;
}

// Sets a flag for the lifetime of the object.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

// ---------------------------------------------------------------- creation

StockDocumentWindow::StockDocumentWindow(const StockDocumentDescriptor& descriptor, QWidget* parent)
    : QDialog(parent), m_desc(descriptor)
{
    setObjectName(m_desc.instanceName);
    setWindowTitle(m_desc.caption);
    buildDatasets();
    buildUi();
    resize(980, 620);
    FormCreate();
}

StockDocumentWindow::~StockDocumentWindow() = default;

void StockDocumentWindow::buildDatasets()
{
    m_header = new QueryDataset(this);
    m_header->setObjectName(m_desc.headerDatasetName);
    (m_desc.side == StockSide::In ? T_InStock : T_OutStock) = m_header;
    DS_Header = new DataSource(m_header, this);
    DS_Header->setObjectName(m_desc.headerSourceName);

    Q_GoodsInfo = new QueryDataset(this);
    Q_GoodsInfo->setObjectName(QStringLiteral("Q_GoodsInfo"));
    DS_GoodsInfo = new DataSource(Q_GoodsInfo, this);
    DS_GoodsInfo->setObjectName(QStringLiteral("DS_GoodsInfo"));

    Q_GoodsInfolb = new QueryDataset(this);
    Q_GoodsInfolb->setObjectName(QStringLiteral("Q_GoodsInfolb"));
    Q_GoodsInfolb->setReadOnly(true);
    DS_GoodsInfolb = new DataSource(Q_GoodsInfolb, this);
    DS_GoodsInfolb->setObjectName(m_desc.listSourceName);

    if (m_desc.supplierInput) {
        Q_Supplier = new QueryDataset(this);
        Q_Supplier->setObjectName(QStringLiteral("Q_Supplier"));
        Q_Supplier->setReadOnly(true);
        DS_Supplier = new DataSource(Q_Supplier, this);
        DS_Supplier->setObjectName(QStringLiteral("DS_Supplier"));
    }

    m_counter = new DocumentCounter(m_desc.counterCategory, this);
    T_Serial = m_counter->dataset();
    if (m_desc.counterPanel) {
        DS_Serial = new DataSource(T_Serial, this);
        DS_Serial->setObjectName(QStringLiteral("DS_Serial"));
    }

    addLineLookups(Q_GoodsInfo);
    addLineLookups(Q_GoodsInfolb);

    m_header->afterScroll = [this](Dataset&) { headerAfterScroll(); };
    Q_GoodsInfo->afterScroll = [this](Dataset&) { Q_GoodsInfoAfterScroll(); };
    Q_GoodsInfolb->afterScroll = [this](Dataset&) { Q_GoodsInfoAfterScroll(); };
    // A line's quantity reaches the database only through Save (with its
    // stock change); any other post of a changed quantity is refused.
    Q_GoodsInfo->beforePost = [this](Dataset& ds) {
        if (!linePostAllowed(ds))
            throw DataError(kNotSavedCannotMove);
    };
    connect(Q_GoodsInfo, &Dataset::stateChanged, this, &StockDocumentWindow::DS_GoodsInfoStateChange);
    connect(m_header, &Dataset::stateChanged, this, &StockDocumentWindow::DS_OutStockStateChange);
}

// Display-only fields of a line: the goods' name, goodsspec, colour,
// unit (and trademark) through the data module's shared datasets.
void StockDocumentWindow::addLineLookups(Dataset* lines)
{
    if (!DM)
        return;
    auto goods = [&](const QString& name, const QString& label, ColumnType type, int size) {
        Field* f = lines->addLookupField(name, kGoods, DM->T_GoodsDetail, QStringLiteral("ourserial"), name,
                                         type, size);
        if (!label.isEmpty())
            f->setDisplayLabel(label);
    };
    const bool in = m_desc.side == StockSide::In;
    goods(QStringLiteral("goodsnamecn"), in ? QStringLiteral("名 称") : QStringLiteral("名  称"), ColumnType::Text, 50);
    goods(QStringLiteral("goodsspec"), in ? QStringLiteral("规 格") : QStringLiteral("规  格"), ColumnType::Text, 40);
    goods(QStringLiteral("uniten"), {}, ColumnType::Integer, 0);
    goods(QStringLiteral("goodscolor"), {}, ColumnType::Integer, 0);
    lines->addLookupField(QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit, QStringLiteral("id"),
                          QStringLiteral("unit_cn"), ColumnType::Text, 20)
        ->setDisplayLabel(QStringLiteral("单 位"));
    lines->addLookupField(QStringLiteral("colorcn"), QStringLiteral("goodscolor"), DM->T_Color, QStringLiteral("ID"),
                          QStringLiteral("Color_Cn"), ColumnType::Text, 20)
        ->setDisplayLabel(in ? QStringLiteral("颜 色") : QStringLiteral("颜  色"));
    if (m_desc.trademarkLookups) {
        goods(QStringLiteral("goodsmark"), {}, ColumnType::Integer, 0);
        lines->addLookupField(QStringLiteral("goodsmarkcn"), QStringLiteral("goodsmark"), DM->T_Goodsmark,
                              QStringLiteral("id"), QStringLiteral("goodsmark"), ColumnType::Text, 30)
            ->setDisplayLabel(QStringLiteral("商  标"));
    }
    if (m_desc.headerDateLookup)
        lines->addLookupField(QStringLiteral("riqi"), kLineNo, m_header, m_desc.numberColumn,
                              m_desc.headerDateColumn, ColumnType::Date, 0);
}

void StockDocumentWindow::buildUi()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);
    root->addWidget(buildToolBar());

    PageControl1 = new PageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildListPage(), m_desc.listTabCaption);
    PageControl1->addTab(buildDetailPage(), m_desc.detailTabCaption);
    PageControl1->canChange = [this](int, int) { return PageControl1Changing(); };
    root->addWidget(PageControl1, 1);

    // Handlers bound to widget events.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &StockDocumentWindow::DBGrid1DblClick);
    DBGrid2->installEventFilter(this);
    if (m_desc.listGridGuard)
        DBGrid1->installEventFilter(this);
    m_qtyEdit->installEventFilter(this);
    if (m_memoEdit)
        m_memoEdit->installEventFilter(this);
    if (DateTimePicker1) {
        DateTimePicker1->installEventFilter(this);
        connect(DateTimePicker1, &QDateEdit::dateChanged, this, &StockDocumentWindow::DateTimePicker1Change);
    }
    if (m_supplierEdit) {
        m_supplierEdit->installEventFilter(this);
        connect(m_supplierEdit, &QLineEdit::textEdited, this, &StockDocumentWindow::DBEdit5Change);
        connect(DBGrid3, &DbGrid::cellClicked, this, &StockDocumentWindow::DBGrid3CellClick);
    }
}

QWidget* StockDocumentWindow::buildToolBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);

    auto add = [&](QToolButton*& b, const QString& name, const QString& text, QStyle::StandardPixmap icon,
                   void (StockDocumentWindow::*slot)()) {
        b = addToolButton(row, name, text, icon);
        connect(b, &QToolButton::clicked, this, slot);
    };
    add(s_xinjian, QStringLiteral("s_xinjian"), QStringLiteral("新建"), QStyle::SP_FileIcon,
        &StockDocumentWindow::s_xinjianClick);
    add(s_charuhang, QStringLiteral("s_charuhang"), QStringLiteral("插入行"), QStyle::SP_FileDialogDetailedView,
        &StockDocumentWindow::s_charuhangClick);
    add(s_shanchuhang, QStringLiteral("s_shanchuhang"), QStringLiteral("删除行"), QStyle::SP_TrashIcon,
        &StockDocumentWindow::s_shanchuhangClick);
    add(s_baocun, QStringLiteral("s_baocun"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton,
        &StockDocumentWindow::s_baocunClick);
    if (m_desc.printButton)
        add(s_dayin, QStringLiteral("s_dayin"), QStringLiteral("打印"), QStyle::SP_FileDialogContentsView,
            &StockDocumentWindow::s_dayinClick);
    add(s_chaxun, QStringLiteral("s_chaxun"), QStringLiteral("查询"), QStyle::SP_FileDialogInfoView,
        &StockDocumentWindow::s_chaxunClick);
    if (m_desc.counterPanel)
        add(SpeedButton1, QStringLiteral("SpeedButton1"), QStringLiteral("修正编号"), QStyle::SP_BrowserReload,
            &StockDocumentWindow::SpeedButton1Click);
    add(s_tuichu, QStringLiteral("s_tuichu"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton,
        &StockDocumentWindow::s_tuichuClick);
    row->addStretch(1);

    s_charuhang->setEnabled(false);
    s_shanchuhang->setEnabled(false);
    s_baocun->setEnabled(false);
    if (s_dayin)
        s_dayin->setEnabled(false);
    return bar;
}

QWidget* StockDocumentWindow::buildListPage()
{
    TabSheet1 = new QWidget(this);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* col = new QVBoxLayout(TabSheet1);
    col->setContentsMargins(6, 6, 6, 6);
    col->addWidget(pageTitle(TabSheet1, m_desc.listTitle));
    if (m_desc.counterPanel)
        col->addWidget(buildCounterPanel(TabSheet1));

    DBGrid1 = new DbGrid(TabSheet1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(DS_GoodsInfolb);
    DBGrid1->setColumns(m_desc.columns);
    col->addWidget(DBGrid1, 1);
    return TabSheet1;
}

QWidget* StockDocumentWindow::buildCounterPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    Panel1 = panel;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("序号数"), panel));
    DBEdit9 = dbEdit(panel, QStringLiteral("DBEdit9"), T_Serial, QStringLiteral("Seri_Num"));
    DBEdit9->setDataSource(DS_Serial, QStringLiteral("Seri_Num"));
    DBEdit9->setMaximumWidth(120);
    row->addWidget(DBEdit9);
    Button2 = new QPushButton(QStringLiteral("确认修改"), panel);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &StockDocumentWindow::Button2Click);
    row->addWidget(Button2);
    row->addStretch(1);
    panel->hide();
    return panel;
}

QWidget* StockDocumentWindow::buildDetailPage()
{
    TabSheet2 = new QWidget(this);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    QWidget* page = TabSheet2;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(6, 6, 6, 6);
    col->addWidget(pageTitle(page, m_desc.detailTitle));

    // Number of the document on show.
    auto* numberRow = new QHBoxLayout;
    QLabel* numberLabel = caption(page, QStringLiteral("编  号"));
    DBEdit1 = dbEdit(page, QStringLiteral("DBEdit1"), m_header, m_desc.numberColumn);
    DBEdit1->setDataSource(DS_Header, m_desc.numberColumn);
    DBEdit1->setEnabled(false);
    DBEdit1->setFixedWidth(140);
    numberRow->addWidget(numberLabel);
    numberRow->addWidget(DBEdit1);
    numberRow->addStretch(1);
    col->addLayout(numberRow);
    m_numberWidgets = {numberLabel, DBEdit1};

    DBGrid2 = new DbGrid(page);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);
    DBGrid2->setRowSelect(true);
    DBGrid2->setDataSource(DS_GoodsInfo);
    DBGrid2->setColumns(m_desc.columns);
    col->addWidget(DBGrid2, 1);

    // The editors of the current line.
    auto* box = new QFrame(page);
    box->setObjectName(QStringLiteral("Panel2"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    col->addWidget(box);

    auto addPair = [&](int r, int c, const QString& label, QWidget* editor, int span = 1) {
        QLabel* l = caption(box, label);
        grid->addWidget(l, r, c);
        grid->addWidget(editor, r, c + 1, 1, span);
        m_editors << l << editor;
        return l;
    };

    const bool in = m_desc.side == StockSide::In;
    const QString qtyName = in ? QStringLiteral("DBEdit3") : QStringLiteral("DBEdit2");
    const QString memoName = in ? QStringLiteral("DBEdit4") : QStringLiteral("DBEdit3");
    const QString dateName = in ? QStringLiteral("DBEdit10") : QStringLiteral("DBEdit5");

    int r = 0;
    if (m_desc.goodsInfoEdits) {
        addPair(r, 0, QStringLiteral("名  称"), dbEdit(box, QStringLiteral("DBEdit2"), Q_GoodsInfo, QStringLiteral("goodsnamecn")));
        addPair(r, 2, QStringLiteral("规  格"), dbEdit(box, QStringLiteral("DBEdit6"), Q_GoodsInfo, QStringLiteral("goodsspec")));
        addPair(r, 4, QStringLiteral("颜色"), dbEdit(box, QStringLiteral("DBEdit7"), Q_GoodsInfo, QStringLiteral("colorcn")));
        addPair(r, 6, QStringLiteral("单位"), dbEdit(box, QStringLiteral("DBEdit8"), Q_GoodsInfo, QStringLiteral("unitcn")));
        ++r;
    }

    m_qtyEdit = dbEdit(box, qtyName, Q_GoodsInfo, m_desc.quantityField);
    m_qtyEdit->setDataSource(DS_GoodsInfo, m_desc.quantityField);
    addPair(r, 0, m_desc.quantityCaption, m_qtyEdit);

    int c = 2;
    if (m_desc.dateInput) {
        m_dateEdit = dbEdit(box, dateName, Q_GoodsInfo, kLineDate);
        m_dateEdit->setEnabled(false);
        m_dateEdit->setMinimumWidth(m_dateEdit->fontMetrics().horizontalAdvance(QStringLiteral("2000-00-00")) + 28);
        DateTimePicker1 = new QDateEdit(QDate::currentDate(), box);
        DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
        DateTimePicker1->setCalendarPopup(true);
        DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        auto* dateBox = new QWidget(box);
        auto* dateRow = new QHBoxLayout(dateBox);
        dateRow->setContentsMargins(0, 0, 0, 0);
        dateRow->addWidget(m_dateEdit, 1);
        dateRow->addWidget(DateTimePicker1);
        m_dateLabel = addPair(r, c, m_desc.lineDateCaption, dateBox);
        c += 2;
    }
    if (m_desc.supplierInput) {
        m_supplierEdit = dbEdit(box, QStringLiteral("DBEdit5"), Q_GoodsInfo, kSupplierField);
        addPair(r, c, QStringLiteral("供货单位"), m_supplierEdit);
        c += 2;
    }
    if (m_desc.mannerInput) {
        DBLookupComboBox1 = new DbLookupComboBox(box);
        DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
        DBLookupComboBox1->setDataSource(DS_GoodsInfo, m_desc.mannerField);
        if (DM) {
            if (in)
                DBLookupComboBox1->setListSource(DM->DS_RuKuManner, QStringLiteral("rkma_typename"),
                                                 QStringLiteral("rkma_typename"));
            else
                DBLookupComboBox1->setListSource(DM->DS_ChuKuManner, QStringLiteral("ckma_typename"),
                                                 QStringLiteral("ckma_typename"));
        }
        addPair(r, c, in ? QStringLiteral("入库方式") : QStringLiteral("出库方式"), DBLookupComboBox1);
        c += 2;
    }
    ++r;

    Button1 = new QPushButton(QStringLiteral("保  存"), box);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button1->setEnabled(false);
    connect(Button1, &QPushButton::clicked, this, &StockDocumentWindow::s_baocunClick);
    if (m_desc.memoInput) {
        m_memoEdit = dbEdit(box, memoName, Q_GoodsInfo, QStringLiteral("goin_memo"));
        addPair(r, 0, in ? QStringLiteral("备   注") : QStringLiteral("备  注"), m_memoEdit, 5);
    }
    grid->addWidget(Button1, r, 7);
    m_editors << Button1;
    for (int i = 1; i < 8; i += 2)
        grid->setColumnStretch(i, 1);

    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();

    if (m_desc.supplierInput) {
        // The supplier list lies over the page, below the supplier edit.
        DBGrid3 = new DbGrid(page);
        DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
        DBGrid3->setReadOnly(true);
        DBGrid3->setRowSelect(true);
        DBGrid3->setDataSource(DS_Supplier);
        DBGrid3->setColumns({DbGridColumn(QStringLiteral("supp_company"), QStringLiteral("供应商"), 220)});
        DBGrid3->resize(260, 180);
        DBGrid3->hide();
    }
    return page;
}

// ---------------------------------------------------------------- window

void StockDocumentWindow::FormCreate()
{
    guard([&] {
        m_header->close();
        m_header->setSql(m_desc.headerSql);
        m_header->open();   // its after-scroll step loads the lines of the document on show
        m_counter->open();
        if (Q_Supplier) {
            Q_Supplier->close();
            Q_Supplier->setSql(QStringLiteral("select * from supplier"));
            Q_Supplier->open();
        }
        Q_GoodsInfolb->close();
        Q_GoodsInfolb->setSql(m_desc.listSql);
        Q_GoodsInfolb->open();
        PageControl1->setCurrentWidget(TabSheet1);
        Q_GoodsInfoAfterScroll();
        if (m_desc.hideEditorsUntilDocument)
            setEditorsVisible(false);
        updateSaveButtons();
    });
}

void StockDocumentWindow::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // A document that this window's New made and that is still without
    // lines is deleted and its number given back (only while nobody has
    // taken a number since; otherwise it simply stays).
    guard([this] {
        const QString number = numberOnShow();
        if (!number.isEmpty() && number == m_counter->issuedNumber())
            m_counter->giveBack(number, m_desc.headerTable, m_desc.numberColumn, m_desc.lineTable, kLineNo);
    });
    // Closing drops an unsaved line edit without a question.
    guard([this] {
        if (DBGrid3)
            DBGrid3->hide();
        Q_GoodsInfo->close();
        m_header->close();
        m_counter->close();
        Q_GoodsInfolb->close();
        if (Q_Supplier)
            Q_Supplier->close();
    });
}

void StockDocumentWindow::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void StockDocumentWindow::closeEvent(QCloseEvent* e)
{
    FormClose();
    QDialog::closeEvent(e);
}

bool StockDocumentWindow::PageControl1Changing()
{
    return !SaveNot();
}

bool StockDocumentWindow::SaveNot()
{
    bool keep = true;   // a failed question keeps the page
    guard([&] { keep = !askDiscardChanges(m_header); });
    return keep;
}

// ---------------------------------------------------------------- datasets

void StockDocumentWindow::T_InStockAfterScroll()
{
    guard([&] {
        headerAfterScroll();
    });
}

void StockDocumentWindow::T_OutStockAfterScroll()
{
    guard([&] {
        headerAfterScroll();
    });
}

void StockDocumentWindow::headerAfterScroll()
{
    reloadLines();
}

QString StockDocumentWindow::numberOnShow() const
{
    if (!m_header->isActive() || (m_header->isEmpty() && !m_header->isEditing()))
        return {};
    return m_header->fieldByName(m_desc.numberColumn)->asString();
}

// The lines of the document on show.
void StockDocumentWindow::reloadLines()
{
    Q_GoodsInfo->close();
    Q_GoodsInfo->setSql(QStringLiteral("select * from %1 where goin_no = ?").arg(m_desc.lineTable), {numberOnShow()});
    Q_GoodsInfo->open();
    Q_GoodsInfoAfterScroll();
}

void StockDocumentWindow::Q_GoodsInfoAfterScroll()
{
    guard([&] {
        if (!Edit1)
            return;
        const bool line = Q_GoodsInfo->isActive() && !Q_GoodsInfo->isEmpty();
        Edit1->setText(line ? Q_GoodsInfo->fieldByName(kQty)->asString() : QString());
    });
}

void StockDocumentWindow::DS_GoodsInfoStateChange()
{
    guard([&] {
        updateSaveButtons();
    });
}

void StockDocumentWindow::DS_OutStockStateChange()
{
    guard([&] {
        updateSaveButtons();
    });
}

void StockDocumentWindow::updateSaveButtons()
{
    if (!Button1 || !s_baocun)
        return;
    const bool lineEditing = Q_GoodsInfo->isEditing();
    const bool headerEditing = m_header->isEditing();
    Button1->setEnabled(lineEditing);
    s_baocun->setEnabled((m_desc.saveFollowsLine && lineEditing) || (m_desc.saveFollowsHeader && headerEditing));
}

bool StockDocumentWindow::lineUnsaved() const
{
    return Button1->isEnabled();
}

// A post of a line that changes no quantity (a new line from the picker, a
// remark) may go through the dataset; a changed quantity only through Save,
// which stores it with its stock change.
bool StockDocumentWindow::linePostAllowed(Dataset& lines) const
{
    // A line without goods (typed into an empty document) is never stored.
    if (lines.fieldByName(kGoods)->asString().isEmpty())
        return false;
    if (m_postingLine)
        return true;
    for (const QString& name : {kQty, m_desc.quantityField}) {
        Field* f = lines.findField(name);
        if (f && !sameValue(f->value(), f->oldValue()))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- editors

void StockDocumentWindow::setEditorsVisible(bool visible)
{
    for (QWidget* w : std::as_const(m_editors))
        w->setVisible(visible);
    if (!visible && DBGrid3)
        DBGrid3->hide();
}

void StockDocumentWindow::setNumberVisible(bool visible)
{
    for (QWidget* w : std::as_const(m_numberWidgets))
        w->setVisible(visible);
}

void StockDocumentWindow::showDetailPage()
{
    PageControl1->setCurrentWidget(TabSheet2);
}

// ---------------------------------------------------------------- tool bar

void StockDocumentWindow::s_xinjianClick()
{
    guard([&] {
        if (s_baocun->isEnabled()) {
            say(kSaveFirstNew);
            return;
        }
        if (lineUnsaved()) {
            say(kSaveLineFirstNew);
            return;
        }
        if (m_desc.hideEditorsUntilDocument) {
            setEditorsVisible(false);
            setNumberVisible(false);
            if (s_dayin)
                s_dayin->setEnabled(false);
        }
        showDetailPage();
        // Insert and delete are offered only once the new header is stored.
        s_charuhang->setEnabled(false);
        s_shanchuhang->setEnabled(false);

        // Header and counter raise in one transaction: on any failure neither
        // is stored and the refused header is not left on show.
        QString number;
        try {
            number = m_counter->newDocument(*m_header, m_desc.numberColumn, [this] {
                if (!m_desc.headerDateColumn.isEmpty())
                    m_header->fieldByName(m_desc.headerDateColumn)->setAsDate(QDate::currentDate());
            });
        } catch (const Abort&) {
            throw;
        } catch (const CounterError& e) {
            reloadLines();
            say(e.message());
            return;
        } catch (...) {
            reloadLines();
            say(m_desc.newFailureMessage);
            return;
        }

        m_header->close();
        m_header->setSql(m_desc.headerAfterNewSql);
        m_header->open();
        m_header->locate(m_desc.numberColumn, number, LocateCaseInsensitive);
        if (Q_GoodsInfo->params().value(0).toString() != numberOnShow())
            reloadLines();

        setNumberVisible(true);
        s_charuhang->setEnabled(true);
        s_shanchuhang->setEnabled(true);
        if (s_dayin && m_desc.side == StockSide::Out)
            s_dayin->setEnabled(true);
    });
}

void StockDocumentWindow::s_charuhangClick()
{
    guard([&] {
        if (lineUnsaved()) {
            say(m_desc.insertUnsavedMessage);
            return;
        }
        if (m_desc.hideEditorsUntilDocument) {
            setEditorsVisible(true);
            setNumberVisible(true);
            if (s_dayin)
                s_dayin->setEnabled(true);
        }
        // Lines always belong to a stored document.
        if (numberOnShow().isEmpty()) {
            say(kNoDocument);
            return;
        }
        insertPicked();
    });
}

// One line per goods chosen in the picker, without quantity: the stock is
// not touched until the line is saved.
void StockDocumentWindow::insertPicked()
{
    const QString number = numberOnShow();
    std::unique_ptr<TfrmSearchGoods> f(new TfrmSearchGoods(this));
    f->Q_SearchGoods->close();
    f->Q_SearchGoods->setSql(m_desc.pickerSql, m_desc.pickerParams);
    f->Q_SearchGoods->open();
    if (Dialogs::instance().execModal(f.get()) != ModalOk)
        return;
    QList<Bookmark> rows = f->selectedRows();
    if (rows.isEmpty())
        return;
    if (m_desc.pickerRowOrder) {
        QueryDataset* q = f->Q_SearchGoods;
        std::stable_sort(rows.begin(), rows.end(),
                         [q](const Bookmark& a, const Bookmark& b) { return q->rowOf(a) < q->rowOf(b); });
    }

    try {
        FlagScope posting(m_postingLine);
        for (const Bookmark& b : std::as_const(rows)) {
            f->Q_SearchGoods->gotoBookmark(b);
            const QString goods = f->Q_SearchGoods->fieldByName(QStringLiteral("ourserial"))->asString();
            Q_GoodsInfo->append();
            Q_GoodsInfo->fieldByName(kLineNo)->setAsString(number);
            Q_GoodsInfo->fieldByName(kGoods)->setAsString(goods);
            if (m_desc.lineDateColumn)
                Q_GoodsInfo->fieldByName(kLineDate)->setAsDate(QDate::currentDate());
            if (!m_desc.defaultManner.isEmpty())
                Q_GoodsInfo->fieldByName(m_desc.mannerField)->setAsString(m_desc.defaultManner);
            Q_GoodsInfo->post();
        }
    } catch (const Abort&) {
        throw;
    } catch (...) {
        guard([this] {
            if (Q_GoodsInfo->isEditing())
                Q_GoodsInfo->cancel();
        });
        say(m_desc.insertFailureMessage);
        return;
    }
    f.reset();

    reloadLines();
    Q_GoodsInfo->first();
    m_qtyEdit->setFocus();
}

void StockDocumentWindow::s_baocunClick()
{
    guard([&] {
        saveLine();
    });
}

// Saves the current line with its stock change through the stock service:
// the change is the new quantity against the quantity stored for the line,
// and the line and the stock are written together or not at all.
void StockDocumentWindow::saveLine()
{
    if (!Q_GoodsInfo->isActive())
        return;
    if (m_desc.side == StockSide::In) {
        if (!Q_GoodsInfo->isEditing())
            return;   // nothing typed: nothing to save
    } else {
        if (Q_GoodsInfo->isEmpty() && !Q_GoodsInfo->isEditing())
            return;   // no line to save
        Q_GoodsInfo->edit();
    }

    const QString text = m_qtyEdit->text().trimmed();
    if (text.isEmpty()) {
        say(emptyQuantityText());
        Q_GoodsInfo->cancel();
        return;
    }
    bool ok = false;
    const double qty = text.toDouble(&ok);
    if (!ok || !std::isfinite(qty)) {   // "inf" and "nan" are no quantities either
        say(kBadInput);   // nothing written; the line stays in edit
        return;
    }

    const StockRule rule = m_desc.stockRule();
    try {
        Q_GoodsInfo->fieldByName(m_desc.quantityField)->setValue(qty);
        if (m_desc.quantityField.compare(kQty, Qt::CaseInsensitive) != 0)
            Q_GoodsInfo->fieldByName(kQty)->setValue(qty);
        FlagScope posting(m_postingLine);
        StockMovement::saveLine(*Q_GoodsInfo, rule);
    } catch (const Abort&) {
        throw;
    } catch (const StockError& e) {
        say(e.message());
        switch (e.reason()) {
        case StockError::Reason::EmptyQuantity:
            Q_GoodsInfo->cancel();
            break;
        case StockError::Reason::InsufficientStock:
            // Stock-out: the line goes back to its saved quantity;
            // stock-in: it stays in edit to be corrected.
            if (m_desc.side == StockSide::Out && Q_GoodsInfo->isEditing())
                Q_GoodsInfo->cancel();
            break;
        default:
            break;   // missing goods and the rest: the line stays in edit
        }
        return;
    } catch (...) {
        say(kBadInput);
        return;
    }

    Edit1->setText(Q_GoodsInfo->fieldByName(kQty)->asString());
    Q_GoodsInfo->next();
    m_qtyEdit->setFocus();
}

void StockDocumentWindow::s_shanchuhangClick()
{
    guard([&] {
        const bool in = m_desc.side == StockSide::In;
        if (in) {
            // A stock-in line goes only after its quantity was saved as 0.
            if (s_baocun->isEnabled() || m_qtyEdit->text() != QStringLiteral("0")) {
                say(notDeletableText());
                return;
            }
        } else if (lineUnsaved()) {
            say(kSaveBeforeDelete);
            return;
        }
        if (!Q_GoodsInfo->isActive() || Q_GoodsInfo->isEmpty())
            return;
        if (!Dialogs::instance().question(kAskDelete, kWarning))
            return;
        try {
            // Stock-out: the stored quantity goes back into stock in the same
            // transaction; stock-in: refused unless the stored quantity is 0.
            StockMovement::deleteLine(*Q_GoodsInfo, m_desc.stockRule(), !in);
        } catch (const Abort&) {
            throw;
        } catch (const StockError& e) {
            say(e.message());
            return;
        } catch (...) {
            say(kDeleteFailed);
            return;
        }
        Q_GoodsInfoAfterScroll();
    });
}

void StockDocumentWindow::s_dayinClick()
{
    guard([&] {
        if (!m_desc.printsDocument)
            return;
        if (lineUnsaved()) {
            say(kSaveBeforePrint);
            return;
        }
        printDocument();
    });
}

// The stock-out form reads this window's header (T_OutStock) and lines
// (Q_GoodsInfo) by their names, so every stock-out window prints the
// document it has on show. Nothing is set on the form before the preview.
void StockDocumentWindow::printDocument()
{
    if (m_desc.side != StockSide::Out)
        return;
    ReportWindow report(QStringLiteral("TfrmRDOutstock"), this);
    report.preview();
}

void StockDocumentWindow::s_chaxunClick()
{
    guard([&] {
        runQuery();
    });
}

void StockDocumentWindow::runQuery()
{
    std::unique_ptr<QWidget> w(createQueryWindow());
    if (w)
        Dialogs::instance().execModal(w.get());
}

void StockDocumentWindow::s_tuichuClick()
{
    guard([&] {
        done(ModalCancel);
    });
}

void StockDocumentWindow::SpeedButton1Click()
{
    guard([&] {
        if (Panel1)
            Panel1->show();
    });
}

void StockDocumentWindow::Button2Click()
{
    guard([&] {
        if (!Panel1)
            return;
        try {
            if (T_Serial->isEditing())
                T_Serial->post();
        } catch (const Abort&) {
            throw;
        } catch (...) {
            // Another window moved the counter: show the current value again
            // and report the refusal.
            guard([this] { m_counter->reread(); });
            throw;
        }
        Panel1->hide();
    });
}

// ---------------------------------------------------------------- grids and editors

void StockDocumentWindow::DBGrid1DblClick()
{
    guard([&] {
        if (!Q_GoodsInfolb->isActive() || Q_GoodsInfolb->isEmpty())
            return;
        const QString number = Q_GoodsInfolb->fieldByName(kLineNo)->asString();
        showDetailPage();
        m_header->close();
        m_header->setSql(QStringLiteral("select * from %1 where %2 = ?").arg(m_desc.headerTable, m_desc.numberColumn),
                         {number});
        m_header->open();
        if (Q_GoodsInfo->params().value(0).toString() != numberOnShow() || !Q_GoodsInfo->isActive())
            reloadLines();
        if (m_desc.hideEditorsUntilDocument) {
            setEditorsVisible(true);
            setNumberVisible(true);
        }
        s_charuhang->setEnabled(true);
        s_shanchuhang->setEnabled(true);
        if (s_dayin)
            s_dayin->setEnabled(true);
    });
}

void StockDocumentWindow::DBGrid2Enter()
{
    guard([&] {
        if (Q_GoodsInfo->isEditing()) {
            say(kNotSavedCannotMove);
            Q_GoodsInfo->cancel();
        }
    });
}

void StockDocumentWindow::DBEdit2KeyPress(QChar key)
{
    guard([&] {
        if (key != QLatin1Char('\r') || m_desc.side != StockSide::Out)
            return;
        if (m_desc.quantityEnter == QuantityEnter::Memo && m_memoEdit)
            m_memoEdit->setFocus();
        else
            Button1->setFocus();
    });
}

void StockDocumentWindow::DBEdit3KeyPress(QChar key)
{
    guard([&] {
        // Stock-in: the quantity; stock-out: the remark. Either way Enter goes
        // on to the save button, so that lines can be typed one after another.
        if (key == QLatin1Char('\r'))
            Button1->setFocus();
    });
}

void StockDocumentWindow::DBEdit3Enter()
{
    guard([&] {
        if (!m_desc.limeQuantity)
            return;
        QPalette p = m_qtyEdit->palette();
        p.setColor(QPalette::Base, QColor(0, 255, 0));
        m_qtyEdit->setPalette(p);
    });
}

void StockDocumentWindow::DBEdit3Exit()
{
    guard([&] {
        if (!m_desc.limeQuantity)
            return;
        QPalette p = m_qtyEdit->palette();
        p.setColor(QPalette::Base, DBEdit1->palette().color(QPalette::Active, QPalette::Base));
        m_qtyEdit->setPalette(p);
    });
}

void StockDocumentWindow::DBEdit5Change()
{
    guard([&] {
        if (!Q_Supplier || !m_supplierEdit || !s_charuhang->isEnabled())
            return;
        // A substring of the company name, matched without regard to case; the
        // typed text is a parameter, its % and _ match themselves.
        const Dialect& dialect = Q_Supplier->database().dialect();
        Q_Supplier->close();
        Q_Supplier->setSql(QStringLiteral("select * from supplier where ")
                               + dialect.likeInsensitive(QStringLiteral("supp_company"), QStringLiteral("?")),
                           {Dialect::containsPattern(m_supplierEdit->text())});
        Q_Supplier->open();
    });
}

void StockDocumentWindow::DBEdit5Click()
{
    guard([&] {
        if (!DBGrid3 || !m_supplierEdit)
            return;
        if (DBGrid3->isVisible()) {
            DBGrid3->hide();
            return;
        }
        const QPoint below = m_supplierEdit->mapTo(TabSheet2, QPoint(0, m_supplierEdit->height()));
        int x = below.x();
        if (x + DBGrid3->width() > TabSheet2->width())
            x = std::max(0, TabSheet2->width() - DBGrid3->width());
        int y = below.y();
        if (y + DBGrid3->height() > TabSheet2->height())
            y = std::max(0, m_supplierEdit->mapTo(TabSheet2, QPoint(0, 0)).y() - DBGrid3->height());
        DBGrid3->move(x, y);
        DBGrid3->show();
        DBGrid3->raise();
    });
}

void StockDocumentWindow::DBGrid3CellClick()
{
    guard([&] {
        if (!DBGrid3)
            return;
        const bool haveLine = Q_GoodsInfo->isActive() && (Q_GoodsInfo->isEditing() || !Q_GoodsInfo->isEmpty());
        if (haveLine && Q_Supplier->isActive() && !Q_Supplier->isEmpty()) {
            Q_GoodsInfo->edit();
            // Cut to the column's width (15 Chinese characters) when copied in.
            Q_GoodsInfo->fieldByName(kSupplierField)
                ->setAsString(Q_Supplier->fieldByName(QStringLiteral("supp_company"))->asString());
        }
        DBGrid3->hide();
    });
}

void StockDocumentWindow::DateTimePicker1Enter()
{
    guard([&] {
        if (!DateTimePicker1)
            return;
        FlagScope setting(m_settingPicker);
        DateTimePicker1->setDate(QDate::currentDate());
    });
}

void StockDocumentWindow::DateTimePicker1Change()
{
    guard([&] {
        if (!DateTimePicker1 || m_settingPicker)
            return;
        if (!Q_GoodsInfo->isActive() || (Q_GoodsInfo->isEmpty() && !Q_GoodsInfo->isEditing()))
            return;
        // The picked day reaches the line's date when the line is saved.
        Q_GoodsInfo->edit();
        Q_GoodsInfo->fieldByName(kLineDate)->setAsDate(DateTimePicker1->date());
    });
}

bool StockDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == DBGrid2 || (watched == DBGrid1 && m_desc.listGridGuard))
            DBGrid2Enter();
        else if (watched == m_qtyEdit && m_desc.side == StockSide::In)
            DBEdit3Enter();
        else if (watched == DateTimePicker1)
            DateTimePicker1Enter();
        break;
    case QEvent::FocusOut:
        if (watched == m_qtyEdit && m_desc.side == StockSide::In)
            DBEdit3Exit();
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            break;
        const QChar cr(QLatin1Char('\r'));
        if (watched == m_qtyEdit) {
            m_desc.side == StockSide::In ? DBEdit3KeyPress(cr) : DBEdit2KeyPress(cr);
            return true;
        }
        if (watched == m_memoEdit && m_desc.side == StockSide::Out) {
            DBEdit3KeyPress(cr);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        if (watched == m_supplierEdit)
            DBEdit5Click();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lc
