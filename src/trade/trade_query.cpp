/*
 * Builds the order-line query window for one order kind and supplies two helpers that the other
 * trade queries share. orderQueryDescriptor turns an OrderQueryKind into the grid, lookups and
 * criteria of a QueryWindow, and OrderQueryWindow adds three buttons and the red overdue painting
 * on top of it. "统 计" fills Q_tempdingdan inside an OrderStatistics run and previews a report from
 * it. "修 改" writes the current line's scod_secono into the hidden Edit1 and closes the window with
 * result 1.
 */
#include "trade/trade_query.h"

#include "datamodule/Datamodal.h"
#include "masterdata/Formsearchgoods.h"
#include "reports/report_window.h"
#include "services/order_statistics.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace lc {

// The window must hold QLineEdits named emingcheng and ehuohao. If the picker is cancelled (any
// result other than 1) or its list is empty, both boxes keep their text.
void pickGoodsCriteria(QueryWindow* window)
{
    auto picker = std::make_unique<TfrmSearchGoods>(window);
    // The picker's dataset is closed before its SQL is replaced, so the open below runs the new
    // statement with catavalue bound to 1.
    picker->Q_SearchGoods->close();
    picker->Q_SearchGoods->setSql(QStringLiteral("select * from goodsdetail where catavalue = ? order by catavalue"),
                                  {1});
    picker->Q_SearchGoods->open();
    // The unique_ptr deletes the picker on every path out of the function, including the early
    // return.
    if (Dialogs::instance().execModal(picker.get()) != 1 || picker->Q_SearchGoods->isEmpty())
        return;
    window->findChild<QLineEdit*>(QStringLiteral("emingcheng"))
        ->setText(picker->Q_SearchGoods->fieldByName(QStringLiteral("goodsnamecn"))->asString());
    window->findChild<QLineEdit*>(QStringLiteral("ehuohao"))
        ->setText(picker->Q_SearchGoods->fieldByName(QStringLiteral("ourserial"))->asString());
}

// The edit is parented to the window, which deletes it. It is hidden at once and never shown.
QLineEdit* addHandBackEdit(QueryWindow* window)
{
    auto* e = new QLineEdit(window);
    e->setObjectName(QStringLiteral("Edit1"));
    e->hide();
    return e;
}

