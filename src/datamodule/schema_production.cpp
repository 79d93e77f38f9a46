// Production: the production plan lines, the material demand list and the
// material requirement work table, production orders with their process
// flow and delivery records, and each product's process steps.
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
         // Plans are read by number, and order lines find their plan by id,
         // an order its plan by the order number. The plan query's first page
         // finds an order line's plan lines with what it sorts and filters
         // by, from the index alone.
         {{"scgi_no"}, {"scgi_ourserial"}, {"scgi_dingdanid"}, {"scgi_dingdanhao"},
          {"scgi_dingdanid", "scgi_no", "scgi_ourserial", "id"}}});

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
    // Work table of the production statistics: one row per product, refilled
    // by each run; the grade is typed afterwards.
    Schema::global().addTable(
        {"temp_shenchan",
         {textCol("t_ourserial", 30, QStringLiteral("货  号")),
          floatCol("t_goodsnum", QStringLiteral("计划量")),
          floatCol("t_ygoodsnum", QStringLiteral("入库量")),
          floatCol("t_dingdan", QStringLiteral("订单量")),
          floatCol("t_duanque", QStringLiteral("短缺量")),
          textCol("t_memo", 100, QStringLiteral("等级"))},
         {},
         {}});
    // Production orders: one row per product of an order; the rows of one
    // order share its number.
    Schema::global().addTable({"gongxushengchan",
                               {textCol("gxsc_no", 30, QStringLiteral("序 号")),
                                textCol("gxsc_ourserial", 30, QStringLiteral("货 号")),
                                dateTimeCol("gxsc_riqi", QStringLiteral("开单日期")),
                                floatCol("gxsc_num", QStringLiteral("数量")),
                                textCol("gxsc_state", 30, QStringLiteral("状态"))},
                               {},
                               {{"gxsc_no"}}});
    // The process steps of one order line, copied from the product's steps.
    Schema::global().addTable({"gongxuliucheng",
                               {intCol("gxlc_shengchanid"),
                                textCol("gxlc_gongxu", 100, QStringLiteral("工 序")),
                                floatCol("gxlc_price", QStringLiteral("单价")),
                                textCol("gxlc_state", 30, QStringLiteral("状态")),
                                dateTimeCol("gxlc_riqi", QStringLiteral("完成时间")),
                                textCol("gxlc_yuangong", 30),
                                floatCol("gxlc_num", QStringLiteral("完成量"))},
                               {},
                               {{"gxlc_shengchanid"}}});
    // Deliveries of one step; their quantities add up to the step's total.
    Schema::global().addTable({"gongxujilu",
                               {intCol("gxjl_gxlcid"),
                                dateTimeCol("gxjl_riqi", QStringLiteral("入库日期")),
                                floatCol("gxjl_num", QStringLiteral("数 量")),
                                textCol("gxjl_yuangong", 30, QStringLiteral("员工")),
                                textCol("gxjl_memo", 200, QStringLiteral("备 注"))},
                               {},
                               {{"gxjl_gxlcid"}}});
    // Each finished good's process steps, in the text order of gx_xuhao.
    Schema::global().addTable({"gongxu",
                               {textCol("gx_no", 30),
                                textCol("gx_xuhao", 30, QStringLiteral("排序号")),
                                textCol("gx_ourserial", 30, QStringLiteral("成品货号")),
                                textCol("gx_gongxu", 100, QStringLiteral("产品工序")),
                                floatCol("gx_price", QStringLiteral("单价"))},
                               {},
                               {{"gx_ourserial"}}});
}

} // namespace lc::schema_detail
