/*
 * Builds the voucher window for either table from a VoucherKind: a rows dataset for the voucher on
 * show, a list dataset of the whole table, a document counter, a toolbar and a list page and a
 * detail page. Double-clicking the list loads every row sharing the clicked number through
 * showVoucher, which swaps the rows dataset's SQL. "新建" rereads the counter and appends a first
 * row carrying its current number, and hidden Edit1 holding kNew marks that the next save must
 * take that number through the counter. Each save reloads the voucher by its final number, and the
 * save button follows the rows dataset's editing state.
 */
#include "finance/voucher_window.h"

#include "common/money.h"
#include "data/data_source.h"
#include "data/dataset.h"
#include "data/field.h"
#include "datamodule/Datamodal.h"
#include "datamodule/document_counter.h"
#include "reports/report_window.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace lc {

// The combo box that shows these is set editable, so a way not in this list can still be typed.
QStringList voucherWays()
{
    return {QStringLiteral("现金"), QStringLiteral("现金支票"), QStringLiteral("转帐支票"), QStringLiteral("汇款"),
            QStringLiteral("汇票")};
}

namespace {

// ToolButton1Click puts this marker in hidden Edit1 and ToolButton3Click clears it, so only the
// first save of a new voucher goes through the counter.
const QString kNew = QStringLiteral("xinjian");
// startRow and ToolButton6Click give every new row the open state; ToolButton5Click writes the
// done state over all rows of the shown number.
const QString kOpen = QStringLiteral("未完成");
const QString kDone = QStringLiteral("完成");

// A 16-point bold centred heading, used above both the list and the detail page.
QLabel* title(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(16);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

VoucherWindow::VoucherWindow(const VoucherKind& kind, QWidget* parent)
    : ListDetailWindow(parent), m_kind(kind)
{
    setObjectName(kind.instanceName);
    setWindowTitle(kind.caption);
    resize(900, 600);

    // The table name prefixes object names and SQL alike, e.g. table "lkpz" gives datasets Q_lkpz
    // and Q_lkpzlb and sources DS_lkpz and DS_lkpzlb.
    const QString t = kind.table;
    m_rows = new QueryDataset(this);
    m_rows->setObjectName(QStringLiteral("Q_") + t);
    // This whole-table query only lasts until showVoucher or ToolButton1Click replaces it with a
    // narrower one.
    m_rows->setSql(QStringLiteral("select * from %1").arg(t));
    m_rowsSource = new DataSource(m_rows, this);
    m_rowsSource->setObjectName(QStringLiteral("DS_") + t);
    m_list = new QueryDataset(this);
    m_list->setObjectName(QStringLiteral("Q_%1lb").arg(t));
    // %1 fills both slots, e.g. "select * from lkpz order by lkpz_no desc", so the highest numbers
    // head the list.
    m_list->setSql(QStringLiteral("select * from %1 order by %1_no desc").arg(t));
    m_listSource = new DataSource(m_list, this);
    m_listSource->setObjectName(QStringLiteral("DS_%1lb").arg(t));
    m_counter = new DocumentCounter(kind.category, this);

    QHBoxLayout* bar = createToolBar(QStringLiteral("ToolBar1"));
    ToolButton1 = addTool(bar, QStringLiteral("ToolButton1"), QStringLiteral("新建"), QStyle::SP_FileIcon,
                          [this] { ToolButton1Click(); });
    ToolButton6 = addTool(bar, QStringLiteral("ToolButton6"), QStringLiteral("插入行"), QStyle::SP_FileDialogNewFolder,
                          [this] { ToolButton6Click(); });
    ToolButton3 = addTool(bar, QStringLiteral("ToolButton3"), QStringLiteral("保 存"), QStyle::SP_DialogSaveButton,
                          [this] { ToolButton3Click(); });
    ToolButton13 = addTool(bar, QStringLiteral("ToolButton13"), QStringLiteral("预览"),
                           QStyle::SP_FileDialogContentsView, [this] { ToolButton13Click(); });
    ToolButton2 = addTool(bar, QStringLiteral("ToolButton2"), QStringLiteral("查询"), QStyle::SP_FileDialogDetailedView,
                          [this] { ToolButton2Click(); });
    ToolButton5 = addTool(bar, QStringLiteral("ToolButton5"), QStringLiteral("强制完成"), QStyle::SP_DialogApplyButton,
                          [this] { ToolButton5Click(); });
    bar->addStretch();
    // Insert row and preview wait for a voucher opened from the list (DBGrid1DblClick), and
    // force-complete stays hidden until then.
    ToolButton6->setEnabled(false);
    ToolButton13->setEnabled(false);
    ToolButton5->setVisible(false);

    createPages({QStringLiteral("PageControl1"), QStringLiteral("TabSheet3"), QStringLiteral("列表"),
                 QStringLiteral("TabSheet1"), QStringLiteral("详细情况")});

    QList<DbGridColumn> columns;
    // col prefixes each short name with the table and an underscore, e.g. "no" becomes "lkpz_no";
    // payment vouchers get eleven columns, receipts seven.
    if (kind.payment) {
        for (const char* c : {"riqi", "no", "contain", "yongtu", "fangshi", "piaohao", "hzr", "lkr", "num", "explain",
                              "state"})
            columns << DbGridColumn(col(c));
    } else {
        for (const char* c : {"riqi", "no", "kehu", "num", "yongtu", "fangshi", "explain"})
            columns << DbGridColumn(col(c));
    }

    auto* listLayout = new QVBoxLayout(listPage());
    listLayout->addWidget(title(kind.listTitle, listPage()));
    DBGrid1 = new DbGrid(listPage());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(m_listSource);
    DBGrid1->setColumns(columns);
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    listLayout->addWidget(DBGrid1);
    connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });

