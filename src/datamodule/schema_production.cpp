// Production: the production plan lines, the material demand list and the
// material requirement work table.
#include "datamodule/business_schema.h"
#include "data/schema.h"

namespace lc::schema_detail {

void registerProductionTables()
{
    Schema::global().addTable(
        {"shengchangoodsinfo",
         {textCol("scgi_no", 30),
          textCol("scgi_ourserial", 30),
          intCol("scgi_dingdanid"),
          textCol("scgi_dingdanhao", 30),
          floatCol("scgi_goodsnum", QStringLiteral("计划量")),
          floatCol("scgi_ygoodsnum", QStringLiteral("入库量")),
          dateTimeCol("scgi_riqi", QStringLiteral("开单日期")),
          dateTimeCol("scgi_deadline", QStringLiteral("交货日期")),
          textCol("scgi_dengji", 30, QStringLiteral("生产等级")),
          memoCol("scgi_memo"),
          textCol("scgi_xuanze", 50)},
         {},
         // Plans are read by number, and order lines find their plan by id.
         {{"scgi_no"}, {"scgi_ourserial"}, {"scgi_dingdanid"}}});

    // The demand list of the material requirement window: products and
    // quantities, one list for the whole database.
    Schema::global().addTable(
        {"caigou_wuliao",
         {textCol("ourserial", 50, QStringLiteral("成品货号")), floatCol("goodsnum", QStringLiteral("数  量"))},
         {},
         {}});

    // Work table of the requirement run: one row per component, refilled by
    // each run.
    Schema::global().addTable(
        {"temp_wuliao",
         {textCol("ourserial", 30, QStringLiteral("货   号")),
          floatCol("goodsnum", QStringLiteral("需求量")),
          textCol("beizhu", 200, QStringLiteral("备注")),
          textCol("bili", 50, QStringLiteral("比例"))},
         {},
         {{"ourserial"}}});
}

} // namespace lc::schema_detail
