/*
 * Sets up the 送货单 document window on kaidaninfo headers and kaidangoodsdetail lines.
 * saleDescriptor supplies the names, SQL, counter and grid columns, and saleParts the stock rule
 * and customer search; lc::BookingDocumentWindow is built from both. The constructor then adds
 * customer address and phone lookups, empty order fields for the long layout and a read-only
 * company table, and calls FormCreate. print refuses while a line is unsaved, picks a layout by
 * the saved line count and fills in the amount in capitals. The query button opens TfrmQKaidan.
 */
#include "trade/Formsale.h"

#include "common/money.h"
#include "datamodule/Datamodal.h"
#include "reports/report_window.h"
#include "trade/Formqkaidan.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"

#include <QCheckBox>

namespace {

lc::DocumentDescriptor saleDescriptor()
{
    lc::DocumentDescriptor d;
    d.names.objectName = QStringLiteral("frmSale");
    d.names.caption = QStringLiteral("送货单");
    d.names.pages.listCaption = QStringLiteral("送货单列表");
    d.names.pages.detailCaption = QStringLiteral("详细资料");
    d.names.listTitle = QStringLiteral("送货单列表");
    d.names.detailTitle = QStringLiteral("送货单详细");
    d.names.headerDataset = QStringLiteral("Q_KaidanInfo");
    d.names.headerSource = QStringLiteral("DS_KaidanInfo");
    d.names.lineDataset = QStringLiteral("Q_KaidanGoodsdetail");
    d.names.lineSource = QStringLiteral("DS_KaidanGoodsdetail");
    d.names.listDataset = QStringLiteral("Q_KaidanGoodsdetaillb");
    d.names.listSource = QStringLiteral("DS_KaidanGoodsdetaillb");
    d.names.numberEdit = QStringLiteral("DBEdit6");
    d.names.newFailure = QStringLiteral("编号重复或者无此客户请确认客户填写是否正确");
    d.names.insertUnsaved = QStringLiteral("请先保存商品信息，然后在添加");
    d.names.insertFailure = QStringLiteral("请先保存开单基本信息");
    d.tables.headerTable = QStringLiteral("kaidaninfo");
    d.tables.numberColumn = QStringLiteral("kdin_no");
    d.tables.lineTable = QStringLiteral("kaidangoodsdetail");
    d.tables.lineNumberColumn = QStringLiteral("kdgd_kdinno");
    d.tables.lineGoodsColumn = QStringLiteral("kdgd_ourserial");
    // Headers are listed newest first by their note number.
    d.tables.headerSql = QStringLiteral("select * from kaidaninfo order by kdin_no desc");
    // The last line of every note, newest note first.
    // (Read through the headers, newest first: the first page needs only its
    // own notes' last lines, found by the index on the note number.)
    d.tables.listSql = QStringLiteral("select l.* from kaidaninfo h join kaidangoodsdetail l on l.id = "
                                      "(select max(id) from kaidangoodsdetail where kdgd_kdinno = h.kdin_no) "
                                      "order by h.kdin_no desc");
    // Note numbers come from the document counter under category XSHT, in its delivery-note form.
    d.counter.category = QStringLiteral("XSHT");
    d.counter.form = lc::DocumentCounter::Form::DeliveryNote;
    d.lineColumns = {
        lc::DbGridColumn(QStringLiteral("kdgd_riqi"), QStringLiteral("开单日期"), 96),
        lc::DbGridColumn(QStringLiteral("kdgd_kdinno"), QStringLiteral("电脑单号"), 110),
        lc::DbGridColumn(QStringLiteral("kdgd_kehuming"), QStringLiteral("客户名称"), 120),
        lc::DbGridColumn(QStringLiteral("kdgd_ourserial"), QStringLiteral("货 号"), 100),
        lc::DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名  称"), 120),
        lc::DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规  格"), 90),
        lc::DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单 位"), 44),
        lc::DbGridColumn(QStringLiteral("kdgd_goodsnum"), QStringLiteral("发货量"), 64),
        lc::DbGridColumn(QStringLiteral("kdgd_ssgoodsnum"), QStringLiteral("实收量"), 64),
        lc::DbGridColumn(QStringLiteral("kdgd_price"), QStringLiteral("单价"), 64),
        lc::DbGridColumn(QStringLiteral("kdgd_total"), QStringLiteral("金额"), 80),
    };
    return d;
}

lc::BookingParts saleParts()
{
    lc::BookingParts p;
    // Stock is booked with the delivery rule of LineBooking.
    p.stock = lc::LineBooking::deliveryRule();
    p.partnerTable = QStringLiteral("customer");
    // A customer can be found by its company name or by its customer number.
    p.partnerSearchColumns = {QStringLiteral("cust_company"), QStringLiteral("cust_no")};
    p.partnerCaption = QStringLiteral("客户名称");
    p.linePartnerColumn = QStringLiteral("kdgd_kehuming");
    p.operators = {QStringLiteral("郜明澈")};
    return p;
}

// Fields the long layout prints from the order line a delivery line fulfils.
// The lines made here are not tied to an order line, so they stay empty.
const char* const kOrderFields[] = {"kdingdan", "ourserial", "kehuming", "kehudianhua", "dingdanliang",
                                    "duanqueliang"};

} // namespace

