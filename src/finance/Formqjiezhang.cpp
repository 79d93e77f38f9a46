/*
 * Shows the rows that a settlement statistics run wrote into the work table temp_jiezhang, joined
 * to the goods details for name, spec, colour and unit, and previews them as a report for the
 * chosen period. The constructor only builds the query, the grid and the two date fields. Rows
 * appear when readRows() is called, and the dialog has no query button of its own. Button2 prints
 * the report, and its two labels take the qi and zhi dates.
 */
#include "finance/Formqjiezhang.h"

#include "data/data_source.h"
#include "data/dataset.h"
#include "datamodule/Datamodal.h"
#include "reports/report_window.h"
#include "ui/db_grid.h"
#include "ui/exception_handler.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lc;

TfrmQJiezhang::TfrmQJiezhang(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQJiezhang"));
    setWindowTitle(QStringLiteral("结帐统计"));
    resize(900, 560);

    Q_tempjiezhang = new QueryDataset(this);
    Q_tempjiezhang->setObjectName(QStringLiteral("Q_tempjiezhang"));
    // The names are read with the rows, so goods made after start-up show
    // theirs; a goods number no longer in the goods table shows empty.
    Q_tempjiezhang->setSql(
        QStringLiteral("select temp_jiezhang.*, goodsdetail.goodsnamecn, goodsdetail.goodsspec, "
                       "goodsdetail.goodscolor, goodsdetail.uniten from temp_jiezhang "
                       "left join goodsdetail on goodsdetail.ourserial = temp_jiezhang.t_ourserial "
                       "order by temp_jiezhang.id"));
    // Colour and unit texts are lookups into the shared data module's tables; without DM the
    // grid's colorcn and unitcn columns have no lookup source.
    if (DM) {
        Q_tempjiezhang->addLookupField(QStringLiteral("colorcn"), QStringLiteral("goodscolor"), DM->T_Color,
                                       QStringLiteral("ID"), QStringLiteral("Color_Cn"));
        Q_tempjiezhang->addLookupField(QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit,
                                       QStringLiteral("id"), QStringLiteral("unit_cn"));
    }
    DS_tempjiezhang = new DataSource(Q_tempjiezhang, this);
    DS_tempjiezhang->setObjectName(QStringLiteral("DS_tempjiezhang"));

    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    main->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("起时间"), this));
    qi = new QDateEdit(QDate::currentDate(), this);
    qi->setObjectName(QStringLiteral("qi"));
    top->addWidget(qi);
    top->addWidget(new QLabel(QStringLiteral("止"), this));
    zhi = new QDateEdit(QDate::currentDate(), this);
    zhi->setObjectName(QStringLiteral("zhi"));
    top->addWidget(zhi);
    for (QDateEdit* d : {qi, zhi}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    top->addStretch();
    Button2 = new QPushButton(QStringLiteral("预 览"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    top->addWidget(Button2);

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_tempjiezhang);
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    // colorcn and unitcn are the lookup fields added above; the other columns come from the
    // query's select list.
    DBGrid1->setColumns({{QStringLiteral("t_custcomp"), QStringLiteral("客户名称")},
                         {QStringLiteral("t_ourserial"), QStringLiteral("货号")},
                         {QStringLiteral("goodsnamecn"), QStringLiteral("名 称")},
                         {QStringLiteral("goodsspec"), QStringLiteral("规 格")},
                         {QStringLiteral("colorcn"), QStringLiteral("颜色")},
                         {QStringLiteral("unitcn"), QStringLiteral("单位")},
                         {QStringLiteral("t_goodsnum"), QStringLiteral("发货量")},
                         {QStringLiteral("t_price"), QStringLiteral("单价")},
                         {QStringLiteral("t_total"), QStringLiteral("金额")}});
    main->addWidget(DBGrid1, 1);

    connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// The datasets, layouts and widgets are all created with this dialog as parent, so Qt deletes them
// with it.
TfrmQJiezhang::~TfrmQJiezhang() = default;

void TfrmQJiezhang::readRows()
{
    // Closing first makes open() rerun the select even when the dataset is already open, so a
    // second call shows the table's current rows.
    Q_tempjiezhang->close();
    Q_tempjiezhang->open();
    // Read whole now: a later run of another user replaces the table's rows.
    Q_tempjiezhang->fetchAll();
}

void TfrmQJiezhang::Button2Click()
{
    // The report is chosen by name. Its labels QRLabel11 and QRLabel14 receive the start and end
    // dates formatted as yyyy-MM-dd, taken from the edits at the moment of the click.
    ReportWindow report(QStringLiteral("TfrmRJiehzhangTongji"), this);
    report.setLabel(QStringLiteral("QRLabel11"), qi->date().toString(QStringLiteral("yyyy-MM-dd")));
    report.setLabel(QStringLiteral("QRLabel14"), zhi->date().toString(QStringLiteral("yyyy-MM-dd")));
    report.preview();
}
