/*
 * Runs the purchase receipt window, built on `BookingDocumentWindow` with `receiptDescriptor`
 * (tables, counter, list columns) and `receiptParts` (stock rule, order-line lookups). The
 * constructor extends the line grid, tints odd receipts in the list and reworks the line editor: a
 * stock label, a moved `CheckBox1`, a date picker and the accepted box hidden. The overrides hook
 * into the base's flow. New stamps the header date and blocks a second New until a line is booked.
 * `insertPicked` appends one line per order line picked in `TfrmSearchGoods2`. `bookLine` copies
 * the received quantity into the accepted one before `ReceiptBooking` saves it. `print` refuses
 * unsaved or over-long receipts.
 */
#include "trade/Formcaigou.h"

#include "common/money.h"
#include "common/number_format.h"
#include "datamodule/Datamodal.h"
#include "reports/report_window.h"
#include "services/receipt_booking.h"
#include "trade/Formqcaigou.h"
#include "trade/Formsearchgoods2.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/line_date_picker.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <memory>

namespace {

// The table and column names here must match those used by `ReceiptBooking`, which does the saving
// and deleting.
lc::DocumentDescriptor receiptDescriptor()
{
    lc::DocumentDescriptor d;
    d.names.objectName = QStringLiteral("frmCaigou");
    d.names.caption = QStringLiteral("采购入库单");
    d.names.pages.listCaption = QStringLiteral("采购单入库列表");
    d.names.pages.detailCaption = QStringLiteral("详细资料");
    d.names.listTitle = QStringLiteral("采购入库单列表");
    d.names.detailTitle = QStringLiteral("采购入库单详细");
    d.names.headerDataset = QStringLiteral("Q_KaidanInfo");
    d.names.headerSource = QStringLiteral("DS_KaidanInfo");
    d.names.lineDataset = QStringLiteral("Q_KaidanGoodsdetail");
    d.names.lineSource = QStringLiteral("DS_KaidanGoodsdetail");
    d.names.listDataset = QStringLiteral("Q_KaidanGoodsdetaillb");
    d.names.listSource = QStringLiteral("DS_KaidanGoodsdetaillb");
    d.names.numberEdit = QStringLiteral("DBEdit1");
    d.names.newFailure = QStringLiteral("编号重复或者无此客户请确认客户填写是否正确");
    d.names.insertUnsaved = QStringLiteral("请先保存商品信息，然后在添加");
    d.names.insertFailure = QStringLiteral("请先保存开单基本信息");
    d.names.lineInsertFailure = QStringLiteral("请先保存开单基本信息");
    d.tables.headerTable = QStringLiteral("caigouruku");
    d.tables.numberColumn = QStringLiteral("kdin_no");
    d.tables.headerDateColumn = QStringLiteral("kdin_date");
    // Taken from `ReceiptBooking`, so this window and the booking service always name the same
    // line table.
    d.tables.lineTable = lc::ReceiptBooking::lineTable();
    d.tables.lineNumberColumn = QStringLiteral("kdgd_kdinno");
    // A receipt line's "goods" is the order line it receives.
    d.tables.lineGoodsColumn = QStringLiteral("kdgd_dingdanid");
    // Receipt headers are read newest number first, and the whole line list is read in the same
    // way.
    d.tables.headerSql = QStringLiteral("select * from caigouruku order by kdin_no desc");
    d.tables.listSql = QStringLiteral("select * from caigourukugoodsinfo order by kdgd_kdinno desc");
    d.counter.category = QStringLiteral("CGRK");
    // Several of these columns are not stored on the line. `kehuming`, `kdingdan`, `ourserial`,
    // `dingdanliang` and `duanqueliang` come from the lookup fields that `addReceiptLineFields`
    // adds.
    d.lineColumns = {
        lc::DbGridColumn(QStringLiteral("kdgd_riqi"), QStringLiteral("收货日期"), 96),
        lc::DbGridColumn(QStringLiteral("kdgd_kdinno"), QStringLiteral("序 号"), 70),
        lc::DbGridColumn(QStringLiteral("kehuming"), QStringLiteral("供应商名称"), 120),
        lc::DbGridColumn(QStringLiteral("kdingdan"), QStringLiteral("采购订单号"), 90),
        lc::DbGridColumn(QStringLiteral("ourserial"), QStringLiteral("货 号"), 100),
        lc::DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名  称"), 120),
        lc::DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规  格"), 90),
        lc::DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"), 50),
        lc::DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单 位"), 44),
        lc::DbGridColumn(QStringLiteral("dingdanliang"), QStringLiteral("订单量"), 64),
        lc::DbGridColumn(QStringLiteral("kdgd_goodsnum"), QStringLiteral("收货量"), 64),
        lc::DbGridColumn(QStringLiteral("duanqueliang"), QStringLiteral("短缺量"), 64),
        lc::DbGridColumn(QStringLiteral("kdgd_memo"), QStringLiteral("备 注"), 120),
    };
    return d;
}

// The fields a receipt line reads through its order line and supplier.
void addReceiptLineFields(lc::Dataset& rows)
{
    // The order-line table is a child of `rows`, so it is destroyed with it. It is read-only
    // because it is only a lookup source.
    auto* orderLines = new lc::TableDataset(&rows);
    orderLines->setObjectName(QStringLiteral("Q_dingdanchaxun"));
    orderLines->setTableName(lc::ReceiptBooking::orderLineTable());
    orderLines->setReadOnly(true);
    // Each call adds a field that takes the row's `kdgd_dingdanid`, finds the order line whose
    // `id` equals it and shows that line's column. For example, `dingdanliang` shows
    // `scod_dingdannum`, the quantity ordered. A size of 0 is passed for the float fields.
    auto order = [&](const char* name, const char* column, lc::ColumnType type, int size) {
        rows.addLookupField(QLatin1String(name), QStringLiteral("kdgd_dingdanid"), orderLines, QStringLiteral("id"),
                            QLatin1String(column), type, size);
    };
    order("ourserial", "scod_ourserial", lc::ColumnType::Text, 30);
    order("dingdanliang", "scod_dingdannum", lc::ColumnType::Float, 0);
    order("duanqueliang", "scod_goodsnum", lc::ColumnType::Float, 0);
    order("dingdanhao", "scod_secono", lc::ColumnType::Text, 30);
    order("kdingdan", "scod_kdanhao", lc::ColumnType::Text, 30);
    order("kehuming", "scod_kehuming", lc::ColumnType::Text, 50);
    // These lookups key on `kehuming`, itself a lookup from the order line. So phone and address
    // follow the supplier named on the order line, matched to `supp_company`, and they exist only
    // when `DM` and `T_Supplier` are present.
    if (DM && DM->T_Supplier) {
        rows.addLookupField(QStringLiteral("gongdianhua"), QStringLiteral("kehuming"), DM->T_Supplier,
                            QStringLiteral("supp_company"), QStringLiteral("supp_phone"), lc::ColumnType::Text, 30);
        rows.addLookupField(QStringLiteral("dizhi"), QStringLiteral("kehuming"), DM->T_Supplier,
                            QStringLiteral("supp_company"), QStringLiteral("supp_addr"), lc::ColumnType::Text, 120);
    }
}

lc::BookingParts receiptParts()
{
    lc::BookingParts p;
    p.stock = lc::ReceiptBooking::rule();
    p.operators = {QStringLiteral("郦蕙"), QStringLiteral("郜明澈")};
    p.quantityCaption = QStringLiteral("收货量");
    p.lineFields = addReceiptLineFields;
    // The goods key is the `ourserial` lookup, not the stored `kdgd_dingdanid`, because the line
    // holds an order-line id rather than a goods number.
    p.goodsKeyField = QStringLiteral("ourserial");
    return p;
}

// `%1` receives the line count found by `print`.
const QString kTooLong = QStringLiteral("此单据有%1行，超过23行不能打印");

} // namespace

