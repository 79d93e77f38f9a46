/*
 * Builds the dialog around two datasets: Q_caigou, the editable demand list behind the grid and
 * the quantity box, and Q_wuliao, a read-only view of the work table joined to the goods table.
 * Picking goods appends demand rows in one transaction, and the quantity is then typed and posted
 * with 保 存, which is enabled only while Q_caigou is editing. The requirement run reads the demand
 * list, refills the work table, reopens Q_wuliao from the run's callback and then previews the
 * report. FormCreate opens both datasets and FormClose closes them once, from done.
 */
#include "production/Formqwuliao.h"

#include "data/errors.h"
#include "datamodule/Datamodal.h"
#include "masterdata/Formsearchgoods.h"
#include "reports/report_window.h"
#include "services/material_requirements.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/tool_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// The demand list in id order, so appended rows come last. reopenDemands puts this statement back
// after every change made outside the grid.
const QString kDemandSql = QStringLiteral("select * from caigou_wuliao order by id");

} // namespace

QString TfrmQwuliao::requirementSql()
{
    // The left join keeps a work row whose ourserial has no goods row; its goods columns are then
    // null. Rows are ordered by ourserial, then id, so rows of one component stay together.
    return QStringLiteral(
        "select w.id, w.ourserial, w.goodsnum, w.beizhu, w.bili, g.goodsnamecn, g.goodsspec, g.goodscolor, "
        "g.GoodsNum as kucun, g.uniten, g.memo as cbeizhu, g.biaoji, g.xinghao "
        "from temp_wuliao w left join goodsdetail g on g.ourserial = w.ourserial order by w.ourserial, w.id");
}

