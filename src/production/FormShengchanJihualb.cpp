/*
 * Shows the lines of one customer order, whose number is read from the hidden Edit1, and saves a
 * production quantity for each line as a production plan line. The grid, the quantity box and
 * three memos follow Q_SaleDetaillb, and each scroll refills the box. Button1 stores the memos and
 * the quantity in one transaction through ProductionPlans, then narrows the list to unfinished
 * lines. Button2 reopens Q_scgi, the plan lines of the order, for the TfrmRShenchanJihua preview.
 * FormCreate opens the helper datasets, the first show loads the lines, and closing the dialog
 * closes the datasets only once.
 */
#include "production/FormShengchanJihualb.h"

#include "datamodule/Datamodal.h"
#include "datamodule/document_counter.h"
#include "datamodule/goods_display_fields.h"
#include "production/return_chain.h"
#include "reports/report_window.h"
#include "services/production_plans.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lc;

namespace {

// State value of an order line that is not yet finished; openLines(true) lists only the lines that
// hold it.
const QString kUnfinished = QStringLiteral("未完成");

// An invisible line edit that holds a value in code and takes no input from the user.
QLineEdit* hiddenEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->hide();
    return e;
}

// Binds the memo to one field of src, so it shows and edits that field of the current row.
DbMemo* memo(QWidget* parent, const QString& name, DataSource* src, const QString& field)
{
    auto* m = new DbMemo(parent);
    m->setObjectName(name);
    m->setDataSource(src, field);
    return m;
}

} // namespace

