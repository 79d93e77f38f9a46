// Settlement and vouchers: the payment-request and receipt voucher rows and
// the work table of the settlement statistics.
#include "datamodule/business_schema.h"
#include "data/schema.h"

namespace lc::schema_detail {

namespace {

// Payment-request and receipt vouchers share one layout; `party` is the
// payee of a payment request, the customer of a receipt.
QList<Column> voucherColumns(const QString& p, const Column& party, const QString& numberTitle,
                             const QString& usageTitle, const QString& dateTitle, const QString& amountTitle,
                             const QString& wayTitle)
{
    return {textCol(p + "_no", 30, numberTitle),
            textCol(p + "_contain", 100, QStringLiteral("内容")),
            textCol(p + "_yongtu", 50, usageTitle),
            textCol(p + "_fangshi", 30, wayTitle),
            textCol(p + "_piaohao", 50, QStringLiteral("票据号码")),
            textCol(p + "_hzr", 30, QStringLiteral("申请人")),
            party,
            dateTimeCol(p + "_riqi", dateTitle),
            floatCol(p + "_num", amountTitle),
            textCol(p + "_explain", 200, QStringLiteral("备注")),
            textCol(p + "_state", 10, QStringLiteral("状态")),
            floatCol(p + "_ljnum")};
}

} // namespace

void registerFinanceTables()
{
    Schema& s = Schema::global();
    s.addTable({"lkpz",
                voucherColumns("lkpz", textCol("lkpz_lkr", 30, QStringLiteral("领款人")), QStringLiteral("编 号"),
                               QStringLiteral("用途"), QStringLiteral("领款日期"), QStringLiteral("领款金额"),
                               QStringLiteral("领款方式")),
                {},
                {{"lkpz_no"}}});
    s.addTable({"skpz",
                voucherColumns("skpz", textCol("skpz_kehu", 30, QStringLiteral("客户名称")), QStringLiteral("序 号"),
                               QStringLiteral("栏目"), QStringLiteral("收款日期"), QStringLiteral("收款金额"),
                               QStringLiteral("收款方式")),
                {},
                {{"skpz_no"}}});

    // Settlement statistics: one row per party, goods and unit price of the
    // last run, one table for the whole database.
    s.addTable({"temp_jiezhang",
                {textCol("t_custcomp", 100, QStringLiteral("客户名称")), textCol("t_ourserial", 30, QStringLiteral("货号")),
                 floatCol("t_goodsnum", QStringLiteral("发货数量")), floatCol("t_price", QStringLiteral("单价")),
                 floatCol("t_total", QStringLiteral("金额")), textCol("t_month", 30, QStringLiteral("月份"))},
                {},
                {}});
}

} // namespace lc::schema_detail
