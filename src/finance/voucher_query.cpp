/*
 * Builds the query windows for payment-request (lkpz) and receipt (skpz) vouchers on the shared
 * QueryWindow. describe() turns the one payment flag into a descriptor: names, select, grid
 * columns and criteria, with column names formed as table_field. The constructor then adds the
 * date-range pair, the sort radio buttons and, for receipts only, a read-only voucher number.
 * addCriteria and orderBy supply the date limit and the sort order, and preview prints the list
 * report for the same flag.
 */
#include "finance/voucher_query.h"

#include "data/schema.h"
#include "datamodule/Datamodal.h"
#include "finance/voucher_window.h"
#include "reports/report_window.h"
#include "ui/db_widgets.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

namespace lc {

namespace {

// c(name) prefixes the table, so c("riqi") gives lkpz_riqi for payments and skpz_riqi for
// receipts. In the same way resultName becomes Q_lkpzlb or Q_skpzlb.
QueryWindowDescriptor describe(bool payment)
{
    const QString t = payment ? QStringLiteral("lkpz") : QStringLiteral("skpz");
    auto c = [&](const char* name) { return t + QLatin1Char('_') + QLatin1String(name); };
    QueryWindowDescriptor d;
    d.instanceName = payment ? QStringLiteral("frmQLkpz") : QStringLiteral("frmQSkpz");
    d.caption = payment ? QStringLiteral("领款单查询") : QStringLiteral("收款单查询");
    d.resultName = QStringLiteral("Q_%1lb").arg(t);
    d.sourceName = QStringLiteral("DS_%1lb").arg(t);
    d.select = QStringLiteral("select * from ") + t;
    d.size = QSize(900, 600);
    // Usage choices come from the data module; without DM the usage criterion has no list source.
    DataSource* usages = DM ? DM->DS_Yongtu : nullptr;
    // The result opens only at the first query: the columns carry their
    // titles themselves so that the empty grid shows them from the start.
    auto column = [&](const char* name, const QString& title = {}) {
        // A column with no explicit title takes the schema's label for that column, or stays
        // untitled when the schema does not know it.
        const Column* stored = Schema::global().column(t, c(name));
        return DbGridColumn(c(name), title.isEmpty() && stored ? stored->label : title);
    };
    if (payment) {
        for (const char* f : {"riqi", "no"})
            d.columns << column(f);
        d.columns << column("contain", QStringLiteral("领款用途")) << column("yongtu", QStringLiteral("用途类别"));
        for (const char* f : {"fangshi", "piaohao", "hzr", "lkr", "num", "explain", "state"})
            d.columns << column(f);
        d.criteria << QueryCriterion::text(QStringLiteral("cneirong"), QStringLiteral("领款用途"),
                                           QStringLiteral("eneirong"), c("contain"))
                   << QueryCriterion::contains(QStringLiteral("clkr"), QStringLiteral("领款人"), QStringLiteral("elkr"),
                                               c("lkr"))
                   << QueryCriterion::choice(QStringLiteral("cyongtu"), QStringLiteral("用途类别"),
                                             QStringLiteral("eyongtu"), c("yongtu"), usages, QStringLiteral("yongtu"));
    } else {
        for (const char* f : {"riqi", "no", "kehu", "num", "yongtu", "fangshi", "explain"})
            d.columns << column(f);
        // The receipt customer criterion picks from the data module's customer list by
        // cust_company, and has no source without DM.
        QueryCriterion customer = QueryCriterion::choice(QStringLiteral("ckehu"), QStringLiteral("客   户"),
                                                         QStringLiteral("ekehu"), c("kehu"),
                                                         DM ? DM->DS_Customer : nullptr, QStringLiteral("cust_company"));
        customer.storedIn = t;
        d.criteria << customer
                   << QueryCriterion::choice(QStringLiteral("cyongtu"), QStringLiteral("栏  目"),
                                             QStringLiteral("eyongtu"), c("yongtu"), usages, QStringLiteral("yongtu"));
    }
    // The way offers four texts, and any other may be typed: the vouchers
    // store others ("转帐支票", "汇款", "汇票").
    QueryCriterion way = QueryCriterion::fixedChoice(QStringLiteral("clkfs"), QStringLiteral("领款方式"),
                                                     QStringLiteral("elkfs"), c("fangshi"),
                                                     {QStringLiteral("现金"), QStringLiteral("现金支票"),
                                                      QStringLiteral("转帐"), QStringLiteral("汇票汇款")});
    way.editable = true;
    d.criteria << way;
    if (payment) {
        QueryCriterion state = QueryCriterion::fixedChoice(QStringLiteral("czhuangtai"), QStringLiteral("状 态"),
                                                           QStringLiteral("ezhuangtai"), c("state"),
                                                           {QStringLiteral("未完成"), QStringLiteral("完成")});
        // The payment state criterion starts ticked, so state limits the query from the first run.
        state.checked = true;
        d.criteria << state;
    }
    return d;
}

} // namespace

// Adds the date row and the sort row below the descriptor's criteria, starting at
// nextCriteriaRow().
VoucherQueryWindow::VoucherQueryWindow(bool payment, QWidget* parent)
    : QueryWindow(describe(payment), parent), m_payment(payment)
{
    if (payment)
        DBGrid1->setObjectName(QStringLiteral("DBGrid2"));
    QGridLayout* grid = criteriaLayout();
    int row = nextCriteriaRow();
    auto datePair = [&](QCheckBox*& box, QDateEdit*& date, const QString& boxName, const QString& caption,
                        const QString& dateName, int column) {
        box = new QCheckBox(caption, GroupBox1);
        box->setObjectName(boxName);
        date = new QDateEdit(QDate::currentDate(), GroupBox1);
        date->setObjectName(dateName);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        grid->addWidget(box, row, column);
        grid->addWidget(date, row, column + 1);
    };
    datePair(criqi, qi, QStringLiteral("criqi"), QStringLiteral("起止日期"), QStringLiteral("qi"), 0);
    // Two tick boxes govern one range: addCriteria applies it only when both 起止日期 and 截至日期 are
    // ticked.
    datePair(criqi1, zhi, QStringLiteral("criqi1"), QStringLiteral("截至日期"), QStringLiteral("zhi"), 2);
    ++row;
    // Ascending by date is the default sort.
    riqi1 = new QRadioButton(QStringLiteral("日期升序"), GroupBox1);
    riqi1->setObjectName(QStringLiteral("riqi1"));
    riqi1->setChecked(true);
    riqi = new QRadioButton(QStringLiteral("日期降序"), GroupBox1);
    riqi->setObjectName(QStringLiteral("riqi"));
    grid->addWidget(riqi1, row, 0);
    grid->addWidget(riqi, row, 1);
    if (!payment) {
        // The number of the current result row (shown, not edited: the
        // result is read-only).
        auto* number = new DbEdit(GroupBox1);
        number->setObjectName(QStringLiteral("DBEdit1"));
        number->setDataSource(resultSource(), QStringLiteral("skpz_no"));
        number->setReadOnly(true);
        grid->addWidget(number, row, 3);
    }
}

// With both boxes ticked, qi to zhi on the date column is added. With either unticked there is no
// date limit at all, not even a one-sided one.
void VoucherQueryWindow::addCriteria(Criteria& criteria) const
{
    const QString column = m_payment ? QStringLiteral("lkpz_riqi") : QStringLiteral("skpz_riqi");
    if (criqi->isChecked() && criqi1->isChecked())
        criteria.dateRange(column, qi->date(), zhi->date());
}

// Both orders break ties by id, so vouchers of the same day keep a stable order. For example,
// descending receipts give "skpz_riqi desc, id desc".
QString VoucherQueryWindow::orderBy() const
{
    const QString column = m_payment ? QStringLiteral("lkpz_riqi") : QStringLiteral("skpz_riqi");
    return riqi->isChecked() ? column + QStringLiteral(" desc, id desc") : column + QStringLiteral(", id");
}

// Chooses TfrmRLkpz1 or TfrmRSkpz1 by the payment flag.
void VoucherQueryWindow::preview()
{
    ReportWindow report(m_payment ? QStringLiteral("TfrmRLkpz1") : QStringLiteral("TfrmRSkpz1"), this);
    report.preview();
}

} // namespace lc