TfrmCaigou::TfrmCaigou(QWidget* parent) : lc::BookingDocumentWindow(receiptDescriptor(), receiptParts(), parent)
{
    // These three aliases point at datasets owned by the base. They are set first so the code
    // below and the overrides can use the named members.
    Q_KaidanInfo = headerDataset();
    Q_KaidanGoodsdetail = lines();
    Q_KaidanGoodsdetaillb = list();
    QList<lc::DbGridColumn> cols = descriptor().lineColumns;
    cols << lc::DbGridColumn(QStringLiteral("kdgd_price"), QStringLiteral("单价"), 60)
         << lc::DbGridColumn(QStringLiteral("kdgd_abate"), QStringLiteral("税率"), 50)
         << lc::DbGridColumn(QStringLiteral("kdgd_zhtotal"), QStringLiteral("税  额"), 70);
    // `DBGrid2` shows the descriptor's columns plus price, tax rate and tax amount.
    DBGrid2->setColumns(cols);
    // Odd receipt numbers are tinted in the list.
    DBGrid1->setCellBackgroundHook([](const lc::DbGridRow& row, const lc::DbGridColumn&) -> QColor {
        bool ok = false;
        const qlonglong n = row.text(QStringLiteral("kdgd_kdinno")).trimmed().toLongLong(&ok);
        return ok && n % 2 != 0 ? QColor(177, 185, 248) : QColor();
    });
    // The receipt has no accepted-quantity correction and no export.
    s_shishouliang->hide();
    SpeedButton2->hide();

    // `Label15` starts at "0" and is rewritten on each `lineScrolled`.
    Label15 = new QLabel(QStringLiteral("0"), lineEditorBox());
    Label15->setObjectName(QStringLiteral("Label15"));
    auto* stockCaption = new QLabel(QStringLiteral("库存"), lineEditorBox());
    lineEditorGrid()->addWidget(stockCaption, 1, 6);
    lineEditorGrid()->addWidget(Label15, 1, 7);
    // `CheckBox1` is taken out of the grid before it is placed again at row 3, column 7, so it
    // does not sit in two cells at once.
    lineEditorGrid()->removeWidget(CheckBox1);
    lineEditorGrid()->addWidget(CheckBox1, 3, 7);

    // The receipt date is shown read-only and changed through its picker.
    DBEdit13 = lineEdit(QStringLiteral("DBEdit13"), QStringLiteral("kdgd_riqi"), true);
    // The picker writes `kdgd_riqi` into `lines()`, the same field that the read-only `DBEdit13`
    // shows.
    auto* dateBox = new lc::LineDatePicker(DBEdit13, QStringLiteral("DateTimePicker3"), lines(),
                                           QStringLiteral("kdgd_riqi"), lineEditorBox());
    DateTimePicker3 = dateBox->picker();
    addEditor(3, 0, QStringLiteral("收货日期"), dateBox, 3);

    // The company table is opened only by `print` and closed again in `closeMore`.
    T_Company = new lc::TableDataset(this);
    T_Company->setObjectName(QStringLiteral("T_Company"));
    T_Company->setTableName(QStringLiteral("company"));
    T_Company->setReadOnly(true);
    // `FormCreate` runs after every widget and dataset above exists. `hideAccepted` then runs
    // after it, and again after the base steps of `documentOpened` and `beforeInsertLines`, so the
    // accepted box is hidden after each of those base steps.
    FormCreate();
    hideAccepted();
}

