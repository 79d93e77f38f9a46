/*
 * Builds the fixed descriptions of the stock documents as StockDocumentDescriptor values. Two
 * helpers give the line columns, and two private builders fill what every stock-in or stock-out
 * document shares. Each accessor starts from a builder and overrides a few fields. It fills a
 * function-local static once, on its first call, and then returns a const reference to that same
 * object on every call. The code here only fills the descriptors.
 */
#include "stock/stock_document.h"

namespace lc {

// Lists the eleven stock-in line columns in display order. Only the date column's caption varies,
// taken from dateCaption; for example, the semi-finished stock-in passes 交货日期.
QList<DbGridColumn> stockInLineColumns(const QString& dateCaption)
{
    return {
        DbGridColumn(QStringLiteral("goin_riqi"), dateCaption, 86),
        DbGridColumn(QStringLiteral("goin_no"), QStringLiteral("序 号"), 64),
        DbGridColumn(QStringLiteral("goin_ourserial"), QStringLiteral("货 号"), 100),
        DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 120),
        DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"), 90),
        DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜 色"), 60),
        DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单 位"), 44),
        DbGridColumn(QStringLiteral("goin_goodsnum"), QStringLiteral("入库量"), 64),
        DbGridColumn(QStringLiteral("goin_gonghuoshang"), QStringLiteral("供货商"), 120),
        DbGridColumn(QStringLiteral("goin_rukufangshi"), QStringLiteral("入库方式"), 72),
        DbGridColumn(QStringLiteral("goin_memo"), QStringLiteral("备 注"), 120),
    };
}

// Lists the stock-out line columns. goin_chukufangshi goes between the quantity and the memo only
// when withManner is set, giving nine columns with it and eight without; returnStockOut passes
// false.
QList<DbGridColumn> stockOutLineColumns(bool withManner)
{
    QList<DbGridColumn> cols{
        DbGridColumn(QStringLiteral("goin_riqi"), QStringLiteral("出库日期"), 86),
        DbGridColumn(QStringLiteral("goin_no"), QStringLiteral("序  号"), 64),
        DbGridColumn(QStringLiteral("goin_ourserial"), QStringLiteral("货 号"), 100),
        DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名  称"), 120),
        DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规  格"), 90),
        DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"), 60),
        DbGridColumn(QStringLiteral("goin_goodsnum"), QStringLiteral("数 量"), 64),
    };
    if (withManner)
        cols << DbGridColumn(QStringLiteral("goin_chukufangshi"), QStringLiteral("出库方式"), 80);
    cols << DbGridColumn(QStringLiteral("goin_memo"), QStringLiteral("备  注"), 140);
    return cols;
}

