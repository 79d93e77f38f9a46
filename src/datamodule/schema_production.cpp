// Production: the production plan lines.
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
}

} // namespace lc::schema_detail
