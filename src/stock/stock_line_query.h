#pragma once
// The stock line query windows: the lines of one movement table joined with
// their goods, filtered by the ticked criteria, printed through the report of
// the window. One QueryWindow configured by the kind of line; the six named
// windows (Formqcruku ... Formqchuku) are thin.
//
// Each is opened modally by the query button of its stock document window
// (openStockLineQuery below) and hands nothing back.
#include "ui/query_window.h"

namespace lc {

struct StockLineQueryKind {
    QString instanceName;   // "frmQcruku"
    QString caption;        // "材料入库查询"
    QString lineTable;      // "crukugoodsinfo"
    QString resultName;     // "Q_cruku"
    bool stockIn = true;    // manner "入库方式" (else "出库方式"), date "入库日期" / "出库日期"
    bool supplier = false;  // the "供应商名称" criterion and grid column
    bool mannerColumn = true;
    bool newestDateFirst = false;   // order by date instead of document number
    QString reportName;     // "TfrmRQcruku"
};

// The query window's configuration for a kind of line.
QueryWindowDescriptor stockLineQueryDescriptor(const StockLineQueryKind& kind);

class StockLineQueryWindow : public QueryWindow {
    Q_OBJECT
public:
    StockLineQueryWindow(const StockLineQueryKind& kind, QWidget* parent = nullptr);
    const StockLineQueryKind& kind() const { return m_kind; }

protected:
    void preview() override;

private:
    StockLineQueryKind m_kind;
};

// The six windows, for the query button of each stock document window.
enum class StockLineQuery {
    MaterialsIn,        // TfrmQcruku, from TfrmRuku
    SemiFinishedIn,     // TfrmQbruku, from TfrmRukub
    FinishedIn,         // TfrmQruku, from Tfrmqtruku
    MaterialsOut,       // TfrmQcchuku, from TfrmChuku
    SemiFinishedOut,    // TfrmQbchuku, from TfrmChukub
    FinishedOut,        // TfrmQchuku, from TfrmOutStock
};

// Creates the query window with `owner`; the caller shows and deletes it.
QWidget* createStockLineQuery(QWidget* owner, StockLineQuery which);
// Creates the query window with `owner`, shows it modally and deletes it
// when it closes.
void openStockLineQuery(QWidget* owner, StockLineQuery which);

} // namespace lc