void TfrmCaigou::fillNewHeader(lc::Dataset& header)
{
    // This sets the current date and time, not just the date.
    header.fieldByName(QStringLiteral("kdin_date"))->setAsDateTime(QDateTime::currentDateTime());
}

bool TfrmCaigou::refuseNew()
{
    // The base's refusal is checked first, and its own reason then wins over the pending-New
    // message.
    if (lc::BookingDocumentWindow::refuseNew())
        return true;
    if (m_newPending) {
        lc::Dialogs::instance().message(QStringLiteral("先操作此笔，完成后退出再新建"));
        return true;
    }
    return false;
}

void TfrmCaigou::afterNew()
{
    lc::BookingDocumentWindow::afterNew();
    // This is set after the base step. Example: New sets it to true, a second New is refused with
    // a message, a booked line clears it in `bookLine`, and New is allowed again.
    m_newPending = true;
}

void TfrmCaigou::hideAccepted()
{
    // The accepted quantity has no box of its own: it follows the received one.
    acceptedEdit->hide();
    // The widget at row 0, column 2 of the line editor is taken as the accepted caption. If that
    // cell is empty, nothing more is hidden.
    if (QWidget* l = lineEditorGrid()->itemAtPosition(0, 2) ? lineEditorGrid()->itemAtPosition(0, 2)->widget() : nullptr)
        l->hide();
}

