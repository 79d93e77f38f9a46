// Master data: the sixteen lookup tables of base settings, users, the own
// company, goods (with their pictures), bills of materials, customers and
// suppliers.
#include "datamodule/business_schema.h"
#include "data/schema.h"

namespace lc::schema_detail {

namespace {

// Registers a plain lookup table: the given text columns with no unique constraint and no extra
// index.
void lookupTable(const QString& name, const QList<Column>& columns)
{
    Schema::global().addTable({name, columns, {}, {}});
}

} // namespace

// Columns of the goods table, shared by the main goods table and the scrap
// store's (which keeps its remark as unbounded text).
QList<Column> goodsColumns(bool memoUnbounded)
{
    // Apart from memo, both callers get identical columns, so goodsdetail and goodsdetailbf keep
    // one layout. goodsdetail passes false and gets a 240-character memo; the scrap store passes
    // true and gets memoCol. catavalue, goodsmark, goodscolor and uniten hold integer ids into the
    // cata, goodsmark, color and unit tables, not names. Columns given no title, such as usecount,
    // ctotal or s_memo, have no display label.
    return {
        textCol("ourserial", 30, QStringLiteral("货 号")),
        intCol("catavalue", QStringLiteral("类  别")),
        textCol("goodsnamecn", 50, QStringLiteral("中 文 名")),
        textCol("goodsnameen", 50, QStringLiteral("英 文 名")),
        intCol("goodsmark", QStringLiteral("商  标")),
        intCol("goodscolor", QStringLiteral("颜 　 色")),
        textCol("goodsspec", 40, QStringLiteral("规    格")),
        intCol("uniten", QStringLiteral("单  位")),
        textCol("packing", 50, QStringLiteral("包　　装")),
        floatCol("mininum", QStringLiteral("最 小 量")),
        floatCol("biggestnum", QStringLiteral("最 大 量")),
        textCol("operator", 20, QStringLiteral("操 作 员")),
        intCol("usecount"),
        floatCol("GoodsNum", QStringLiteral("库存数量")),
        floatCol("goodsprice", QStringLiteral("销售价")),
        floatCol("cgoodsprice", QStringLiteral("成本价")),
        floatCol("caigouprice", QStringLiteral("采购价")),
        floatCol("ctotal"),
        floatCol("total", QStringLiteral("金额")),
        floatCol("kygoodsnum"),
        floatCol("mnum", QStringLiteral("模出数")),
        floatCol("bnum", QStringLiteral("班出模")),
        floatCol("xnum", QStringLiteral("小时产量")),
        floatCol("lzhongliang", QStringLiteral("料重量")),
        floatCol("czhongliang", QStringLiteral("产品重量")),
        textCol("chexing", 50, QStringLiteral("车型")),
        textCol("s_memo", 200),
        textCol("jishuyaoqiu", 200),
        textCol("clname", 50),
        textCol("weight", 30),
        textCol("czchuli", 30),
        textCol("dlchuli", 30),
        memoUnbounded ? memoCol("memo", QStringLiteral("备　　注"))
                      : textCol("memo", 240, QStringLiteral("备　　注")),
        textCol("xinghao", 20),
        textCol("biaoji", 20),
    };
}

// Only records tables and seed rows in the global schema. The cata seeds are added right after the
// lookup tables, so the cata table is registered before its rows.
void registerMasterTables()
{
    Schema& s = Schema::global();

    // Lookup tables maintained by base settings.
    lookupTable("zone", {textCol("zone_name", 20, QStringLiteral("地区中文名"))});
    // Its ids are stored in comp_bankvalue, cust_bankvalue and supp_bankvalue.
    lookupTable("bank", {textCol("bank_name", 100, QStringLiteral("银行名称"))});
    // The full stock-in header keeps this table's id in rkgo_rkmatypevalue, while the simple
    // header keeps a text in rkgo_rkmatype.
    lookupTable("rukumanner", {textCol("rkma_typename", 30, QStringLiteral("入库方式"))});
    // Stock-out headers hold either its id (ckgo_ckmatypevalue) or a text (ckgo_ckmatype),
    // depending on the document kind.
    lookupTable("chukumanner", {textCol("ckma_typename", 30, QStringLiteral("出库方式"))});
    // Goods refer to a category through catavalue; its first three rows are seeded below.
    lookupTable("cata", {textCol("cata_name", 30, QStringLiteral("产品类别"))});
    // addGoodsNameFields reads Color_Cn as colorcn, keyed on this table's ID column, with the
    // goods' goodscolor value as the key.
    lookupTable("color", {textCol("Color_Cn", 20, QStringLiteral("表面")),
                          textCol("Color_En", 30, QStringLiteral("颜色（英文）"))});
    // The table and its only column are both named goodsmark; the goods' goodsmark field holds
    // this table's id, and the name is read back by id.
    lookupTable("goodsmark", {textCol("goodsmark", 30, QStringLiteral("商标名称"))});
    // unit_cn is what addGoodsNameFields shows as unitcn, matched on id against the goods' uniten.
    lookupTable("unit", {textCol("unit_cn", 20, QStringLiteral("单位（中文）")),
                         textCol("unit_en", 20, QStringLiteral("单位（英文）"))});
    lookupTable("employeetype", {textCol("emty_name", 30, QStringLiteral("员工类型"))});
    lookupTable("zhiwu", {textCol("zw_name", 20, QStringLiteral("职 务"))});
    // The goods table's packing column is text of the same width, so it stores the chosen words
    // rather than an id.
    lookupTable("packing", {textCol("packing", 50, QStringLiteral("包 装"))});
    // Has no display title, unlike the other lookup tables.
    lookupTable("yongtu", {textCol("yongtu", 30)});
    lookupTable("address", {textCol("addr", 200, QStringLiteral("地址"))});
    lookupTable("caozuoyuan", {textCol("name", 30, QStringLiteral("名字"))});
    // The goods table's czchuli and dlchuli columns are text, so a choice from these two tables is
    // stored as words, not as an id.
    lookupTable("czchuli", {textCol("czchuli", 50, QStringLiteral("材质处理"))});
    lookupTable("dlchuli", {textCol("dlchuli", 50, QStringLiteral("定量处理"))});

    // The goods categories every new database starts with; the finished-goods
    // pickers rely on id 1 meaning finished products (ids follow insert order).
    s.addSeed("cata", {{"cata_name", QStringLiteral("成品")}});
    // By the insert-order rule, 成品 gets id 1, this row 2 and 材料 3. Reordering these three calls
    // changes the ids that goods rows' catavalue already hold.
    s.addSeed("cata", {{"cata_name", QStringLiteral("半成品")}});
    s.addSeed("cata", {{"cata_name", QStringLiteral("材料")}});

    // Opened by the data module at start; no column of it is read.
    s.addTable({"employee", {}, {}, {}});

    // Users. Column order matters: the login reads the name and the rights
    // by position.
    s.addTable({"Staff",
                {textCol("user_Name", 30, QStringLiteral("用户名")),
                 textCol("user_Pwd", 20),
                 textCol("user_Occu", 40),
                 intCol("user_Pri", QStringLiteral("权限")),
                 memoCol("user_Memo")},
                {},
                {}});

    // Has no unique key and no index. comp_bankvalue holds a bank id rather than the bank's name.
    s.addTable({"company",
                {textCol("comp_company", 100, QStringLiteral("名    称")),
                 textCol("comp_corp", 20, QStringLiteral("负 责 人")),
                 textCol("comp_addr", 120, QStringLiteral("地    址")),
                 textCol("comp_phone", 20, QStringLiteral("电    话")),
                 textCol("comp_fax", 20, QStringLiteral("传    真")),
                 textCol("comp_zip", 8, QStringLiteral("邮    编")),
                 textCol("comp_web", 100, QStringLiteral("网    址")),
                 textCol("comp_counts", 50, QStringLiteral("帐    号")),
                 intCol("comp_bankvalue", QStringLiteral("开户银行")),
                 textCol("comp_email", 50, QStringLiteral("电子信箱"))},
                {},
                {}});

    // Goods master: one row per goods number.
    s.addTable({"goodsdetail", goodsColumns(false), {{"ourserial"}}, {{"catavalue"}}});

    // Pictures of goods, by goods number (as wide as the goods number).
    s.addTable({"pic",
                {textCol("pic_ourserial", 30), textCol("pic_path", 100)},
                {},
                {{"pic_ourserial"}}});

    // Bill of materials, one level deep: one row per (finished good, component).
    s.addTable({"chanpinjiegou",
                {textCol("cpjg_ourserial", 30, QStringLiteral("成品货号")),
                 textCol("cpjg_bourserial", 30, QStringLiteral("物料号")),
                 floatCol("cpjg_num", QStringLiteral("比例")),
                 textCol("cpjg_xuhao", 50, QStringLiteral("排序号")),
                 textCol("cpjg_memo", 250, QStringLiteral("备注"))},
                {},
                {{"cpjg_ourserial"}, {"cpjg_bourserial"}}});

    // Customers and suppliers: twins with their own prefixes; the company
    // name is unique (the windows rely on the database refusing a duplicate).
    s.addTable({"customer",
                {textCol("cust_no", 30, QStringLiteral("编    号")),
                 textCol("cust_company", 100, QStringLiteral("名    称")),
                 textCol("cust_addr", 120, QStringLiteral("地    址")),
                 textCol("cust_zip", 10, QStringLiteral("邮政编码")),
                 textCol("cust_web", 100, QStringLiteral("公司网址")),
                 textCol("cust_name", 20, QStringLiteral("联 系 人")),
                 textCol("cust_email", 60, QStringLiteral("电子邮件")),
                 textCol("cust_phone", 20, QStringLiteral("联系电话")),
                 intCol("cust_zonevalue", QStringLiteral("所属地区")),
                 textCol("cust_fax", 20, QStringLiteral("传    真")),
                 textCol("cust_mobile", 14, QStringLiteral("手   机")),
                 intCol("cust_bankvalue", QStringLiteral("开户银行")),
                 textCol("cust_accounts", 50, QStringLiteral("帐    号")),
                 memoCol("cust_need", QStringLiteral("主要需求产品")),
                 memoCol("cust_memo", QStringLiteral("备    注")),
                 intCol("usecount")},
                {{"cust_company"}},
                {{"cust_no"}}});

    // Mirrors customer with the supp_ prefix, but the zone column is spelled supp_zonenvalue and
    // supp_supply replaces cust_need, so code cannot swap the prefix alone to move between the two
    // tables. The company name is unique and the number is indexed, as for customers.
    s.addTable({"supplier",
                {textCol("supp_no", 30, QStringLiteral("编    号")),
                 textCol("supp_company", 100, QStringLiteral("名    称")),
                 textCol("supp_addr", 120, QStringLiteral("地    址")),
                 textCol("supp_zip", 10, QStringLiteral("邮政编码")),
                 textCol("supp_web", 100, QStringLiteral("公司网址")),
                 textCol("supp_name", 20, QStringLiteral("联 系 人")),
                 textCol("supp_email", 60, QStringLiteral("电子邮件")),
                 textCol("supp_phone", 20, QStringLiteral("联系电话")),
                 intCol("supp_zonenvalue", QStringLiteral("所属地区")),
                 textCol("supp_fax", 20, QStringLiteral("传    真")),
                 textCol("supp_mobile", 14, QStringLiteral("手机号码")),
                 intCol("supp_bankvalue", QStringLiteral("开户银行")),
                 textCol("supp_accounts", 50, QStringLiteral("银行帐号")),
                 memoCol("supp_supply", QStringLiteral("主供产品")),
                 memoCol("supp_memo", QStringLiteral("备   注")),
                 intCol("usecount")},
                {{"supp_company"}},
                {{"supp_no"}}});
}

} // namespace lc::schema_detail
