/*
 * Builds the stock-line query windows: the lines of one stock table joined with their goods,
 * filtered by ticked criteria and previewed through a report. `stockLineQueryDescriptor` turns a
 * `StockLineQueryKind` into the SQL, ordering, lookups, grid columns and criteria.
 * `StockLineQueryWindow` hands that descriptor to `QueryWindow` and keeps the kind, so `preview`
 * can find its report. `createStockLineQuery` maps each `StockLineQuery` value to its named window
 * class, and `openStockLineQuery` shows that window modally and deletes it.
 */
#include "stock/stock_line_query.h"

#include "datamodule/Datamodal.h"
#include "reports/report_window.h"
#include "stock/Formqbchuku.h"
#include "stock/Formqbruku.h"
#include "stock/Formqcchuku.h"
#include "stock/Formqchuku.h"
#include "stock/Formqcruku.h"
#include "stock/Formqruku.h"
#include "ui/dialogs.h"
#include <memory>

namespace lc {

QueryWindowDescriptor stockLineQueryDescriptor(const StockLineQueryKind& k)
{
    QueryWindowDescriptor d;
    // The descriptor is filled only from the kind and `DM`, so the same kind always gives the same
    // window layout.
    d.instanceName = k.instanceName;
    d.caption = k.caption;
    d.resultName = k.resultName;
    // Every `%1` in the select is replaced by `lineTable`. For example, "crukugoodsinfo" gives
    // "select * from crukugoodsinfo join goodsdetail on crukugoodsinfo.goin_ourserial =
    // goodsdetail.ourserial".
    d.sourceName = QStringLiteral("DS_cruku");
    // Every column of the line, then every column of its goods (the goods'
    // id comes second, as id_1). A line whose goods is missing is not listed.
    d.select = QStringLiteral("select * from %1 join goodsdetail on %1.goin_ourserial = goodsdetail.ourserial")
                   .arg(k.lineTable);
    // Kept apart from the user's criteria, this condition drops every joined row whose `catavalue`
    // is -1.
    d.fixedCondition = QStringLiteral("catavalue <> -1");
    // Both orders are descending, so the newest rows come first, either by date or by document
    // number.
    d.orderBy = k.newestDateFirst ? QStringLiteral("goin_riqi desc") : QStringLiteral("goin_no desc");
    // Without `DM` no lookups are set, and the colour and unit columns get no source. With it,
    // `colorcn` is found by matching `goodscolor` to `T_Color.ID`, and `unitcn` by matching
    // `uniten` to `T_Unit.id`.
    if (DM) {
        d.lookups = {{QStringLiteral("colorcn"), QStringLiteral("goodscolor"), DM->T_Color, QStringLiteral("ID"),
                      QStringLiteral("Color_Cn"), QStringLiteral("颜 色")},
                     {QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit, QStringLiteral("id"),
                      QStringLiteral("unit_cn"), QStringLiteral("单 位")}};
    }

    // `stockIn` picks the whole manner set together: caption, line column, list dataset and list
    // column. In-lines use the `goin_rukufangshi` / `rkma_typename` pair, out-lines the
    // `goin_chukufangshi` / `ckma_typename` pair.
    const QString mannerCaption = k.stockIn ? QStringLiteral("入库方式") : QStringLiteral("出库方式");
    const QString mannerColumn = k.stockIn ? QStringLiteral("goin_rukufangshi") : QStringLiteral("goin_chukufangshi");
    // This is null when `DM` is absent, and the manner criterion is then built with no list
    // dataset.
    DataSource* manners = DM ? (k.stockIn ? DM->DS_RuKuManner : DM->DS_ChuKuManner) : nullptr;
    const QString mannerList = k.stockIn ? QStringLiteral("rkma_typename") : QStringLiteral("ckma_typename");

    // The seven leading columns are the same for every kind, and only the date caption follows
    // `stockIn`.
    d.columns << DbGridColumn(QStringLiteral("goin_riqi"), k.stockIn ? QStringLiteral("入库日期") : QStringLiteral("出库日期"), 90)
              << DbGridColumn(QStringLiteral("goin_ourserial"), QStringLiteral("货 号"), 100)
              << DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 130)
              << DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"), 110)
              << DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜 色"), 60)
              << DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单 位"), 50)
              << DbGridColumn(QStringLiteral("goin_goodsnum"), QStringLiteral("数 量"), 70);
    // The optional columns go between the quantity and the memo, in this order: manner, then
    // supplier. The memo is always last.
    if (k.mannerColumn)
        d.columns << DbGridColumn(mannerColumn, mannerCaption, 80);
    if (k.supplier)
        d.columns << DbGridColumn(QStringLiteral("goin_gonghuoshang"), QStringLiteral("供应商"), 120);
    d.columns << DbGridColumn(QStringLiteral("goin_memo"), QStringLiteral("备  注"), 160);