    auto* detail = new QVBoxLayout(detailPage());
    detail->addWidget(title(kind.detailTitle, detailPage()));
    auto* editors = new QGridLayout;
    detail->addLayout(editors);
    int slot = 0;
    // Fills a grid three label/editor pairs wide: slot n goes to row n/3, label column (n%3)*2,
    // editor one column right; slot 4 lands on row 1, label column 2, editor column 3.
    auto place = [&](const QString& label, QWidget* w) {
        const int row = slot / 3, column = (slot % 3) * 2;
        editors->addWidget(new QLabel(label, detailPage()), row, column);
        editors->addWidget(w, row, column + 1);
        ++slot;
    };
    auto edit = [&](const QString& name, const char* field) {
        auto* e = new DbEdit(detailPage());
        e->setObjectName(name);
        e->setDataSource(m_rowsSource, col(field));
        return e;
    };
    DBEdit5 = edit(QStringLiteral("DBEdit5"), "no");
    // The number comes from the counter; typing another would bypass it.
    DBEdit5->setReadOnly(true);
    place(QStringLiteral("编    号"), DBEdit5);
    if (kind.payment) {
        place(QStringLiteral("领款用途"), edit(QStringLiteral("DBEdit4"), "contain"));
    } else {
        auto* customer = new DbLookupComboBox(detailPage());
        customer->setObjectName(QStringLiteral("ekehu"));
        customer->setDataSource(m_rowsSource, col("kehu"));
        // With no data module the lookup combo boxes get no list to choose from.
        if (DM)
            customer->setListSource(DM->DS_Customer, QStringLiteral("cust_company"), QStringLiteral("cust_company"));
        place(QStringLiteral("客户名称"), customer);
    }
    m_usage = new DbLookupComboBox(detailPage());
    m_usage->setObjectName(QStringLiteral("DBLookupComboBox1"));
    m_usage->setDataSource(m_rowsSource, col("yongtu"));
    if (DM)
        m_usage->setListSource(DM->DS_Yongtu, QStringLiteral("yongtu"), QStringLiteral("yongtu"));
    place(kind.payment ? QStringLiteral("用    途") : QStringLiteral("栏 目"), m_usage);
    auto* way = new DbComboBox(detailPage());
    way->setObjectName(QStringLiteral("DBComboBox1"));
    way->setEditable(true);
    way->addItems(voucherWays());
    way->setDataSource(m_rowsSource, col("fangshi"));
    place(kind.payment ? QStringLiteral("领款方式") : QStringLiteral("收款方式"), way);
    place(QStringLiteral("票据号码"), edit(QStringLiteral("DBEdit8"), "piaohao"));
    if (kind.payment) {
        place(QStringLiteral("申请人"), edit(QStringLiteral("DBEdit2"), "hzr"));
        place(QStringLiteral("领款人"), edit(QStringLiteral("DBEdit1"), "lkr"));
    }
    place(kind.payment ? QStringLiteral("领款日期") : QStringLiteral("收款日期"), edit(QStringLiteral("DBEdit7"), "riqi"));
    DBEdit3 = edit(QStringLiteral("DBEdit3"), "num");
    place(kind.payment ? QStringLiteral("领款金额") : QStringLiteral("收款金额"), DBEdit3);
    place(QStringLiteral("备  注"), edit(QStringLiteral("DBEdit6"), "explain"));

