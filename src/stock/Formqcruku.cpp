/*
 * Builds the materials stock-in line query on StockLineQueryWindow and adds a supplier criterion.
 * The constructor sets up a read-only supplier query with its data source, takes the base window's
 * DBEdit5 and lays a hidden one-column supplier grid over the window. A left press on the edit
 * toggles the grid just below it. Each user edit re-runs the supplier query filtered by the typed
 * text, and a click in the grid copies the current supplier name into the edit and hides the grid.
 * The supplier query opens in FormCreate and closes in FormClose, which runs when the dialog
 * finishes.
 */
#include "stock/Formqcruku.h"

#include "ui/exception_handler.h"
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

lc::StockLineQueryKind lineKind()
{
    lc::StockLineQueryKind k;
    k.instanceName = QStringLiteral("frmQcruku");
    k.caption = QStringLiteral("材料入库查询");
    k.lineTable = QStringLiteral("crukugoodsinfo");
    k.resultName = QStringLiteral("Q_cruku");
    k.stockIn = true;
    k.supplier = true;
    k.reportName = QStringLiteral("TfrmRQcruku");
    return k;
}

} // namespace

TfrmQcruku::TfrmQcruku(QWidget* parent) : lc::StockLineQueryWindow(lineKind(), parent)
{
    // Starts with every supplier; DBEdit5Change later replaces this SQL with a filtered one.
    Q_Supplier = new lc::QueryDataset(this);
    Q_Supplier->setObjectName(QStringLiteral("Q_Supplier"));
    Q_Supplier->setReadOnly(true);
    Q_Supplier->setSql(QStringLiteral("select * from supplier"));
    DS_Supplier = new lc::DataSource(Q_Supplier, this);
    DS_Supplier->setObjectName(QStringLiteral("DS_Supplier"));

    // DBEdit5 is looked up in the base window by object name. The event filter lets this class see
    // its mouse presses, since QLineEdit has no click signal.
    DBEdit5 = lineEdit(QStringLiteral("DBEdit5"));
    DBEdit5->installEventFilter(this);

    // The supplier list lies over the window, below the edit.
    DBGrid3 = new lc::DbGrid(this);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setReadOnly(true);
    DBGrid3->setRowSelect(true);
    DBGrid3->setDataSource(DS_Supplier);
    DBGrid3->setColumns({lc::DbGridColumn(QStringLiteral("supp_company"), QStringLiteral("供应商名称"), 220)});
    DBGrid3->resize(260, 180);
    DBGrid3->hide();

    // textEdited fires only for user edits, so the setText in DBGrid3CellClick does not filter the
    // list again.
    lc::connectGuarded(DBEdit5, &QLineEdit::textEdited, this, [this] { DBEdit5Change(); });
    lc::connectGuarded(DBGrid3, &lc::DbGrid::cellClicked, this, [this] { DBGrid3CellClick(); });
    // Opening the supplier list runs last, after the grid and its data source are in place, and
    // goes through lc::guard like the handlers.
    lc::guard([this] { FormCreate(); });
}

void TfrmQcruku::FormCreate()
{
    Q_Supplier->open();
}

void TfrmQcruku::DBEdit5Change()
{
    // Suppliers whose name holds the typed text (its % and _ match themselves).
    const lc::Dialect& dialect = Q_Supplier->database().dialect();
    // The query is closed before its SQL changes and reopened after. The typed text goes in as a
    // bound parameter, not into the SQL text.
    Q_Supplier->close();
    Q_Supplier->setSql(QStringLiteral("select * from supplier where ")
                           + dialect.likeInsensitive(QStringLiteral("supp_company"), QStringLiteral("?")),
                       {lc::Dialect::containsPattern(DBEdit5->text())});
    Q_Supplier->open();
}

void TfrmQcruku::DBEdit5Click()
{
    // A second press on the edit while the list shows closes it instead of moving it.
    if (DBGrid3->isVisible()) {
        DBGrid3->hide();
        return;
    }
    // The grid's top-left is put at the edit's bottom-left, in window coordinates.
    const QPoint below = DBEdit5->mapTo(this, QPoint(0, DBEdit5->height()));
    // x is clamped so the grid stays inside the window. With the edit at x 500, a window 700 wide
    // and a grid 260 wide, min(500, 440) gives 440. A window narrower than the grid gives a
    // negative bound, which max turns into 0.
    const int x = std::max(0, std::min(below.x(), width() - DBGrid3->width()));
    DBGrid3->move(x, below.y());
    DBGrid3->show();
    // raise puts the grid above the other children it lies over.
    DBGrid3->raise();
}

void TfrmQcruku::DBGrid3CellClick()
{
    // Only an open, non-empty query has a current row to copy; otherwise the click just hides the
    // list.
    if (Q_Supplier->isActive() && !Q_Supplier->isEmpty())
        DBEdit5->setText(Q_Supplier->fieldByName(QStringLiteral("supp_company"))->asString());
    DBGrid3->hide();
}

void TfrmQcruku::FormClose()
{
    Q_Supplier->close();
}

bool TfrmQcruku::eventFilter(QObject* watched, QEvent* event)
{
    // Only left presses on DBEdit5 toggle the list. The event then goes to the base class's
    // filter, whose answer decides whether it is consumed.
    if (watched == DBEdit5 && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        lc::guard([this] { DBEdit5Click(); });
    return lc::StockLineQueryWindow::eventFilter(watched, event);
}

void TfrmQcruku::done(int result)
{
    // FormClose runs before the base done, so the supplier query is closed while the dialog is
    // still finishing.
    lc::guard([this] { FormClose(); });
    lc::StockLineQueryWindow::done(result);
}