namespace {

// The parts every stock-in window shares; the three differ in names, tables,
// counter and two guards.
StockDocumentDescriptor stockIn(const QString& instance, const QString& caption, const QString& listTitle,
                                const QString& detailTitle, const QString& headerTable,
                                const QString& lineTable, const QString& category,
                                const QString& dateCaption)
{
    // The fields set here hold for all three stock-in accessors below, which override only
    // counterPanel, listGridGuard and, for finished goods, insertUnsavedMessage.
    StockDocumentDescriptor d;
    d.side = StockSide::In;
    d.instanceName = instance;
    d.caption = caption;
    d.listTabCaption = QStringLiteral("入库列表");
    d.detailTabCaption = QStringLiteral("详细资料");
    d.listTitle = listTitle;
    d.detailTitle = detailTitle;
    d.headerDatasetName = QStringLiteral("T_InStock");
    d.headerSourceName = QStringLiteral("DS_InStock");
    d.listSourceName = QStringLiteral("DS_Goodsinfolb");
    d.headerTable = headerTable;
    d.numberColumn = QStringLiteral("rkgo_no");
    d.lineTable = lineTable;
    d.counterCategory = category;
    // headerAfterNewSql is given the same text, so both header queries list the highest id first.
    d.headerSql = QStringLiteral("select * from %1 order by id desc").arg(headerTable);
    d.headerAfterNewSql = d.headerSql;
    // Lines are listed with the highest goin_no first.
    d.listSql = QStringLiteral("select * from %1 order by goin_no desc").arg(lineTable);
    d.pickerSql = QStringLiteral("select * from goodsdetail");
    d.quantityCaption = QStringLiteral("入库量");
    d.goodsInfoEdits = true;
    d.supplierInput = true;
    d.mannerInput = true;
    d.mannerField = QStringLiteral("goin_rukufangshi");
    d.defaultManner = QStringLiteral("生产入库");
    d.dateInput = true;
    d.lineDateCaption = dateCaption;
    // Stock-in takes its quantity through SaveButton, while stockOut uses Memo.
    d.quantityEnter = QuantityEnter::SaveButton;
    d.limeQuantity = true;
    d.columns = stockInLineColumns(dateCaption);
    d.hideEditorsUntilDocument = true;
    d.saveFollowsLine = true;
    d.printsDocument = false;     // stock-in documents are not printed
    d.newFailureMessage = QStringLiteral("编号重复或者入库方式不正确");
    d.insertUnsavedMessage = QStringLiteral("请先保存商品信息，然后在添加");
    d.insertFailureMessage = QStringLiteral("请先保存入库基本信息");
    return d;
}

StockDocumentDescriptor stockOut(const QString& instance, const QString& caption, const QString& listTitle,
                                 const QString& detailTitle, const QString& headerTable,
                                 const QString& lineTable, const QString& category)
{
    // Compared with stockIn, this adds a header date column, trademark lookups, the list-grid
    // guard, saveFollowsHeader, document printing and picker row order. It leaves goodsInfoEdits,
    // supplierInput, limeQuantity and hideEditorsUntilDocument at the descriptor's defaults.
    StockDocumentDescriptor d;
    d.side = StockSide::Out;
    d.instanceName = instance;
    d.caption = caption;
    d.listTabCaption = QStringLiteral("出库列表");
    d.detailTabCaption = QStringLiteral("详细资料");
    d.listTitle = listTitle;
    d.detailTitle = detailTitle;
    d.headerDatasetName = QStringLiteral("T_OutStock");
    d.headerSourceName = QStringLiteral("DS_OutStock");
    d.listSourceName = QStringLiteral("DS_GoodsInfolb");
    d.headerTable = headerTable;
    d.numberColumn = QStringLiteral("ckgo_no");
    d.headerDateColumn = QStringLiteral("ckgo_date");
    d.lineTable = lineTable;
    d.counterCategory = category;
    // Headers are ordered by document number, highest first. headerAfterNewSql has no order by,
    // unlike stockIn, where both queries are the same.
    d.headerSql = QStringLiteral("select * from %1 order by ckgo_no desc").arg(headerTable);
    d.headerAfterNewSql = QStringLiteral("select * from %1").arg(headerTable);
    d.listSql = QStringLiteral("select * from %1 order by goin_no desc").arg(lineTable);
    d.pickerSql = QStringLiteral("select * from goodsdetail");
    d.quantityCaption = QStringLiteral("数  量");
    d.mannerInput = true;
    d.mannerField = QStringLiteral("goin_chukufangshi");
    d.dateInput = true;
    d.lineDateCaption = QStringLiteral("出库日期");
    d.quantityEnter = QuantityEnter::Memo;
    d.trademarkLookups = true;
    d.columns = stockOutLineColumns(true);
    // The guard stays on for every stock-out accessor below, since none of them overrides it.
    d.listGridGuard = true;
    d.saveFollowsHeader = true;
    d.saveFollowsLine = true;
    d.printsDocument = true;
    d.pickerRowOrder = true;
    d.newFailureMessage = QStringLiteral("编号重复或者无此客户请确认客户填写是否正确");
    d.insertUnsavedMessage = QStringLiteral("请先保存商品信息，然后在添加");
    d.insertFailureMessage = QStringLiteral("请先保存出库基本信息");
    return d;
}

} // namespace

const StockDocumentDescriptor& materialsStockIn()
{
    // The lambda runs only on the first call; C++ guarantees this one-time initialisation of a
    // function-local static even across threads.
    static const StockDocumentDescriptor d = [] {
        StockDocumentDescriptor x = stockIn(QStringLiteral("frmRuku"), QStringLiteral("材料入库"),
                                            QStringLiteral("材料入库列表"), QStringLiteral("材料入库详细"),
                                            QStringLiteral("crukugoods"), QStringLiteral("crukugoodsinfo"),
                                            QStringLiteral("CRK"), QStringLiteral("入库日期"));
        // Materials stock-in shows the counter panel but turns the list-grid guard off; the other
        // two stock-in kinds keep the guard on.
        x.counterPanel = true;
        x.listGridGuard = false;
        return x;
    }();
    return d;
}

const StockDocumentDescriptor& semiFinishedStockIn()
{
    static const StockDocumentDescriptor d = [] {
        StockDocumentDescriptor x = stockIn(QStringLiteral("frmRukub"), QStringLiteral("半成品入库"),
                                            QStringLiteral("半成品入库列表"), QStringLiteral("半成品入库详细"),
                                            QStringLiteral("brukugoods"), QStringLiteral("brukugoodsinfo"),
                                            QStringLiteral("BRK"), QStringLiteral("交货日期"));
        // Semi-finished stock-in has no counter panel but keeps the guard.
        x.counterPanel = false;
        x.listGridGuard = true;
        return x;
    }();
    return d;
}