TfrmShengchanJihualb::TfrmShengchanJihualb(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShengchanJihualb"));
    setWindowTitle(QStringLiteral("生产计划列表"));
    resize(900, 600);

    Q_SaleDetaillb = new QueryDataset(this);
    Q_SaleDetaillb->setObjectName(QStringLiteral("Q_SaleDetaillb"));
    // The goods and unit lookup fields are created only when the data module exists; without it
    // they are not added at all.
    if (DM) {
        auto goods = [this](const QString& name, const QString& label, ColumnType type) {
            // Each goods field takes the T_GoodsDetail row whose ourserial equals the line's
            // scod_ourserial and copies its column of the same name.
            Field* f = Q_SaleDetaillb->addLookupField(name, QStringLiteral("scod_ourserial"), DM->T_GoodsDetail,
                                                      QStringLiteral("ourserial"), name, type);
            if (!label.isEmpty())
                f->setDisplayLabel(label);
        };
        goods(QStringLiteral("goodsnamecn"), QStringLiteral("名称及规格"), ColumnType::Text);
        goods(QStringLiteral("goodsspec"), {}, ColumnType::Text);
        goods(QStringLiteral("uniten"), {}, ColumnType::Integer);
        goods(QStringLiteral("kygoodsnum"), QStringLiteral("可用库存"), ColumnType::Float);
        // The unit name is found through uniten, itself a lookup field made just above, so this
        // must come after it.
        Q_SaleDetaillb->addLookupField(QStringLiteral("unitcn"), QStringLiteral("uniten"), DM->T_Unit,
                                       QStringLiteral("id"), QStringLiteral("unit_cn"))
            ->setDisplayLabel(QStringLiteral("单位"));
    }
    DS_Q_SaleDetaillb = new DataSource(Q_SaleDetaillb, this);
    DS_Q_SaleDetaillb->setObjectName(QStringLiteral("DS_Q_SaleDetaillb"));

    // This is the whole sellcontractdetail table. Q_scgi's order columns are looked up in it by
    // scgi_dingdanid = id, so it must be open before plan lines are read.
    Q_Saledetail1 = new TableDataset(QStringLiteral("sellcontractdetail"), this);
    Q_Saledetail1->setObjectName(QStringLiteral("Q_Saledetail1"));
    Q_scgi = new QueryDataset(this);
    Q_scgi->setObjectName(QStringLiteral("Q_scgi"));
    Q_scgi->setReadOnly(true);
    auto order = [this](const QString& name, const QString& column, ColumnType type) {
        Q_scgi->addLookupField(name, QStringLiteral("scgi_dingdanid"), Q_Saledetail1, QStringLiteral("id"), column,
                               type);
    };
    order(QStringLiteral("dingdanhao"), QStringLiteral("scod_secono"), ColumnType::Text);
    order(QStringLiteral("dingdanliang"), QStringLiteral("scod_dingdannum"), ColumnType::Float);
    order(QStringLiteral("duifangdanhao"), QStringLiteral("scod_kdanhao"), ColumnType::Text);
    order(QStringLiteral("addr"), QStringLiteral("scod_addr"), ColumnType::Text);
    order(QStringLiteral("kehuming"), QStringLiteral("scod_kehuming"), ColumnType::Text);
    order(QStringLiteral("jiahuadan"), QStringLiteral("scod_jihuadan"), ColumnType::Text);
    // The goods columns of the plan lines are keyed by scgi_ourserial.
    addGoodsDisplayFields(*Q_scgi, QStringLiteral("scgi_ourserial"));
    DS_scgi = new DataSource(Q_scgi, this);
    DS_scgi->setObjectName(QStringLiteral("DS_scgi"));

    m_counter = new DocumentCounter(ProductionPlans::counterCategory(), this);
    T_Serial = m_counter->dataset();

    auto* main = new QVBoxLayout(this);
    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(DS_Q_SaleDetaillb);
    DBGrid1->setColumns({{QStringLiteral("scod_kdanhao"), QStringLiteral("客户订单"), 90},
                         {QStringLiteral("scod_ourserial"), QStringLiteral("货  号"), 100},
                         {QStringLiteral("goodsnamecn"), QStringLiteral("名  称"), 140},
                         {QStringLiteral("goodsspec"), QStringLiteral("规   格"), 110},
                         {QStringLiteral("scod_dingdannum"), QStringLiteral("订单量"), 70},
                         {QStringLiteral("scod_xscnum"), QStringLiteral("生产数量"), 70},
                         {QStringLiteral("scod_deadline"), QStringLiteral("交货日期"), 96},
                         {QStringLiteral("memon"), QStringLiteral("包装形式"), 160}});
    main->addWidget(DBGrid1, 1);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("生产数量"), this), 0, 0);
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    form->addWidget(DBEdit1, 0, 1);
    Button1 = new QPushButton(QStringLiteral("保  存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    form->addWidget(Button1, 0, 2);
    Button2 = new QPushButton(QStringLiteral("预  览"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    form->addWidget(Button2, 0, 3);
    DBEdit2 = new DbEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    // Hidden and bound to the line's id; Button1 copies its text into Edit2.
    DBEdit2->setDataSource(DS_Q_SaleDetaillb, QStringLiteral("id"));
    DBEdit2->hide();
    form->addWidget(new QLabel(QStringLiteral("包装形式"), this), 1, 0);
    DBMemo1 = memo(this, QStringLiteral("DBMemo1"), DS_Q_SaleDetaillb, QStringLiteral("memon"));
    form->addWidget(DBMemo1, 1, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("唛    头"), this), 2, 0);
    DBMemo2 = memo(this, QStringLiteral("DBMemo2"), DS_Q_SaleDetaillb, QStringLiteral("scod_matou"));
    form->addWidget(DBMemo2, 2, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("备 注："), this), 3, 0);
    DBMemo3 = memo(this, QStringLiteral("DBMemo3"), DS_Q_SaleDetaillb, QStringLiteral("scod_beizhu"));
    form->addWidget(DBMemo3, 3, 1, 1, 3);
    for (QPlainTextEdit* m : {static_cast<QPlainTextEdit*>(DBMemo1), static_cast<QPlainTextEdit*>(DBMemo2),
                              static_cast<QPlainTextEdit*>(DBMemo3)})
        m->setMaximumHeight(60);
    form->setColumnStretch(1, 1);
    main->addLayout(form);

    // Edit1 supplies the order number to openLines. Edit2 to Edit4 receive copies of the id, the
    // quantity text and the order number on each save.
    Edit1 = hiddenEdit(this, QStringLiteral("Edit1"));
    Edit2 = hiddenEdit(this, QStringLiteral("Edit2"));
    Edit3 = hiddenEdit(this, QStringLiteral("Edit3"));
    Edit4 = hiddenEdit(this, QStringLiteral("Edit4"));

    // Every cursor move refills the quantity box from the new current line.
    Q_SaleDetaillb->afterScroll = [this](Dataset&) { Q_SaleDetaillbAfterScroll(); };
    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    new ReturnChain(this, {DBEdit1, Button1});

    // Runs only after all datasets and widgets above exist, since FormCreate opens them.
    guard([this] { FormCreate(); });
}

TfrmShengchanJihualb::~TfrmShengchanJihualb() = default;

void TfrmShengchanJihualb::FormCreate()
{
    // Opened with a fixed value instead of an order number, so Q_scgi is active before any
    // preview. Button2 reopens it with the real order number.
    Q_scgi->setSql(QStringLiteral("select * from shengchangoodsinfo where scgi_dingdanhao = ? order by id"),
                   {QStringLiteral("kongjilu")});
    Q_scgi->open();
    m_counter->open();
    Q_Saledetail1->open();
}

void TfrmShengchanJihualb::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // m_shown limits FormShow to the first show, so later shows keep the list and the cursor where
    // they were.
    if (!m_shown) {
        m_shown = true;
        guard([this] { FormShow(); });
    }
}

void TfrmShengchanJihualb::FormShow()
{
    openLines(false);
}

void TfrmShengchanJihualb::FormClose()
{
    // m_closed makes repeated calls harmless, so each dataset is closed once even if done is
    // reached again.
    if (m_closed)
        return;
    m_closed = true;
    Q_SaleDetaillb->close();
    Q_scgi->close();
    m_counter->close();
    Q_Saledetail1->close();
}