    // Number, name and goodsspec match exactly, the memo anywhere.
    d.criteria << QueryCriterion::text(QStringLiteral("chuohao"), QStringLiteral("货 号"), QStringLiteral("ehuohao"),
                                       QStringLiteral("ourserial"))
               << QueryCriterion::text(QStringLiteral("cmingcheng"), QStringLiteral("名 称"),
                                       QStringLiteral("emingcheng"), QStringLiteral("goodsnamecn"));
    // The supplier criterion sits between the name and the spec criteria, and only for kinds with
    // `supplier` set.
    if (k.supplier)
        d.criteria << QueryCriterion::text(QStringLiteral("cgongyingshang"), QStringLiteral("供应商名称"),
                                           QStringLiteral("DBEdit5"), QStringLiteral("goin_gonghuoshang"));
    // The manner criterion is added whatever `mannerColumn` says, so it can filter a column that
    // the grid does not show.
    d.criteria << QueryCriterion::text(QStringLiteral("cguige"), QStringLiteral("规 格"), QStringLiteral("eguige"),
                                       QStringLiteral("goodsspec"))
               << QueryCriterion::choice(QStringLiteral("cfangshi"), mannerCaption, QStringLiteral("efangshi"),
                                         mannerColumn, manners, mannerList)
               << QueryCriterion::contains(QStringLiteral("cbeizhu"), QStringLiteral("备 注"),
                                           QStringLiteral("ebeizhu"), QStringLiteral("goin_memo"))
               << QueryCriterion::dateRange(QStringLiteral("criqi"), QStringLiteral("起止日期"), QStringLiteral("qi"),
                                            QStringLiteral("zhi"), QStringLiteral("截止日期"),
                                            QStringLiteral("goin_riqi"));
    return d;
}

// The descriptor is built from `kind` before the base is constructed. `m_kind` keeps its own copy,
// for later calls such as `preview`.
StockLineQueryWindow::StockLineQueryWindow(const StockLineQueryKind& kind, QWidget* parent)
    : QueryWindow(stockLineQueryDescriptor(kind), parent), m_kind(kind)
{
}

void StockLineQueryWindow::preview()
{
    // The report is named by the kind's `reportName` and created with this window as its parent.
    ReportWindow report(m_kind.reportName, this);
    report.preview();
}

QWidget* createStockLineQuery(QWidget* owner, StockLineQuery which)
{
    // Each case creates its window with `owner` as parent, and the caller takes ownership.
    switch (which) {
    case StockLineQuery::MaterialsIn: return new TfrmQcruku(owner);
    case StockLineQuery::SemiFinishedIn: return new TfrmQbruku(owner);
    case StockLineQuery::FinishedIn: return new TfrmQruku(owner);
    case StockLineQuery::MaterialsOut: return new TfrmQcchuku(owner);
    case StockLineQuery::SemiFinishedOut: return new TfrmQbchuku(owner);
    case StockLineQuery::FinishedOut: return new TfrmQchuku(owner);
    }
    // Reached only for a value outside the six cases.
    return nullptr;
}

void openStockLineQuery(QWidget* owner, StockLineQuery which)
{
    // The `unique_ptr` deletes the window when this function returns, after the modal run ends.
    std::unique_ptr<QWidget> w(createStockLineQuery(owner, which));
    Dialogs::instance().execModal(w.get());
}

} // namespace lc