    // Its starting text is "Edit1", not kNew, so a save before any "新建" takes the plain path.
    Edit1 = new QLineEdit(QStringLiteral("Edit1"), detailPage());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setVisible(false);

    DBGrid2 = new DbGrid(detailPage());
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(m_rowsSource);
    // Same columns as the list minus piaohao; the receipt columns never hold piaohao, so for them
    // nothing is removed.
    QList<DbGridColumn> detailColumns = columns;
    detailColumns.removeIf([this](const DbGridColumn& c) { return c.fieldName == col("piaohao"); });
    DBGrid2->setColumns(detailColumns);
    DBGrid2->setReadOnly(true);
    DBGrid2->setRowSelect(true);
    detail->addWidget(DBGrid2);

    // "保 存" follows the state of the voucher rows.
    connect(m_rows, &Dataset::stateChanged, this, [this] { ToolButton3->setEnabled(editing()); });
    // Disabled until the rows dataset first reports a state change into editing.
    ToolButton3->setEnabled(false);

    m_rows->open();
    m_list->open();
    m_counter->open();
    // The window opens on the detail page, which shows the whole table until a voucher is chosen.
    showDetailPage();
}

VoucherWindow::~VoucherWindow() = default;

bool VoucherWindow::editing() const
{
    return m_rows->isEditing();
}

void VoucherWindow::closeDatasets()
{
    // An unsaved row is dropped: no number was taken for it.
    m_rows->close();
    m_list->close();
    m_counter->close();
}

// Builds e.g. "select * from lkpz where lkpz_no = ? order by lkpz_riqi desc, id desc" with the
// number bound to the parameter; without newestFirst no order is given. m_shown is what
// ToolButton5Click later completes.
void VoucherWindow::showVoucher(const QString& number, bool newestFirst)
{
    m_rows->close();
    m_rows->setSql(QStringLiteral("select * from %1 where %2 = ?%3")
                       .arg(m_kind.table, col("no"),
                            newestFirst ? QStringLiteral(" order by %1 desc, id desc").arg(col("riqi")) : QString()),
                   {number});
    m_rows->open();
    m_shown = number;
}

// Called only after append, so these values land on the new row.
void VoucherWindow::startRow(const QString& number)
{
    m_rows->fieldByName(col("no"))->setValue(number);
    m_rows->fieldByName(col("riqi"))->setValue(QDate::currentDate());
    m_rows->fieldByName(col("state"))->setValue(kOpen);
}

void VoucherWindow::ToolButton1Click()
{
    // The save button being enabled means the rows dataset is editing, so an unsaved row blocks a
    // new voucher.
    if (ToolButton3->isEnabled()) {
        Dialogs::instance().message(QStringLiteral("请先保存，然后在新建"));
        return;
    }
    // The counter as it stands now, not as it stood when the window opened.
    m_counter->reread();
    const QString number = m_counter->currentNumber();
    // The counter hands back an empty number when it can go no further, and no row is started
    // then.
    if (number.isEmpty()) {
        Dialogs::instance().message(QStringLiteral("编号已超出六位数，不能新建。"));
        return;
    }
    Edit1->setText(kNew);
    m_rows->close();
    // No row has id -1, so this opens the table's columns with no rows, and the appended row is
    // the only one on show.
    m_rows->setSql(QStringLiteral("select * from %1 where id = -1").arg(m_kind.table));
    m_rows->open();
    m_rows->append();
    showDetailPage();
    startRow(number);
}

