#pragma once
// What one kind of stock document is: its tables, counter, captions, the
// inputs its detail page offers and the stock rule its lines follow. The
// stock document windows (stock-in and stock-out of each goods kind, the
// return stock-out, the scrap store) are one window, StockDocumentWindow,
// configured by one of these.
#include "services/stock_movement.h"
#include "ui/db_grid.h"
#include <QList>
#include <QString>
#include <QVariantList>

namespace lc {

// Stock-in documents raise the stock when a line is saved and their lines
// are deleted only after the quantity was saved as 0; stock-out documents
// lower it, refuse to go below zero and give a deleted line's quantity back.
enum class StockSide { In, Out };

// Where the Enter key in the quantity edit sends the focus.
enum class QuantityEnter { SaveButton, Memo };

struct StockDocumentDescriptor {
    StockSide side = StockSide::In;

    // ---- names and captions ----
    QString instanceName;                 // objectName of the window ("frmRuku")
    QString caption;                      // window title ("材料入库")
    QString listTabCaption;               // "入库列表" / "出库列表"
    QString detailTabCaption;             // "详细资料"
    QString listTitle;                    // title label of the list page
    QString detailTitle;                  // title label of the detail page
    QString headerDatasetName;            // "T_InStock" / "T_OutStock"
    QString headerSourceName;             // "DS_InStock" / "DS_OutStock"
    QString listSourceName;               // "DS_Goodsinfolb" / "DS_GoodsInfolb"

    // ---- tables ----
    QString headerTable;                  // "crukugoods"
    QString numberColumn;                 // "rkgo_no" / "ckgo_no"
    QString headerDateColumn;             // set to today by New ("" = none)
    QString lineTable;                    // "crukugoodsinfo"
    QString goodsTable = QStringLiteral("goodsdetail");   // whose GoodsNum the lines move
    QString counterCategory;              // "CRK"

    // ---- statements (no user text: every value is a bound parameter) ----
    QString headerSql;                    // the header dataset when the window opens
    QString headerAfterNewSql;            // reopened after New, then positioned on the new number
    QString listSql;                      // every line of the kind, for the list page
    QString pickerSql;                    // the goods picker's statement ("select * from goodsdetail ...")
    QVariantList pickerParams;

    // ---- the detail page ----
    QString quantityField = QStringLiteral("goin_goodsnum");   // the field the quantity edit shows
    QString quantityCaption;              // "入库量" / "数  量"
    bool goodsInfoEdits = false;          // name, goodsspec, colour, unit shown beside the line
    bool supplierInput = false;           // supplier edit with its search popup (goin_gonghuoshang)
    bool mannerInput = false;             // manner drop-down
    QString mannerField;                  // "goin_rukufangshi" / "goin_chukufangshi"
    QString defaultManner;                // written into a new line ("" = none)
    bool dateInput = false;               // line date edit with its date picker
    bool lineDateColumn = true;           // new lines get today's date in goin_riqi
    QString lineDateCaption;              // "入库日期" / "交货日期" / "出库日期"
    bool memoInput = true;
    QuantityEnter quantityEnter = QuantityEnter::SaveButton;
    bool limeQuantity = false;            // the quantity edit turns lime while it has the focus
    bool trademarkLookups = false;        // goodsmark / goodsmarkcn lookup fields on the lines
    bool headerDateLookup = false;        // `riqi` = the header's date, on the lines
    QList<DbGridColumn> columns;          // columns of both line grids

    // ---- behaviour ----
    bool counterPanel = false;            // "修正编号" with the editable counter panel
    bool listGridGuard = false;           // entering the list grid with an unsaved line cancels it
    bool hideEditorsUntilDocument = false;// the line editors appear once a document is made or loaded
    bool saveFollowsHeader = false;       // s_baocun enabled while the header is edited
    bool saveFollowsLine = true;          // s_baocun enabled while a line is edited
    bool printButton = true;              // the window has s_dayin
    bool printsDocument = false;          // s_dayin prints (refused while a line is unsaved)
    bool pickerRowOrder = false;          // picked goods are added in the picker's row order
    QString newFailureMessage;            // header not stored at New
    QString insertUnsavedMessage;         // insert lines while a line is unsaved
    QString insertFailureMessage;         // a picked line could not be stored

    // The stock rule of the lines.
    StockRule stockRule() const
    {
        return side == StockSide::In ? StockRule::stockIn(goodsTable) : StockRule::stockOut(goodsTable);
    }
};

// Column layouts of the line grids.
QList<DbGridColumn> stockInLineColumns(const QString& dateCaption);
QList<DbGridColumn> stockOutLineColumns(bool withManner);

// The seven stock documents that are windows now.
const StockDocumentDescriptor& materialsStockIn();      // TfrmRuku
const StockDocumentDescriptor& semiFinishedStockIn();   // TfrmRukub
const StockDocumentDescriptor& finishedStockIn();       // Tfrmqtruku
const StockDocumentDescriptor& finishedStockOut();      // TfrmOutStock
const StockDocumentDescriptor& materialsStockOut();     // TfrmChuku
const StockDocumentDescriptor& semiFinishedStockOut();  // TfrmChukub
const StockDocumentDescriptor& returnStockOut();        // Tfrmtchuku

} // namespace lc