QueryWindowDescriptor orderQueryDescriptor(const OrderQueryKind& k)
{
    QueryWindowDescriptor d;
    d.instanceName = k.instanceName;
    d.caption = k.caption;
    d.resultName = QStringLiteral("Q_DingdanDetail");
    // Lines whose goods row is missing drop out of the inner join. The fixed condition keeps only
    // goods whose catavalue is not -1.
    d.sourceName = QStringLiteral("DS_DingdanDetail");
    // Every column of the line, then every column of its goods (the goods'
    // id as id_1, its stock as goodsnum). A line whose goods is missing is
    // not listed; goods without a category (catavalue -1) are left out.
    d.select = QStringLiteral("select * from %1 join goodsdetail on %1.scod_ourserial = goodsdetail.ourserial")
                   .arg(k.lineTable);
    d.fixedCondition = QStringLiteral("catavalue <> -1");
    d.orders = k.orders;
    d.checkedOrder = k.checkedOrder;
    d.size = QSize(980, 640);
    // Without the data module DM, no colour or unit lookups are added, so the colorcn and unitcn
    // columns have no source.
    if (DM) {
        d.lookups = {{QStringLiteral("colorcn"), QStringLiteral("goodscolor"), DM->T_Color, QStringLiteral("ID"),
                      QStringLiteral("Color_Cn"), QStringLiteral("颜色")},
                     {QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit, QStringLiteral("id"),
                      QStringLiteral("unit_cn"), QStringLiteral("单位")}};
    }
    d.lookups << k.partnerLookups;
    d.columns << DbGridColumn(QStringLiteral("scod_kaidanriqi"), QStringLiteral("开单日期"), 90)
              << DbGridColumn(QStringLiteral("scod_secono"), QStringLiteral("序 号"), 80)
              << DbGridColumn(QStringLiteral("scod_kdanhao"), k.orderColumn, 90)
              << DbGridColumn(QStringLiteral("scod_kehuming"), k.partnerColumn, 120)
              << DbGridColumn(QStringLiteral("scod_ourserial"), QStringLiteral("货 号"), 100)
              << DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 120)
              << DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"), 90)
              << DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"), 50)
              << DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单位"), 44)
              << DbGridColumn(QStringLiteral("scod_dingdannum"), QStringLiteral("订单量"), 64)
              << DbGridColumn(QStringLiteral("scod_goodsnum"), QStringLiteral("短缺量"), 64);
    // When present, the stock column sits between the shortfall and the delivery date, because the
    // remaining columns are appended after it.
    if (k.stockColumn)
        d.columns << DbGridColumn(QStringLiteral("goodsnum"), QStringLiteral("库 存"), 64);
    d.columns << DbGridColumn(QStringLiteral("scod_deadline"), QStringLiteral("交货日期"), 90)
              << DbGridColumn(QStringLiteral("scod_state"), QStringLiteral("状态"), 56)
              << DbGridColumn(QStringLiteral("memon"), QStringLiteral("备    注"), 140);

    QueryCriterion dates = QueryCriterion::dateRange(QStringLiteral("criqi"), QStringLiteral("起止日期"),
                                                     QStringLiteral("qi"), QStringLiteral("zhi"),
                                                     QStringLiteral("截至日期"), QStringLiteral("scod_kaidanriqi"));
    // Besides the from/to edits of criqi, the date range names criqi1 as its second check box.
    dates.toCheckName = QStringLiteral("criqi1");
    QueryCriterion state = QueryCriterion::fixedChoice(QStringLiteral("czhuangtai"), QStringLiteral("状 态"),
                                                       QStringLiteral("ezhuangtai"), QStringLiteral("scod_state"),
                                                       {QStringLiteral("未完成"), QStringLiteral("完成")});
    // The state criterion starts ticked, so a first run filters by the state chosen in ezhuangtai.
    state.checked = true;
    // The line keeps the partner's name cut to its column: a long name picked
    // from the list is compared as it was stored.
    QueryCriterion partner = QueryCriterion::choice(QStringLiteral("ckehu"), k.partnerCaption, QStringLiteral("ekehu"),
                                                    QStringLiteral("scod_kehuming"), k.partners, k.partnerField);
    // The partner choice is compared against the line table's stored, cut-to-width name rather
    // than the partner list's full name.
    partner.storedIn = k.lineTable;
    d.criteria << QueryCriterion::text(QStringLiteral("chuohao"), QStringLiteral("货 号"), QStringLiteral("ehuohao"),
                                       QStringLiteral("ourserial"))
               << QueryCriterion::text(QStringLiteral("cmingcheng"), QStringLiteral("名 称"),
                                       QStringLiteral("emingcheng"), QStringLiteral("goodsnamecn"))
               << QueryCriterion::text(QStringLiteral("cguige"), QStringLiteral("规 格"), QStringLiteral("eguige"),
                                       QStringLiteral("goodsspec"))
               << QueryCriterion::key(QStringLiteral("cyanse"), QStringLiteral("颜 色"), QStringLiteral("eyanse"),
                                      QStringLiteral("goodscolor"), DM ? DM->DS_Color : nullptr,
                                      QStringLiteral("ID"), QStringLiteral("Color_Cn"))
               << partner
               << QueryCriterion::text(QStringLiteral("cdingdan"), k.orderCaption, QStringLiteral("edingdan"),
                                       QStringLiteral("scod_kdanhao"))
               << dates << state;
    return d;
}

