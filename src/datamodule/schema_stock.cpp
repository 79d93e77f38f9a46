// Stock: the document counters, the scrap store's goods table and the stock
// document tables (a header per document, movement lines per goods).
#include "datamodule/business_schema.h"
#include "data/schema.h"

namespace lc::schema_detail {

namespace {

// Movement-line columns present in every line table, in table order.
QList<Column> lineBase(const QString& qtyLabel, const QString& dateLabel, const QString& memoLabel)
{
    return {
        textCol("goin_no", 30, QStringLiteral("序 号")),
        textCol("goin_ourserial", 30, QStringLiteral("货 号")),
        floatCol("goin_goodsnum", qtyLabel),
        // The line date is a day (today, or the day picked); kept as a date so
        // that a day range includes both end days.
        dateCol("goin_riqi", dateLabel),
        textCol("goin_memo", 200, memoLabel),
    };
}

// Stock-in lines: supplier and stock-in manner, plus the extra columns some
// kinds carry.
QList<Column> stockInLine(bool weightColumns, bool orderLink)
{
    QList<Column> cols = lineBase(QStringLiteral("入库量"), QStringLiteral("入库日期"),
                                  QStringLiteral("备 注"));
    cols << textCol("goin_operator", 30)
         << textCol("goin_gonghuoshang", 30, QStringLiteral("供货商"))
         << textCol("goin_rukufangshi", 30, QStringLiteral("入库方式"));
    if (weightColumns)
        cols << floatCol("goin_goodsweight") << floatCol("goin_fahuoliang")
             << textCol("goin_jingshouren", 30);
    if (orderLink)
        cols << intCol("goin_dingdanid");
    return cols;
}

QList<Column> stockOutLine(bool manner, bool operatorColumn, bool weight)
{
    QList<Column> cols = lineBase(QStringLiteral("数 量"), QStringLiteral("出库日期"),
                                  QStringLiteral("备  注"));
    if (operatorColumn)
        cols << textCol("goin_operator", 30);
    if (manner)
        cols << textCol("goin_chukufangshi", 30, QStringLiteral("出库方式"));
    if (weight)
        cols << floatCol("goin_goodsweight");
    return cols;
}

// Lines are read by document number, summed / checked by goods number, and
// listed and queried by date.
void lineTable(const QString& name, const QList<Column>& columns)
{
    QList<QStringList> indexes{{"goin_no"}, {"goin_ourserial"}};
    for (const Column& c : columns)
        if (c.name == QLatin1String("goin_riqi"))
            indexes << QStringList{c.name};
    Schema::global().addTable({name, columns, {}, indexes});
}

// Headers keep their document number unique: a second header with a number
// already handed out is refused by the database.
void headerTable(const QString& name, const QString& numberColumn, const QList<Column>& columns)
{
    Schema::global().addTable({name, columns, {{numberColumn}}, {}});
}

QList<Column> stockInHeaderSimple()
{
    return {textCol("rkgo_no", 30, QStringLiteral("编  号")), textCol("rkgo_rkmatype", 30),
            dateTimeCol("rkgo_date"), textCol("rkgo_gonghuodanwei", 100)};
}

QList<Column> stockInHeaderFull()
{
    return {textCol("rkgo_no", 30, QStringLiteral("编  号")),
            intCol("rkgo_rkmatypevalue"),
            textCol("rkgo_GonghuoDanwei", 100),
            textCol("rkgo_linkman"),
            textCol("rkgo_operator"),
            dateTimeCol("rkgo_date"),
            textCol("rkgo_memo", 255)};
}

// Stock-out headers: the manner is an id on some kinds and a text on others;
// some carry a memo.
QList<Column> stockOutHeader(bool mannerAsText, bool memo)
{
    QList<Column> cols{textCol("ckgo_no", 30, QStringLiteral("编号"))};
    cols << (mannerAsText ? textCol("ckgo_ckmatype", 30) : intCol("ckgo_ckmatypevalue"))
         << textCol("ckgo_yaohuodanwei", 100)
         << textCol("ckgo_linkman", 20)
         << textCol("ckgo_operator", 20)
         << dateCol("ckgo_date", QStringLiteral("日期"));   // the day the document was made
    if (memo)
        cols << memoCol("ckgo_memo");
    return cols;
}

} // namespace

void registerStockTables()
{
    Schema& s = Schema::global();

    // Document counters: one row per category with the next number.
    s.addTable({"Serial", {textCol("seri_cata", 20), intCol("Seri_Num")}, {{"seri_cata"}}, {}});
    const char* categories[] = {"CRK", "BRK", "QTRK", "RKBF", "CCK",  "BCK",  "CK",
                                "TCK", "CKBF", "KHDD", "XSHT", "CGDD", "CGRK", "SCJH",
                                "GXSC", "LKPZ", "SKPZ", "KH",   "GYS"};
    for (const char* c : categories)
        s.addSeed("Serial", {{"seri_cata", QString::fromLatin1(c)}, {"Seri_Num", 1}});

    // The scrap store's goods: the goods table's layout.
    s.addTable({"goodsdetailbf", goodsColumns(true), {{"ourserial"}}, {{"catavalue"}}});

    // Stock-in: materials, semi-finished, finished goods (internal sale), scrap store.
    headerTable("crukugoods", "rkgo_no", stockInHeaderSimple());
    lineTable("crukugoodsinfo", stockInLine(false, false));
    headerTable("brukugoods", "rkgo_no", stockInHeaderSimple());
    lineTable("brukugoodsinfo", stockInLine(true, true));
    headerTable("rukugoodsqt", "rkgo_no", stockInHeaderFull());
    lineTable("rukugoodsinfoqt", stockInLine(true, false));
    headerTable("rukugoodsbf", "rkgo_no", stockInHeaderFull());
    lineTable("rukugoodsinfobf", stockInLine(true, false));

    // Stock-out: finished goods, materials, semi-finished, returns, scrap store.
    headerTable("chukugoods", "ckgo_no", stockOutHeader(false, false));
    lineTable("chukugoodsinfo", stockOutLine(true, false, true));
    headerTable("cchukugoods", "ckgo_no", stockOutHeader(true, true));
    lineTable("cchukugoodsinfo", stockOutLine(true, true, false));
    headerTable("bchukugoods", "ckgo_no", stockOutHeader(true, true));
    lineTable("bchukugoodsinfo", stockOutLine(true, true, false));
    headerTable("tchukugoods", "ckgo_no", stockOutHeader(false, true));
    lineTable("tchukugoodsinfo", stockOutLine(false, false, false));
    headerTable("chukugoodsbf", "ckgo_no", stockOutHeader(false, false));
    // Scrap-store stock-out lines carry only number, goods and quantity.
    lineTable("chukugoodsinfobf",
              {textCol("goin_no", 30, QStringLiteral("序 号")),
               textCol("goin_ourserial", 30, QStringLiteral("货 号")),
               floatCol("goin_goodsnum", QStringLiteral("数 量")),
               floatCol("goin_goodsweight")});

    // Monthly closing: one row per goods and closed month ("yyyy-MM"), for
    // finished goods and for materials with semi-finished goods. Read and
    // deleted by month.
    auto closingColumns = [](bool finished) {
        QList<Column> cols{textCol("ourserial", 30, QStringLiteral("货 号")),
                           floatCol("ruku_num", QStringLiteral("本月入库")),
                           floatCol("chuku_num", QStringLiteral("本月出库")),
                           floatCol("skucun_num"),
                           floatCol("bkucun_num", QStringLiteral("现结存")),
                           textCol("cz_month", 20)};
        if (finished)
            cols << intCol("catavalue") << intCol("goodscolor") << intCol("goodsmark") << textCol("goodsnamecn", 50);
        return cols;
    };
    s.addTable({"temp_crknum", closingColumns(true), {}, {{"cz_month"}}});
    s.addTable({"temp_ccrknum", closingColumns(false), {}, {{"cz_month"}}});
}

} // namespace lc::schema_detail