const StockDocumentDescriptor& finishedStockIn()
{
    static const StockDocumentDescriptor d = [] {
        StockDocumentDescriptor x = stockIn(QStringLiteral("frmqtruku"), QStringLiteral("内销成品入库"),
                                            QStringLiteral("成品入库列表"), QStringLiteral("成品入库详细"),
                                            QStringLiteral("rukugoodsqt"), QStringLiteral("rukugoodsinfoqt"),
                                            QStringLiteral("QTRK"), QStringLiteral("入库日期"));
        // Finished stock-in has both the counter panel and the guard.
        x.counterPanel = true;
        x.listGridGuard = true;
        // Replaces the shared insertUnsavedMessage with this kind's own text.
        x.insertUnsavedMessage = QStringLiteral("请先保存商品信息，然后在删除");
        return x;
    }();
    return d;
}

const StockDocumentDescriptor& finishedStockOut()
{
    static const StockDocumentDescriptor d = [] {
        StockDocumentDescriptor x = stockOut(QStringLiteral("frmOutStock"), QStringLiteral("成品出库"),
                                             QStringLiteral("成品出库列表"), QStringLiteral("成品出库详细"),
                                             QStringLiteral("chukugoods"), QStringLiteral("chukugoodsinfo"),
                                             QStringLiteral("CK"));
        // The quantity edit shows the weight column; a save copies it into
        // the quantity, so both hold the same value.
        x.quantityField = QStringLiteral("goin_goodsweight");
        // Like the return document, finished stock-out turns saveFollowsLine off but keeps
        // saveFollowsHeader.
        x.saveFollowsLine = false;
        return x;
    }();
    return d;
}

const StockDocumentDescriptor& materialsStockOut()
{
    static const StockDocumentDescriptor d = [] {
        StockDocumentDescriptor x = stockOut(QStringLiteral("frmChuku"), QStringLiteral("材料出库"),
                                             QStringLiteral("材料出库"), QStringLiteral("材料出库详细"),
                                             QStringLiteral("cchukugoods"), QStringLiteral("cchukugoodsinfo"),
                                             QStringLiteral("CCK"));
        // Materials stock-out only adds the counter panel; its list title is the same text as its
        // caption.
        x.counterPanel = true;
        return x;
    }();
    return d;
}

const StockDocumentDescriptor& semiFinishedStockOut()
{
    static const StockDocumentDescriptor d = [] {
        StockDocumentDescriptor x = stockOut(QStringLiteral("frmChukub"), QStringLiteral("半成品出库"),
                                             QStringLiteral("半成品出库"), QStringLiteral("其它出库详细"),
                                             QStringLiteral("bchukugoods"), QStringLiteral("bchukugoodsinfo"),
                                             QStringLiteral("BCK"));
        // This is the only stock-out that takes its quantity through SaveButton instead of Memo,
        // and the only one that sets headerDateLookup.
        x.quantityEnter = QuantityEnter::SaveButton;
        x.headerDateLookup = true;
        return x;
    }();
    return d;
}

const StockDocumentDescriptor& returnStockOut()
{
    static const StockDocumentDescriptor d = [] {
        StockDocumentDescriptor x = stockOut(QStringLiteral("frmtchuku"), QStringLiteral("退货出库"),
                                             QStringLiteral("退货出库列表"), QStringLiteral("退货出库详细"),
                                             QStringLiteral("tchukugoods"), QStringLiteral("tchukugoodsinfo"),
                                             QStringLiteral("TCK"));
        // The return document lists headers in table order and lines by date, newest first,
        // instead of by number.
        x.headerSql = QStringLiteral("select * from tchukugoods");
        x.listSql = QStringLiteral("select * from tchukugoodsinfo order by goin_riqi desc");
        // It has no manner input or manner field, no date input and no trademark lookups, and its
        // columns drop the manner column to match.
        x.mannerInput = false;
        x.mannerField.clear();
        x.dateInput = false;
        x.trademarkLookups = false;
        x.columns = stockOutLineColumns(false);
        x.saveFollowsLine = false;
        // Printing is off in both flags, printButton and printsDocument, so this is the only
        // stock-out that turns printing off.
        x.printButton = false;
        x.printsDocument = false;
        return x;
    }();
    return d;
}

} // namespace lc
