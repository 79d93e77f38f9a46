/*
 * Describes the return stock-out document for StockOutWindow: the shared stock-out descriptor on
 * tchukugoods / tchukugoodsinfo with counter TCK, its own queries, no manner column and no print
 * tool. Its line inputs have neither manner nor date.
 */
#include "stock/Formtchuku.h"

namespace {

lc::DocumentDescriptor kindDescriptor()
{
    lc::DocumentDescriptor d = lc::stockOutDescriptor({QStringLiteral("frmtchuku"), QStringLiteral("退货出库"),
                                                         QStringLiteral("退货出库列表"), QStringLiteral("退货出库详细"),
                                                         QStringLiteral("tchukugoods"), QStringLiteral("tchukugoodsinfo"),
                                                         QStringLiteral("TCK")});
    // Headers come in table order and lines by date, newest first, replacing the shared
    // descriptor's queries.
    d.tables.headerSql = QStringLiteral("select * from tchukugoods");
    d.tables.listSql = QStringLiteral("select * from tchukugoodsinfo order by goin_riqi desc");
    // false drops the goin_chukufangshi column, matching in.manner being off below.
    d.lineColumns = lc::stockOutLineColumns(false);
    d.tools.print = false;
    return d;
}

lc::StockLineInputs kindInputs()
{
    lc::StockLineInputs in;
    in.quantityCaption = QStringLiteral("数  量");
    // The line editor offers neither a manner input nor a date input.
    in.manner = false;
    in.date = false;
    return in;
}

} // namespace

Tfrmtchuku::Tfrmtchuku(QWidget* parent) : lc::StockOutWindow(kindDescriptor(), kindInputs(), parent) {}
