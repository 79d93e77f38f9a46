// Purchasing and sales: the customer-order lines (the order-line layout).
#include "datamodule/business_schema.h"
#include "data/schema.h"

namespace lc::schema_detail {

void registerTradeTables()
{
    Schema::global().addTable(
        {"sellcontractdetail",
         {textCol("scod_secono", 30, QStringLiteral("序号")),
          textCol("scod_ourserial", 30, QStringLiteral("货号")),
          textCol("scod_state", 10, QStringLiteral("状态")),
          textCol("scod_kdanhao", 30, QStringLiteral("客户订单")),
          dateTimeCol("scod_deadline", QStringLiteral("交货日期")),
          textCol("scod_operator", 30),
          textCol("scod_addr", 255, QStringLiteral("交货方式")),
          dateTimeCol("scod_kaidanriqi", QStringLiteral("开单日期")),
          textCol("scod_kehuming", 50, QStringLiteral("客户名称")),
          floatCol("scod_xscnum", QStringLiteral("需生产量")),
          floatCol("scod_goodsweight"),
          textCol("memon", 255, QStringLiteral("备 注")),
          floatCol("scod_price", QStringLiteral("单价")),
          floatCol("scod_scshijian"),
          textCol("scod_shenhe", 30),
          floatCol("scod_cgnum"),
          floatCol("scod_goodsnum", QStringLiteral("短缺量")),
          floatCol("scod_dingdannum", QStringLiteral("订单量")),
          textCol("scod_jihuadan", 50),
          textCol("scod_matou", 200)},
         {},
         {{"scod_secono"}, {"scod_ourserial"}}});
}

} // namespace lc::schema_detail