TfrmSale::TfrmSale(QWidget* parent) : lc::BookingDocumentWindow(saleDescriptor(), saleParts(), parent)
{
    Q_KaidanInfo = headerDataset();
    Q_KaidanGoodsdetail = lines();
    Q_KaidanGoodsdetaillb = list();
    // The static_casts give the braced list one element type, lc::Dataset*, so both the lines and
    // the list get the same dizhi and dianhua lookups. These lookups are added only when the
    // customer table exists.
    for (lc::Dataset* d : {static_cast<lc::Dataset*>(Q_KaidanGoodsdetail), static_cast<lc::Dataset*>(Q_KaidanGoodsdetaillb)}) {
        if (DM && DM->T_Customer) {
            d->addLookupField(QStringLiteral("dizhi"), QStringLiteral("kdgd_kehuming"), DM->T_Customer,
                              QStringLiteral("cust_company"), QStringLiteral("cust_addr"), lc::ColumnType::Text, 120);
            d->addLookupField(QStringLiteral("dianhua"), QStringLiteral("kdgd_kehuming"), DM->T_Customer,
                              QStringLiteral("cust_company"), QStringLiteral("cust_phone"), lc::ColumnType::Text, 20);
        }
    }
    // The order fields are added to the lines dataset only, not to the list, as text fields of
    // width 30.
    for (const char* name : kOrderFields)
        Q_KaidanGoodsdetail->addCalculatedField(QString::fromLatin1(name), lc::ColumnType::Text, 30);

    // The company table is not opened here: print opens it the first time it is needed, and
    // closeMore closes it.
    T_Company = new lc::TableDataset(this);
    T_Company->setObjectName(QStringLiteral("T_Company"));
    T_Company->setTableName(QStringLiteral("company"));
    T_Company->setReadOnly(true);
    // FormCreate runs last, after all the extra lookup and calculated fields have been added.
    FormCreate();
}

void TfrmSale::closeMore()
{
    // The base class's close steps run first, then the company table is closed.
    lc::BookingDocumentWindow::closeMore();
    T_Company->close();
}

QString TfrmSale::layoutFor(int lines)
{
    // The layout is chosen by line count: 13 lines or fewer, including none, use TfrmRxsmxd, and
    // 14 or more use TfrmRxsmxd1.
    return lines <= 13 ? QStringLiteral("TfrmRxsmxd") : QStringLiteral("TfrmRxsmxd1");
}

void TfrmSale::print()
{
    if (lineUnsaved()) {
        lc::Dialogs::instance().message(QStringLiteral("请先保存商品信息，然后在打印"));
        return;
    }
    // Lines are counted in the database for the note on show, so only saved lines decide the
    // layout; the note number is bound as the query parameter.
    const int count = Q_KaidanGoodsdetail->database()
                          .scalar(QStringLiteral("SELECT COUNT(*) FROM kaidangoodsdetail WHERE kdgd_kdinno = ?"),
                                  {numberOnShow()})
                          .toInt();
    const QString layout = layoutFor(count);
    // The company line, read when first printed (as the other documents do).
    if (!T_Company->isActive())
        T_Company->open();
    lc::ReportWindow report(layout, this);
    // When ticked, the price and amount are hidden in both layouts; the memo is hidden only in the
    // short layout.
    if (CheckBox1->isChecked()) {
        report.setItemEnabled(QStringLiteral("kdgd_price"), false);
        report.setItemEnabled(QStringLiteral("kdgd_total"), false);
        if (layout == QStringLiteral("TfrmRxsmxd"))
            report.setItemEnabled(QStringLiteral("kdgd_memo"), false);
    }
    // totalAmount is printed in Chinese capitals in QRLabel33, and the combo box's current text
    // goes into QRLabel38.
    report.setLabel(QStringLiteral("QRLabel33"), lc::MoneyToChineseCapitals(totalAmount()));
    report.setLabel(QStringLiteral("QRLabel38"), DBComboBox1->text());
    report.preview();
}

QWidget* TfrmSale::createQueryWindow()
{
    return new TfrmQKaidan(this);
}