OrderQueryWindow::OrderQueryWindow(const OrderQueryKind& kind, QWidget* parent)
    : QueryWindow(orderQueryDescriptor(kind), parent), m_kind(kind)
{
    // Q_DingdanDetail is the same dataset as resultQuery(), kept under its own name for the
    // handlers and the hand-back.
    Q_DingdanDetail = resultQuery();

    Q_tempdingdan = new QueryDataset(this);
    Q_tempdingdan->setObjectName(QStringLiteral("Q_tempdingdan"));
    Q_tempdingdan->setReadOnly(true);
    // The left join keeps statistics rows whose goods no longer exists; their goods fields are
    // then empty. Rows come sorted by goods number, then by id.
    Q_tempdingdan->setSql(QStringLiteral(
        "select temp_dingdan.*, goodsnamecn, goodsspec, uniten, goodscolor from temp_dingdan "
        "left join goodsdetail on goodsdetail.ourserial = temp_dingdan.t_ourserial "
        "order by temp_dingdan.t_ourserial, temp_dingdan.id"));
    if (DM) {
        Q_tempdingdan->addLookupField(QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit,
                                      QStringLiteral("id"), QStringLiteral("unit_cn"));
        Q_tempdingdan->addLookupField(QStringLiteral("colorcn"), QStringLiteral("goodscolor"), DM->T_Color,
                                      QStringLiteral("ID"), QStringLiteral("Color_Cn"))
            ->setDisplayLabel(QStringLiteral("颜色"));
    }

    // T_company is created and opened only for kinds that print their own company; otherwise it
    // stays nullptr.
    if (kind.company) {
        T_company = new TableDataset(this);
        T_company->setObjectName(QStringLiteral("T_company"));
        T_company->setTableName(QStringLiteral("company"));
        T_company->setReadOnly(true);
        guard([this] { T_company->open(); });
    }

    SpeedButton3 = addButton(QStringLiteral("SpeedButton3"), QStringLiteral("选择商品"));
    SpeedButton4 = addButton(QStringLiteral("SpeedButton4"), QStringLiteral("统 计"));
    SpeedButton5 = addButton(QStringLiteral("SpeedButton5"), QStringLiteral("修 改"));
    Edit1 = addHandBackEdit(this);
    connectGuarded(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connectGuarded(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connectGuarded(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });

    // The colour is decided on each paint against the current date. A line therefore turns red on
    // the first repaint after its deadline day starts, with no new query needed.
    DBGrid1->setCellBackgroundHook([](const DbGridRow& row, const DbGridColumn&) {
        return overdue(row.value(QStringLiteral("scod_deadline")), row.text(QStringLiteral("scod_state")),
                       QDate::currentDate())
                   ? QColor(Qt::red)
                   : QColor();
    });
}

// For example, with today 10 March, a line "未完成" due 10 March is overdue, one due 11 March is not,
// and one with no date is. A "完成" line is never overdue, whatever its date.
bool OrderQueryWindow::overdue(const QVariant& deadline, const QString& state, const QDate& today)
{
    if (state != QStringLiteral("未完成"))
        return false;
    const QDate due = deadline.toDate();
    return !due.isValid() || due <= today;
}

void OrderQueryWindow::SpeedButton3Click()
{
    pickGoodsCriteria(this);
}

void OrderQueryWindow::SpeedButton4Click()
{
    // When the kind names a statistics date column, the date criterion criqi is applied to that
    // column. Otherwise the criteria are built as for the list itself.
    QHash<QString, QString> columns;
    if (!m_kind.statisticsDateColumn.isEmpty())
        columns.insert(QStringLiteral("criqi"), m_kind.statisticsDateColumn);
    const Criteria c = criteria(columns);
    // The dataset is closed first so that the callback's open reads the rows this run wrote, not
    // those of an earlier run.
    Q_tempdingdan->close();
    // The rows are read inside the run, so the report shows this run's
    // totals even when another user runs the statistics right after.
    try {
        // open and fetchAll run inside the callback, so all rows are loaded before the run's work
        // ends.
        OrderStatistics::run(Q_tempdingdan->database(), m_kind.lineTable, c, [this] {
            Q_tempdingdan->open();
            Q_tempdingdan->fetchAll();
        });
    } catch (...) {
        // The rows read inside a run that rolled back are not shown.
        Q_tempdingdan->close();
        // The exception is passed on after the close, so the caller still sees the failure and no
        // report is shown.
        throw;
    }
    ReportWindow report(QStringLiteral("TfrmRDingdanTongji1"), this);
    report.preview();
}

void OrderQueryWindow::SpeedButton5Click()
{
    // With no active result, or an empty one, Edit1 is cleared, yet the window still closes with
    // result 1.
    Edit1->setText(Q_DingdanDetail->isActive() && !Q_DingdanDetail->isEmpty()
                       ? Q_DingdanDetail->fieldByName(QStringLiteral("scod_secono"))->asString()
                       : QString());
    done(1);
}

void OrderQueryWindow::preview()
{
    // The list print uses the kind's listReport, whereas the statistics button always previews
    // TfrmRDingdanTongji1.
    ReportWindow report(m_kind.listReport, this);
    report.preview();
}

} // namespace lc
