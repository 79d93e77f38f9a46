/*
 * Builds the materials stock-out window, a stock-out document kind on cchukugoods /
 * cchukugoodsinfo with counter CCK, plus a panel that issues a product's bill of materials in one
 * run. The constructor adds the hidden tool button that toggles the panel and places the panel on
 * the document page. The panel's confirm button checks the product, the quantity, the document on
 * show and that no line is unsaved, in that order. It then hands one BomIssue to BomStockOut::run
 * with the window's stock rule. The lines that come back tell which components were short, and the
 * line view is shown again from its first line.
 */
#include "stock/Formchuku.h"

#include "data/field.h"
#include "services/bom_expansion.h"
#include "ui/exception_handler.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

lc::DocumentDescriptor kindDescriptor()
{
    lc::DocumentDescriptor d = lc::stockOutDescriptor({QStringLiteral("frmChuku"), QStringLiteral("材料出库"),
                                                         QStringLiteral("材料出库"), QStringLiteral("材料出库详细"),
                                                         QStringLiteral("cchukugoods"), QStringLiteral("cchukugoodsinfo"),
                                                         QStringLiteral("CCK")});
    // Of the stock-out kinds in these files, only this one sets the counter's correctionPanel; the
    // others keep what stockOutDescriptor gives them.
    d.counter.correctionPanel = true;
    return d;
}

lc::StockLineInputs kindInputs()
{
    lc::StockLineInputs in;
    in.quantityCaption = QStringLiteral("数  量");
    in.dateCaption = QStringLiteral("出库日期");
    in.query = lc::StockLineQuery::MaterialsOut;
    return in;
}

// Texts shown by Button3Click; kRunFailure goes to failWith for any failure of the run that is not
// a StockError.
const QString kNoProduct = QStringLiteral("请选择产品货号");
const QString kNoQuantity = QStringLiteral("请输入数量");
const QString kNoDocument = QStringLiteral("请先新建订单，然后再添加商品");
const QString kLineUnsaved = QStringLiteral("请先保存商品信息，然后再批量出库");
const QString kBadQuantity = QStringLiteral("数量“%1”不是有效的数字");
const QString kRunFailure = QStringLiteral("请先保存客户订单基本信息");

} // namespace

TfrmChuku::TfrmChuku(QWidget* parent) : lc::StockOutWindow(kindDescriptor(), kindInputs(), parent)
{
    // The tool bar button, before the exit button; hidden as the window is
    // delivered.
    if (auto* bar = findChild<QFrame*>(QStringLiteral("ToolBar1"))) {
        auto* row = qobject_cast<QHBoxLayout*>(bar->layout());
        SpeedButton2 = addTool(row, QStringLiteral("SpeedButton2"), QStringLiteral("批量出库"),
                               QStyle::SP_ArrowDown, [this] { SpeedButton2Click(); });
        // Wherever addTool put the button, it is taken out and inserted at the exit button's
        // index, so it stands just before that button.
        row->removeWidget(SpeedButton2);
        row->insertWidget(row->indexOf(s_tuichu), SpeedButton2);
        SpeedButton2->hide();
    }

    Panel2 = new QFrame(TabSheet2);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QHBoxLayout(Panel2);
    panel->addWidget(new QLabel(QStringLiteral("成品货号"), Panel2));
    Edit3 = new QLineEdit(Panel2);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    panel->addWidget(Edit3);
    panel->addWidget(new QLabel(QStringLiteral("成品数量"), Panel2));
    Edit4 = new QLineEdit(Panel2);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    panel->addWidget(Edit4);
    Button3 = new QPushButton(QStringLiteral("确  认"), Panel2);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    panel->addWidget(Button3);
    panel->addWidget(new QLabel(QStringLiteral("假如库存不够扣默认出库量为0"), Panel2));
    panel->addStretch(1);
    if (auto* page = qobject_cast<QVBoxLayout*>(TabSheet2->layout()))
        page->insertWidget(2, Panel2);   // below the title and the number
    // The panel starts hidden and is shown only through SpeedButton2Click.
    Panel2->hide();
    lc::connectGuarded(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TfrmChuku::SpeedButton2Click()
{
    // Each call flips the panel: hidden gives setVisible(true), shown gives setVisible(false).
    Panel2->setVisible(Panel2->isHidden());
}

// The whole run is one transaction in the service. A component short of
// stock is told once and keeps no quantity from the run, the others go
// through; when a component is missing from the goods nothing of the run is
// stored, the refusal is shown and the panel stays open.
void TfrmChuku::Button3Click()
{
    const QString product = Edit3->text();
    if (product.isEmpty()) {
        say(kNoProduct);
        return;
    }
    if (Edit4->text().isEmpty()) {
        say(kNoQuantity);
        return;
    }
    // The run's lines go to the document whose number is on show, so an open document with a
    // number is required before any stock moves.
    if (!documentOpen() || numberOnShow().isEmpty()) {
        say(kNoDocument);
        return;
    }
    if (lineUnsaved()) {
        say(kLineUnsaved);
        return;
    }
    // Text that is no number stops here before anything is written; for example "abc" is shown
    // back trimmed in kBadQuantity.
    const std::optional<double> quantity = lc::parseNumber(Edit4->text());
    if (!quantity) {
        say(kBadQuantity.arg(Edit4->text().trimmed()));
        return;
    }

    lc::BomIssue issue;
    issue.lineTable = descriptor().tables.lineTable;
    issue.number = numberOnShow();
    issue.product = product;
    issue.quantity = *quantity;
    // The lines are dated today, not with the header's date.
    issue.date = QDate::currentDate();
    QList<lc::BomIssueLine> lines;
    try {
        // A StockError shows its own text and returns with the panel still open; any other
        // exception goes to failWith.
        lines = lc::BomStockOut::run(Q_GoodsInfo->database(), stockRule(), issue);
    } catch (const lc::StockError& e) {
        say(e.message());
        return;
    } catch (...) {
        // Nothing of the run is kept: its lines and stock are one write.
        failWith(kRunFailure);
        return;
    }
    // Every line flagged shortOfStock gives one message, so two short components give two
    // messages.
    for (const lc::BomIssueLine& line : std::as_const(lines)) {
        if (line.shortOfStock)
            say(stockRule().insufficientText());
    }
    showLinesFromFirst();
    lineScrolled();
    // The panel is hidden only after a run that went through; every early return above leaves it
    // open with the typed values.
    Panel2->hide();
}