void TfrmShengchanJihualb::done(int result)
{
    // The datasets close before QDialog::done ends the dialog.
    guard([this] { FormClose(); });
    QDialog::done(result);
}

// All lines of the order, or only its unfinished ones (after a save). A
// pending memo edit is stored first.
void TfrmShengchanJihualb::openLines(bool unfinishedOnly)
{
    // The guard is needed because a closed dataset has no row to check.
    if (Q_SaleDetaillb->isActive())
        Q_SaleDetaillb->checkBrowseMode();
    Q_SaleDetaillb->close();
    if (unfinishedOnly)
        Q_SaleDetaillb->setSql(QStringLiteral("select * from sellcontractdetail where scod_secono = ? and "
                                              "scod_state = ? order by id"),
                               {Edit1->text(), kUnfinished});
    else
        Q_SaleDetaillb->setSql(QStringLiteral("select * from sellcontractdetail where scod_secono = ? order by id"),
                               {Edit1->text()});
    Q_SaleDetaillb->open();
    // Called directly so the quantity box matches the reopened set, and is cleared when that set
    // is empty.
    Q_SaleDetaillbAfterScroll();
}

// The box shows the line's saved production quantity, or the ordered
// quantity while none is saved; nothing is written.
void TfrmShengchanJihualb::Q_SaleDetaillbAfterScroll()
{
    if (!Q_SaleDetaillb->isActive() || Q_SaleDetaillb->isEmpty()) {
        DBEdit1->clear();
        return;
    }
    Field* saved = Q_SaleDetaillb->fieldByName(QStringLiteral("scod_xscnum"));
    // For example, ordered 500 with nothing saved shows 500; once scod_xscnum holds 480, the box
    // shows 480.
    DBEdit1->setText(saved->isNull() ? Q_SaleDetaillb->fieldByName(QStringLiteral("scod_dingdannum"))->asString()
                                     : saved->asString());
}

void TfrmShengchanJihualb::Button1Click()
{
    // Does nothing while no line is listed.
    if (!Q_SaleDetaillb->isActive() || Q_SaleDetaillb->isEmpty())
        return;
    Edit2->setText(DBEdit2->text());
    Edit3->setText(DBEdit1->text());
    Edit4->setText(Q_SaleDetaillb->fieldByName(QStringLiteral("scod_secono"))->asString());
    const qint64 id = Q_SaleDetaillb->fieldByName(QStringLiteral("id"))->value().toLongLong();
    const QString notANumber = QStringLiteral("生产数量必须是数字");
    // parseNumber gives nothing for text that is not a number. The DataError leaves before the
    // finished check and before any write, so bad text is reported even on a finished line.
    const std::optional<double> qty = parseNumber(Edit3->text());
    if (!qty)
        throw DataError(notANumber);
    // Finished lines are not saved again; only the message from ProductionPlans is shown.
    if (Q_SaleDetaillb->fieldByName(QStringLiteral("scod_state"))->asString() == QStringLiteral("完成")) {
        Dialogs::instance().message(ProductionPlans::finishedLineText());
        return;
    }
    Database& db = Q_SaleDetaillb->database();
    {
        // The memos typed on the line and its plan line are stored together.
        Transaction tx(db);
        // A pending memo edit is posted inside the transaction, so it commits or fails together
        // with the plan line.
        if (Q_SaleDetaillb->isEditing())
            Q_SaleDetaillb->post();
        ProductionPlans::saveOrderLine(db, id, *qty);
        tx.commit();
    }
    // The counter's dataset is re-read after the commit, but only when it is open.
    if (T_Serial->isActive())
        T_Serial->refresh();

    // From now on the unfinished lines of the order; the one after the
    // saved line comes next.
    openLines(true);
    if (Q_SaleDetaillb->locate(QStringLiteral("id"), id))
        Q_SaleDetaillb->next();
    DBEdit1->setFocus();
    DBEdit1->selectAll();
}

void TfrmShengchanJihualb::Button2Click()
{
    if (!Q_SaleDetaillb->isActive() || Q_SaleDetaillb->isEmpty())
        return;
    // A pending edit on the current line is stored before the report reads the datasets.
    Q_SaleDetaillb->checkBrowseMode();
    const QString order = Q_SaleDetaillb->fieldByName(QStringLiteral("scod_secono"))->asString();
    Q_scgi->close();
    // Plan lines are chosen by the order number of the current line, so every plan line of that
    // order is previewed.
    Q_scgi->setSql(QStringLiteral("select * from shengchangoodsinfo where scgi_dingdanhao = ? order by id"), {order});
    Q_scgi->open();
    // The preview starts from the first order line.
    Q_SaleDetaillb->first();
    ReportWindow report(QStringLiteral("TfrmRShenchanJihua"), this);
    // The texts of the 唛头 and 备注 memos go to the report's QRMemo1 and QRMemo2.
    report.addMemoLine(QStringLiteral("QRMemo1"), DBMemo2->text());
    report.addMemoLine(QStringLiteral("QRMemo2"), DBMemo3->text());
    report.preview();
}