void TfrmCaigou::documentOpened()
{
    lc::BookingDocumentWindow::documentOpened();
    hideAccepted();
}

void TfrmCaigou::beforeInsertLines()
{
    lc::BookingDocumentWindow::beforeInsertLines();
    hideAccepted();
}

void TfrmCaigou::closeMore()
{
    lc::BookingDocumentWindow::closeMore();
    T_Company->close();
}

void TfrmCaigou::lineScrolled()
{
    lc::BookingDocumentWindow::lineScrolled();
    QString stock = QStringLiteral("0");
    // With no active or non-empty lines the label falls back to "0". It also stays "0" when no
    // goods row matches, because `scalar` then gives an invalid value.
    if (lines()->isActive() && !lines()->isEmpty()) {
        const QVariant v = lines()->database().scalar(QStringLiteral("SELECT GoodsNum FROM goodsdetail WHERE ourserial = ?"),
                                                      {lines()->fieldByName(QStringLiteral("ourserial"))->asString()});
        if (v.isValid())
            stock = lc::formatGeneral(v.toDouble());
    }
    Label15->setText(stock);
}

// One receipt line per open order line chosen in the order-line picker.
void TfrmCaigou::insertPicked()
{
    // The number is read before the picker opens, so every new line gets the receipt on show at
    // that moment.
    const QString number = numberOnShow();
    std::unique_ptr<TfrmSearchGoods2> f(new TfrmSearchGoods2(this));
    // Any result other than `ModalOk`, or an empty selection, leaves the receipt unchanged.
    if (lc::Dialogs::instance().execModal(f.get()) != lc::ModalOk)
        return;
    const QList<lc::Bookmark> rows = f->selectedRows();
    if (rows.isEmpty())
        return;
    lc::QueryDataset* l = lines();
    QVariant firstNewId;
    try {
        // The `OwnPost` guard lives for the whole loop and is released on every exit from the
        // `try` block, including a throw.
        OwnPost posting(*this);
        for (const lc::Bookmark& b : rows) {
            // Each bookmark makes its picked row current. That row's `id` becomes the line's
            // goods, that is its order line, and its `scod_price` becomes the line price.
            f->Q_SearchGoods->gotoBookmark(b);
            const QString orderLine = f->Q_SearchGoods->fieldByName(QStringLiteral("id"))->asString();
            const double price = f->Q_SearchGoods->fieldByName(QStringLiteral("scod_price"))->asFloat();
            l->append();
            fillNewLine(*l, number, orderLine);
            // The price is written after `fillNewLine`, so the order line's price is what the line
            // stores.
            l->fieldByName(QStringLiteral("kdgd_price"))->setValue(price);
            l->post();
            // Only the first stored line's id is kept, for `showInsertedLines` to place the grid
            // on it.
            if (!firstNewId.isValid())
                firstNewId = l->fieldByName(QStringLiteral("id"))->value();
        }
    } catch (...) {
        // The line that failed is given up; the lines stored before it stay.
        if (l->isEditing())
            l->cancel();
        // The failure message is the descriptor's line-insert text.
        failWith(descriptor().names.lineInsertFailure);
        return;
    }
    // The picker is destroyed before the lines are shown again.
    f.reset();
    showInsertedLines(firstNewId);
}

