// Purchasing and sales: order headers and lines, delivery-note headers and
// lines. The purchase side shares these layouts.
#include "datamodule/business_schema.h"
#include "data/schema.h"

namespace lc::schema_detail {

QList<Column> orderHeaderColumns()
{
    return {textCol("seco_no", 30, QStringLiteral("编号")),
            dateTimeCol("seco_date"),
            textCol("seco_custcompany", 100, QStringLiteral("客户名称")),
            textCol("seco_saler"),
            dateTimeCol("seco_deadline"),
            textCol("seco_houseware", 120),
            textCol("seco_state", 10),
            textCol("seco_operator"),
            memoCol("seco_explain"),
            textCol("seco_duifangdingdan", 30, QStringLiteral("客户订单"))};
}

QList<Column> orderLineColumns()
{
    return {textCol("scod_secono", 30, QStringLiteral("序号")),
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
            floatCol("scod_dingdannum", QStringLiteral("订单量"))};
}

QList<Column> deliveryHeaderColumns()
{
    return {textCol("kdin_no", 30, QStringLiteral("编    号")),
            textCol("kdin_digndan", 30),
            textCol("kdin_custcomp", 100, QStringLiteral("客户名称")),
            dateTimeCol("kdin_fahuoshijian", QStringLiteral("发货时间")),
            textCol("kdin_chenyunfangshi", 30, QStringLiteral("承运方式")),
            textCol("kdin_yunfeizhifu", 10, QStringLiteral("运费支付方")),
            dateTimeCol("kdin_date", QStringLiteral("开票日期")),
            memoCol("kdin_explain", QStringLiteral("说明")),
            textCol("kdin_operator")};
}

QList<Column> deliveryLineColumns()
{
    return {textCol("kdgd_kdinno", 30, QStringLiteral("电脑单号")),
            textCol("kdgd_dingdanid", 30),
            floatCol("kdgd_goodsnum", QStringLiteral("发货量")),
            floatCol("kdgd_goodsweight"),
            floatCol("kdgd_price", QStringLiteral("单价")),
            floatCol("kdgd_total", QStringLiteral("金额")),
            floatCol("kdgd_abate", QStringLiteral("税率")),
            floatCol("kdgd_zhtotal", QStringLiteral("税额")),
            dateTimeCol("kdgd_riqi", QStringLiteral("开单日期")),
            textCol("kdgd_operator", 30, QStringLiteral("制单人")),
            textCol("kdgd_month", 30),
            textCol("kdgd_memo", 200, QStringLiteral("备 注")),
            floatCol("kdgd_ssgoodsnum", QStringLiteral("实收量")),
            intCol("kdgd_danshu"),
            textCol("kdgd_memo1"),
            textCol("kdgd_state", 10),
            textCol("kdgd_memo2", 200)};
}

void registerTradeTables()
{
    Schema& s = Schema::global();

    // Customer orders.
    QList<Column> header = orderHeaderColumns();
    header << textCol("seco_jihuadan", 50, QStringLiteral("计划单号"));
    s.addTable({"sellcontract", header, {{"seco_no"}}, {}});
    QList<Column> line = orderLineColumns();
    line << textCol("scod_jihuadan", 50) << textCol("scod_matou", 200)
         // The remark the production plans show beside the shipping mark.
         << textCol("scod_beizhu", 255, QStringLiteral("备 注"));
    // Delivery and receipt lines name their order line by its id as text
    // (kdgd_dingdanid); the text form of the id is indexed so that a join
    // on it finds the order line without reading the whole table.
    const QStringList idAsText{QStringLiteral("cast(id as varchar(30))")};
    // The plan query's default order (delivery date, undated last) over the
    // open lines, with the columns its first page reads by keys.
    const QStringList byDeliveryDate{"scod_state", "(case when scod_deadline is null then 1 else 0 end)",
                                     "scod_deadline", "scod_ourserial", "id"};
    s.addTable({"sellcontractdetail", line, {}, {{"scod_secono"}, {"scod_ourserial"}, idAsText, byDeliveryDate}});

    // Delivery notes.
    s.addTable({"kaidaninfo", deliveryHeaderColumns(), {{"kdin_no"}}, {}});
    QList<Column> delivery = deliveryLineColumns();
    delivery << textCol("kdgd_ourserial", 50, QStringLiteral("货 号")) << textCol("kdgd_kehuming", 50, QStringLiteral("客户名称"))
             << textCol("kdgd_yewuyuan", 50);
    s.addTable({"kaidangoodsdetail", delivery, {}, {{"kdgd_kdinno"}, {"kdgd_ourserial"}, {"kdgd_dingdanid"}}});

    // Purchase orders: the order layouts, the plan number in place of the
    // customer plan, and an amount column on the lines.
    QList<Column> purchase = orderHeaderColumns();
    purchase << textCol("seco_shengchandan", 50, QStringLiteral("生产单号"));
    s.addTable({"caigou", purchase, {{"seco_no"}}, {}});
    QList<Column> purchaseLine = orderLineColumns();
    purchaseLine << textCol("scod_shengchandan", 50, QStringLiteral("生产单号"))
                 << floatCol("scod_total", QStringLiteral("金额"));
    s.addTable({"caigoudetail", purchaseLine, {}, {{"scod_secono"}, {"scod_ourserial"}, {"scod_state"}, idAsText}});

    // Purchase receipts: the delivery layouts; goods and supplier are read
    // through the order line the receipt line points to.
    s.addTable({"caigouruku", deliveryHeaderColumns(), {{"kdin_no"}}, {}});
    s.addTable({"caigourukugoodsinfo", deliveryLineColumns(), {}, {{"kdgd_kdinno"}, {"kdgd_dingdanid"}}});

    // Order statistics: one row per goods of the last statistics run of
    // either order query (customer or purchase orders).
    s.addTable({"temp_dingdan",
                {textCol("t_ourserial", 30, QStringLiteral("货   号")),
                 floatCol("t_dingdannum", QStringLiteral("订单量")),
                 floatCol("t_goodsnum", QStringLiteral("短缺量")),
                 floatCol("t_ygoodsnum")},
                {},
                {{"t_ourserial"}}});
}

} // namespace lc::schema_detail