void VoucherWindow::ToolButton3Click()
{
    if (!editing())
        return;
    Field* no = m_rows->fieldByName(col("no"));
    // Only the first save of a new voucher reaches this branch, because Edit1 is cleared right
    // after it.
    if (Edit1->text() == kNew) {
        const QString shown = no->asString();
        // The counter raise and the row are one transaction: a refused row
        // takes no number, and a number another user took meanwhile is
        // replaced by the next free one.
        const QString number = m_counter->takeWith([&](const QString& n) {
            // The counter passes the number it is about to raise past; the row is renumbered only
            // if that differs from what was shown, then posted inside the counter's transaction.
            if (no->asString() != n)
                no->setValue(n);
            m_rows->post();
        });
        Edit1->clear();
        showVoucher(number, true);
        // E.g. the window showed number A, another user stored A first, the counter handed B: the
        // row is stored as B and the message names both.
        if (number != shown)
            Dialogs::instance().message(
                QStringLiteral("编号 %1 已被其他用户使用，本单据已改为编号 %2。").arg(shown, number));
        return;
    }
    // Read before post so the reload finds the voucher even if posting moves the dataset off the
    // row.
    const QString number = no->asString();
    m_rows->post();
    showVoucher(number, true);
}

void VoucherWindow::DBGrid1DblClick()
{
    if (!m_list->isActive() || m_list->isEmpty())
        return;
    // Saves a pending row first, since showVoucher closes the rows dataset and would drop it.
    if (editing())
        ToolButton3Click();
    showVoucher(m_list->fieldByName(col("no"))->asString(), false);
    ToolButton5->setVisible(m_kind.payment);
    showDetailPage();
    ToolButton6->setEnabled(true);
    // Preview only exists for payment requests; ToolButton13Click also refuses receipts.
    ToolButton13->setEnabled(m_kind.payment);
}

void VoucherWindow::ToolButton6Click()
{
    // Saves the current row first; when nothing is being edited this does nothing.
    ToolButton3Click();
    if (m_rows->isEmpty())
        return;
    QStringList copied{col("no"), m_kind.payment ? col("contain") : col("kehu"), col("yongtu")};
    if (m_kind.payment)
        copied << col("lkr");
    QVariantList values;
    // Values are read before append because append moves to the new, empty row.
    for (const QString& f : copied)
        values << m_rows->fieldByName(f)->value();
    m_rows->append();
    for (int i = 0; i < copied.size(); ++i)
        m_rows->fieldByName(copied.at(i))->setValue(values.at(i));
    m_rows->fieldByName(col("riqi"))->setValue(QDate::currentDate());
    m_rows->fieldByName(col("state"))->setValue(kOpen);
}

void VoucherWindow::ToolButton5Click()
{
    ToolButton3Click();
    // Empty until a voucher has been loaded by showVoucher, so nothing is updated before then.
    if (m_shown.isEmpty())
        return;
    Transaction tx(m_rows->database());
    // One statement marks every row with the shown number as done, not just the current row;
    // refresh then shows the new states.
    m_rows->database().execute(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(m_kind.table, col("state"), col("no")),
                               {kDone, m_shown});
    tx.commit();
    m_rows->refresh();
}

void VoucherWindow::ToolButton13Click()
{
    if (!m_kind.payment)
        return;
    // The amount is read from the edit box text, not the field; with no row on show the text is
    // empty and preview is refused.
    const QString text = m_rows->isActive() && !m_rows->isEmpty() ? DBEdit3->text().trimmed() : QString();
    const std::optional<double> amount = parseNumber(text);
    if (text.isEmpty() || !amount) {
        Dialogs::instance().message(QStringLiteral("领款金额为空或不是数字，不能预览。"));
        return;
    }
    ReportWindow report(QStringLiteral("TfrmRlkpz"), this);
    // The parsed amount is handed to MoneyToChineseCapitals and the result shown in report label
    // QRLabel4.
    report.setLabel(QStringLiteral("QRLabel4"), MoneyToChineseCapitals(*amount));
    report.preview();
}

void VoucherWindow::ToolButton2Click()
{
    // createQuery is supplied by each subclass; the unique_ptr deletes the query window once its
    // modal run returns.
    std::unique_ptr<QWidget> w(createQuery());
    Dialogs::instance().execModal(w.get());
}

} // namespace lc