void TfrmCaigou::fillNewLine(lc::Dataset& line, const QString& number, const QString& goods)
{
    // After the base fills number and goods, the memo1 and state fields get fixed starting values.
    lc::BookingDocumentWindow::fillNewLine(line, number, goods);
    line.fieldByName(QStringLiteral("kdgd_memo1"))->setAsString(QStringLiteral("无"));
    line.fieldByName(QStringLiteral("kdgd_state"))->setAsString(QStringLiteral("未结"));
}

void TfrmCaigou::bookLine(lc::Dataset& line)
{
    // The accepted quantity is set equal to the received one just before saving, so the two always
    // match on a booked line.
    line.fieldByName(QStringLiteral("kdgd_ssgoodsnum"))->setValue(line.fieldByName(QStringLiteral("kdgd_goodsnum"))->value());
    lc::ReceiptBooking::saveLine(line);
    // This is cleared only after `saveLine` returns. If the save throws, a second New stays
    // blocked.
    m_newPending = false;
}

void TfrmCaigou::removeLine(qint64 id)
{
    // The delete goes through `ReceiptBooking`, which works on the database by id rather than
    // through the line dataset.
    lc::ReceiptBooking::deleteLine(lines()->database(), id);
}

void TfrmCaigou::print()
{
    if (lineUnsaved()) {
        lc::Dialogs::instance().message(QStringLiteral("请先保存商品信息，然后在打印"));
        return;
    }
    // The count is read from the database for the receipt on show, so only stored lines are
    // counted.
    const int count = lines()->database()
                          .scalar(QStringLiteral("SELECT COUNT(*) FROM caigourukugoodsinfo WHERE kdgd_kdinno = ?"),
                                  {numberOnShow()})
                          .toInt();
    // With `kMaxPrintLines` at 24, a receipt of 23 lines prints. One of 24 is refused with the
    // message showing 24.
    if (count >= kMaxPrintLines) {
        lc::Dialogs::instance().message(kTooLong.arg(count));
        return;
    }
    if (!T_Company->isActive())
        T_Company->open();
    lc::ReportWindow report(QStringLiteral("TfrmRCaigou"), this);
    // With `CheckBox1` ticked, the price, total and memo items are switched off in the report.
    if (CheckBox1->isChecked()) {
        report.setItemEnabled(QStringLiteral("kdgd_price"), false);
        report.setItemEnabled(QStringLiteral("kdgd_total"), false);
        report.setItemEnabled(QStringLiteral("kdgd_memo"), false);
    }
    // The report receives the receipt total written in Chinese capital numerals, and the text of
    // `DBComboBox1`.
    report.setLabel(QStringLiteral("QRLabel33"), lc::MoneyToChineseCapitals(totalAmount()));
    report.setLabel(QStringLiteral("QRLabel38"), DBComboBox1->text());
    report.preview();
}

QWidget* TfrmCaigou::createQueryWindow()
{
    return new TfrmQCaigou(this);
}

void TfrmCaigou::runQuery()
{
    std::unique_ptr<QWidget> w(createQueryWindow());
    // Only result 1 loads a receipt, and any other result leaves the window as it is.
    if (lc::Dialogs::instance().execModal(w.get()) != 1)
        return;
    // The cast relies on `createQueryWindow` returning a `TfrmQCaigou`, and `Edit1` carries the
    // receipt number.
    loadDocument(static_cast<TfrmQCaigou*>(w.get())->Edit1->text());
}