TfrmQwuliao::TfrmQwuliao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQwuliao"));
    setWindowTitle(QStringLiteral("物料需求生成单"));
    resize(560, 480);

    Q_caigou = new lc::QueryDataset(this);
    Q_caigou->setObjectName(QStringLiteral("Q_caigou"));
    Q_caigou->setSql(kDemandSql);
    DataSource1 = new lc::DataSource(Q_caigou, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    Q_wuliao = new lc::QueryDataset(this);
    Q_wuliao->setObjectName(QStringLiteral("Q_wuliao"));
    Q_wuliao->setReadOnly(true);
    Q_wuliao->setSql(requirementSql());
    // The lookups are added only when the data module exists; without it Q_wuliao has no colorcn
    // or unitcn field. Each lookup maps a goods column through the data module's table by its key,
    // for example goodscolor to T_Color.ID, and gives back Color_Cn.
    if (DM) {
        Q_wuliao->addLookupField(QStringLiteral("colorcn"), QStringLiteral("goodscolor"), DM->T_Color,
                                 QStringLiteral("ID"), QStringLiteral("Color_Cn"), lc::ColumnType::Text, 20);
        Q_wuliao->addLookupField(QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit, QStringLiteral("id"),
                                 QStringLiteral("unit_cn"), lc::ColumnType::Text, 20);
    }
    DataSource2 = new lc::DataSource(Q_wuliao, this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));

    auto* main = new QVBoxLayout(this);
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(2, 2, 2, 2);
    s_charuhang = lc::addToolButton(tools, "s_charuhang", QStringLiteral("插入行"), QStyle::SP_FileDialogDetailedView);
    s_shanchuhang = lc::addToolButton(tools, "s_shanchuhang", QStringLiteral("删除行"), QStyle::SP_TrashIcon);
    SpeedButton1 = lc::addToolButton(tools, "SpeedButton1", QStringLiteral("清空数据"), QStyle::SP_DialogResetButton);
    SpeedButton2 = lc::addToolButton(tools, "SpeedButton2", QStringLiteral("物料需求清单"),
                                     QStyle::SP_FileDialogContentsView);
    tools->addStretch(1);
    main->addWidget(bar);

    DBGrid1 = new lc::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setRowSelect(true);
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setColumns({lc::DbGridColumn(QStringLiteral("ourserial"), QStringLiteral("成品货号"), 200),
                         lc::DbGridColumn(QStringLiteral("goodsnum"), QStringLiteral("数  量"), 120)});
    main->addWidget(DBGrid1, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("数  量"), this));
    DBEdit1 = new lc::DbEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(DataSource1, QStringLiteral("goodsnum"));
    row->addWidget(DBEdit1);
    Button1 = new QPushButton(QStringLiteral("保  存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    // It starts disabled; DataSource1StateChange enables it only while Q_caigou is editing.
    Button1->setEnabled(false);
    row->addWidget(Button1);
    row->addStretch(1);
    main->addLayout(row);

    lc::connectGuarded(Q_caigou, &lc::Dataset::stateChanged, this, [this] { DataSource1StateChange(); });
    lc::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    lc::connectGuarded(s_charuhang, &QToolButton::clicked, this, [this] { s_charuhangClick(); });
    lc::connectGuarded(s_shanchuhang, &QToolButton::clicked, this, [this] { s_shanchuhangClick(); });
    lc::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    lc::connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    // eventFilter takes Return and Enter from this box before it sees them.
    DBEdit1->installEventFilter(this);

    lc::guard([this] { FormCreate(); });
}

TfrmQwuliao::~TfrmQwuliao() = default;

void TfrmQwuliao::FormCreate()
{
    Q_caigou->open();
    Q_wuliao->open();
}

void TfrmQwuliao::FormClose()
{
    // done can run more than once, and the flag keeps the datasets from being closed a second
    // time.
    if (m_closed)
        return;
    m_closed = true;
    Q_caigou->close();
    Q_wuliao->close();
}

void TfrmQwuliao::done(int result)
{
    // FormClose runs first, so the datasets are closed before the dialog's result is set.
    lc::guard([this] { FormClose(); });
    QDialog::done(result);
}

void TfrmQwuliao::DataSource1StateChange()
{
    Button1->setEnabled(Q_caigou->isEditing());
}

void TfrmQwuliao::Button1Click()
{
    Q_caigou->post();
}

void TfrmQwuliao::DBEdit1KeyPress(QChar key)
{
    // Return does not post. It only moves the focus to 保 存, and the user confirms with that
    // button.
    if (key == QLatin1Char('\r'))
        Button1->setFocus();
}

bool TfrmQwuliao::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lc::guard([this] { DBEdit1KeyPress(QLatin1Char('\r')); });
            // Returning true swallows the key, so the edit box never handles Return itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmQwuliao::reopenDemands()
{
    // The dataset is closed, its statement reset and opened again, so the grid shows rows that
    // execSql or a committed or rolled-back transaction changed behind it.
    Q_caigou->close();
    Q_caigou->setSql(kDemandSql);
    Q_caigou->open();
}

// One demand row per goods picked (goods of every category, finished
// products first); the quantities are typed afterwards.
void TfrmQwuliao::s_charuhangClick()
{
    // The picker is deleted on every way out of this method, including a thrown failure.
    std::unique_ptr<TfrmSearchGoods> picker(new TfrmSearchGoods(this));
    picker->Q_SearchGoods->close();
    // The picker's own statement is replaced with goods of every category, ordered by catavalue
    // and then ourserial.
    picker->Q_SearchGoods->setSql(QStringLiteral("select * from goodsdetail order by catavalue, ourserial"));
    picker->Q_SearchGoods->open();
    if (lc::Dialogs::instance().execModal(picker.get()) == lc::ModalOk) {
        const QList<lc::Bookmark> picked = picker->selectedRows();
        if (!picked.isEmpty()) {
            Q_caigou->checkBrowseMode();   // a pending quantity is stored first
            // The transaction ends (rolled back) as the try block is left,
            // before the failure is shown: another desk does not wait on
            // this one while the box is up.
            try {
                lc::Transaction tx(Q_caigou->database());
                for (const lc::Bookmark& b : picked) {
                    picker->Q_SearchGoods->gotoBookmark(b);
                    // Each picked goods becomes one row holding only ourserial; its quantity is
                    // typed later in the grid.
                    Q_caigou->append();
                    Q_caigou->fieldByName(QStringLiteral("ourserial"))
                        ->setAsString(picker->Q_SearchGoods->fieldByName(QStringLiteral("ourserial"))->asString());
                    Q_caigou->post();
                }
                tx.commit();
            } catch (...) {
                // A row that the failing post left in insert or edit is cancelled, so the grid
                // does not keep it as pending.
                if (Q_caigou->isEditing())
                    Q_caigou->cancel();
                lc::showCurrentFailure(QStringLiteral("系统故障，请联系管理员"));
            }
        }
    }
    // The reopen runs whether the picker was cancelled, nothing was picked, the rows were
    // committed or the transaction rolled back.
    reopenDemands();
}

void TfrmQwuliao::s_shanchuhangClick()
{
    // A row still being inserted is only cancelled, because nothing of it is stored yet.
    if (Q_caigou->state() == lc::DatasetState::Insert) {
        Q_caigou->cancel();
        return;
    }
    // With the dataset closed or empty, there is no row to delete.
    if (!Q_caigou->isActive() || Q_caigou->isEmpty())
        return;
    Q_caigou->remove();
}

void TfrmQwuliao::SpeedButton1Click()
{
    // Deletes every demand row in the table, not only the rows on show.
    Q_caigou->execSql(QStringLiteral("delete from caigou_wuliao"));
    reopenDemands();
}

// The requirement run over the whole demand list, then its printed list.
// The run and the reading of its result are one transaction, so the list
// shows this run's rows even while other desks run theirs.
void TfrmQwuliao::SpeedButton2Click()
{
    // A quantity typed but not saved belongs to the run.
    Q_caigou->checkBrowseMode();
    lc::Database& db = Q_caigou->database();
    // The demands are read after the pending quantity is posted, and before the work table is
    // rewritten.
    const QList<lc::Demand> demands = lc::MaterialRequirements::demandList(db);
    Q_wuliao->close();
    try {
        // The callback reads the result inside the run, and fetchAll loads every row before the
        // run's transaction ends.
        lc::MaterialRequirements::run(db, demands, true, [this] {
            Q_wuliao->setSql(requirementSql());
            Q_wuliao->open();
            Q_wuliao->fetchAll();
        });
    } catch (...) {
        // The previous run's rows are still in the work table: show them.
        Q_wuliao->close();
        lc::showCurrentFailure(runFailureText());
        try {
            Q_wuliao->open();
        } catch (...) {
            lc::logCurrentException();   // the failure is said once
        }
        return;
    }
    // Only a successful run gets here. The demand list is reread and its cursor put on the first
    // row, and the failure path has already returned without previewing the report.
    reopenDemands();
    Q_caigou->first();

    lc::ReportWindow report(QStringLiteral("TfrmRwuliao"), this);
    report.preview();
}
