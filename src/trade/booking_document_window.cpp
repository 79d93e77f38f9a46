/*
 * Extends DocumentWindow for documents whose lines book stock: it adds a partner header with a
 * search popup, line editors for the shipped and accepted quantities, price, rate, amount and tax,
 * and three tools. DocumentWindow calls the life-cycle hooks here (afterCreate, beforeNew,
 * afterNew, documentOpened, beforeInsertLines, fillNewLine, checkLinePost). These hooks show or
 * hide the header and the line editors and set m_lineEntry, which decides whether the accepted
 * quantity follows the shipped one. Typing in the editors chains shipped into accepted, then
 * amount, then tax. saveLine checks the numbers and books the line through LineBooking inside an
 * OwnPost scope. deleteLine removes a line through LineBooking the same way.
 */
#include "trade/booking_document_window.h"

#include "datamodule/Datamodal.h"
#include "datamodule/goods_display_fields.h"
#include "ui/edit_helpers.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/grid_wheel.h"
#include "ui/grid_export.h"
#include "ui/page_control.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace lc {

namespace {

// The column names below are the line columns the editors, the totals and the stock booking read
// and write.
const QString kShipped = QStringLiteral("kdgd_goodsnum");
const QString kAccepted = QStringLiteral("kdgd_ssgoodsnum");
const QString kTotal = QStringLiteral("kdgd_total");
const QString kTax = QStringLiteral("kdgd_zhtotal");
const QString kRate = QStringLiteral("kdgd_abate");
const QString kLineDate = QStringLiteral("kdgd_riqi");
const QString kSaveBeforeNew = QStringLiteral("先保存后新建");
const QString kBadQuantity = QStringLiteral("产品数量填写错误,操作失败！)");
const QString kBadAmount = QStringLiteral("出错了，请检查数字是否填写正确！");
const QString kBadTax = QStringLiteral("出错了！，请检查数字是否填写正确！");

// Both the main Return key and the keypad Enter key count.
bool isEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A focused field turns green. When focus leaves, it takes the active base colour of plain, so it
// looks like an ordinary edit again.
void setLime(QWidget* w, bool on, QWidget* plain)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, on ? QColor(0, 255, 0) : plain->palette().color(QPalette::Active, QPalette::Base));
    w->setPalette(p);
}

// A booking window's texts for a save or a delete the database refuses.
DocumentDescriptor withFailureTexts(DocumentDescriptor d)
{
    d.names.lineSaveFailure = kBadQuantity;
    d.names.lineDeleteFailure = QStringLiteral("删除失败，请和管理员联系");
    return d;
}

} // namespace

// The base receives the descriptor with its save and delete failure texts replaced. Every booking
// window therefore reports those two failures in the same words.
BookingDocumentWindow::BookingDocumentWindow(const DocumentDescriptor& descriptor, const BookingParts& parts,
                                             QWidget* parent)
    : DocumentWindow(withFailureTexts(descriptor), parent), m_parts(parts)
{
    lineEditorBox()->setObjectName(QStringLiteral("PanelLine"));
    // The lines and the list datasets get the same extra fields and goods display fields, so both
    // grids can show goods names. The goods key is goodsKeyField if it is set, and the
    // descriptor's line goods column otherwise.
    for (Dataset* d : {static_cast<Dataset*>(lines()), static_cast<Dataset*>(list())}) {
        if (parts.lineFields)
            parts.lineFields(*d);
        addGoodsDisplayFields(*d, parts.goodsKeyField.isEmpty() ? descriptor.tables.lineGoodsColumn
                                                                : parts.goodsKeyField);
    }

    // Must run before buildHeader, which uses the DS_Partner set here.
    Q_Partner = addPartnerList(QStringLiteral("Q_Customer"), parts.partnerTable, DS_Partner);

    SpeedButton1 = addFamilyTool(QStringLiteral("SpeedButton1"), QStringLiteral("修正编号"), QStyle::SP_BrowserReload,
                                 [this] { SpeedButton1Click(); });
    s_shishouliang = addFamilyTool(QStringLiteral("s_shishouliang"), QStringLiteral("修改实收量"),
                                   QStyle::SP_DialogResetButton, [this] { s_shishouliangClick(); });
    SpeedButton2 = addFamilyTool(QStringLiteral("SpeedButton2"), QStringLiteral("导出到excel"),
                                 QStyle::SP_DialogSaveButton, [this] { SpeedButton2Click(); });
    buildHeader();
    buildLineEditors();
    // The wheel moves the grids' rows one at a time.
    installGridWheel(this);
}

BookingDocumentWindow::~BookingDocumentWindow() = default;

// Binds the partner edit to the header partner column. The popup grid shows the first search
// column; typing runs the search and a click takes the picked partner.
void BookingDocumentWindow::buildHeader()
{
    beginHeaderRow();
    partnerEdit = headerEdit(QStringLiteral("DBEdit12"), m_parts.headerPartnerColumn, m_parts.partnerCaption);
    partnerEdit->setMinimumWidth(240);
    SpeedButton6 = endHeaderRow([this] { SpeedButton6Click(); });

    DBGrid3 = addPartnerPopup(partnerEdit, DS_Partner,
                              DbGridColumn(m_parts.partnerSearchColumns.value(0), m_parts.partnerCaption, 220),
                              [this] { DBEdit12Change(); }, [this] { DBGrid3CellClick(); });
}

// Binds each line editor to its line column and lays them out in three rows, with the save button
// in row 2. Typing in shipped, price or rate starts the recalculation chain. The event filter
// handles colour and Enter navigation for those three.
void BookingDocumentWindow::buildLineEditors()
{
    shippedEdit = lineEdit(QStringLiteral("DBEdit3"), kShipped);
    acceptedEdit = lineEdit(QStringLiteral("DBEdit7"), kAccepted, true);
    priceEdit = lineEdit(QStringLiteral("DBEdit8"), QStringLiteral("kdgd_price"));
    rateEdit = lineEdit(QStringLiteral("DBEdit9"), kRate);
    amountEdit = lineEdit(QStringLiteral("DBEdit10"), kTotal, true);
    taxEdit = lineEdit(QStringLiteral("DBEdit11"), kTax, true);
    memoEdit = lineEdit(QStringLiteral("DBEdit4"), QStringLiteral("kdgd_memo"));
    addEditor(0, 0, m_parts.quantityCaption, shippedEdit);
    addEditor(0, 2, QStringLiteral("实收量"), acceptedEdit);
    addEditor(0, 4, QStringLiteral("单  价"), priceEdit);
    addEditor(0, 6, QStringLiteral("税  率"), rateEdit);
    addEditor(1, 0, QStringLiteral("总  额"), amountEdit);
    addEditor(1, 2, QStringLiteral("税  额"), taxEdit);
    DBComboBox1 = new DbComboBox(lineEditorBox());
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->setDataSource(DS_Lines, QStringLiteral("kdgd_operator"));
    DBComboBox1->addItems(m_parts.operators);
    addEditor(1, 4, QStringLiteral("制单人"), DBComboBox1);
    addEditor(2, 0, QStringLiteral("备 注"), memoEdit, 5);
    Button1 = addLineSave(2);

    CheckBox1 = new QCheckBox(QStringLiteral("打印不显示单价金额"), lineEditorBox());
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    lineEditorGrid()->addWidget(CheckBox1, 1, 7);

    connectGuarded(shippedEdit, &QLineEdit::textEdited, this, [this] { DBEdit3Change(); });
    connectGuarded(priceEdit, &QLineEdit::textEdited, this, [this] { amountChange(); });
    connectGuarded(rateEdit, &QLineEdit::textEdited, this, [this] { taxChange(); });
    for (QWidget* w : {static_cast<QWidget*>(shippedEdit), static_cast<QWidget*>(priceEdit),
                       static_cast<QWidget*>(rateEdit)})
        w->installEventFilter(this);
}

// ---------------------------------------------------------------- state

void BookingDocumentWindow::setHeaderVisible(bool visible)
{
    // The partner row stays hidden when no partner table is set, even if visible is true.
    headerRow()->setVisible(visible && !m_parts.partnerTable.isEmpty());
    setNumberVisible(visible);
}

// Sums the amount column over the stored lines of the note on show. COALESCE gives 0 when there
// are no lines. An unsaved edit is not counted.
double BookingDocumentWindow::totalAmount() const
{
    return lines()->database()
        .scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2 WHERE %3 = ?")
                    .arg(kTotal, descriptor().tables.lineTable, descriptor().tables.lineNumberColumn),
                {numberOnShow()})
        .toDouble();
}

void BookingDocumentWindow::afterCreate()
{
    m_lineEntry = true;
    setHeaderVisible(false);
    setLineEditorsVisible(false);
}

// Hides the popup and closes the partner list, and the line-entry mode ends with them.
void BookingDocumentWindow::closeMore()
{
    m_lineEntry = false;
    DBGrid3->hide();
    Q_Partner->close();
}

// ---------------------------------------------------------------- life cycle

bool BookingDocumentWindow::refuseNew()
{
    if (lineUnsaved()) {
        say(kSaveBeforeNew);
        return true;
    }
    return false;
}

// Line entry ends here, so typing a shipped quantity no longer copies into accepted until lines
// are inserted again.
void BookingDocumentWindow::beforeNew()
{
    setLineEditorsVisible(false);
    setHeaderVisible(false);
    DBGrid3->hide();
    m_lineEntry = false;
    // Another desk may have taken numbers since the window opened.
    counter()->reread();
}

void BookingDocumentWindow::afterNew()
{
    setHeaderVisible(true);
    partnerEdit->setFocus();
}

void BookingDocumentWindow::documentOpened()
{
    setHeaderVisible(true);
    setLineEditorsVisible(true);
}

// Needs a note on show. A header edit is posted first, so the partner written to every line of the
// note is the one stored. The lines are then reloaded to show it.
void BookingDocumentWindow::SpeedButton6Click()
{
    QueryDataset* h = headerDataset();
    if (!h->isActive() || numberOnShow().isEmpty())
        return;
    if (h->isEditing())
        h->post();
    if (!m_parts.linePartnerColumn.isEmpty()) {
        const DocumentTables& t = descriptor().tables;
        h->database().execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                  .arg(t.lineTable, m_parts.linePartnerColumn, t.lineNumberColumn),
                              {h->fieldByName(m_parts.headerPartnerColumn)->value(), numberOnShow()});
    }
    reloadLines();
}

void BookingDocumentWindow::SpeedButton1Click()
{
    // 修正编号 moves the document counter up by one.
    counter()->raiseByOne();
}

void BookingDocumentWindow::SpeedButton2Click()
{
    DBGrid2Excel(DBGrid2);
}

void BookingDocumentWindow::s_shishouliangClick()
{
    // Turns the shipped quantity editor back on and gives it focus so the quantity can be changed.
    shippedEdit->setEnabled(true);
    shippedEdit->setFocus();
}

void BookingDocumentWindow::DBEdit12Change()
{
    // No search runs without a document on show or a partner table.
    if (!documentOpen() || m_parts.partnerTable.isEmpty())
        return;
    searchPartners(*Q_Partner, m_parts.partnerTable, m_parts.partnerSearchColumns, partnerEdit->text());
}

void BookingDocumentWindow::DBEdit12Click()
{
    // Called from the event filter on a mouse press in the partner edit. Each press shows or hides
    // the popup.
    togglePopupAt(DBGrid3, partnerEdit, TabSheet2);
}

void BookingDocumentWindow::DBGrid3CellClick()
{
    // The popup stays open when takePartner reports that nothing was taken.
    if (takePartner(*Q_Partner, m_parts.partnerSearchColumns.value(0), m_parts.headerPartnerColumn))
        DBGrid3->hide();
}

// ---------------------------------------------------------------- lines

void BookingDocumentWindow::beforeInsertLines()
{
    setLineEditorsVisible(true);
    setPrintOffered(true);
    m_lineEntry = true;
    // New lines take the date of the current line, else today.
    m_newLineDate = QVariant();
    if (lines()->isActive() && !lines()->isEmpty() && !lines()->fieldByName(kLineDate)->isNull())
        m_newLineDate = lines()->fieldByName(kLineDate)->value();
}

// After the base fills the number and goods, the new line gets a date and the header's partner (if
// a line partner column is set). It also gets the first operator (empty when there are none), the
// current month as yyyy-MM and the goods price.
void BookingDocumentWindow::fillNewLine(Dataset& line, const QString& number, const QString& goods)
{
    DocumentWindow::fillNewLine(line, number, goods);
    if (m_newLineDate.isValid())
        line.fieldByName(kLineDate)->setValue(m_newLineDate);
    else
        line.fieldByName(kLineDate)->setAsDate(QDate::currentDate());
    if (!m_parts.linePartnerColumn.isEmpty())
        line.fieldByName(m_parts.linePartnerColumn)
            ->setValue(headerDataset()->fieldByName(m_parts.headerPartnerColumn)->value());
    line.fieldByName(QStringLiteral("kdgd_operator"))->setAsString(m_parts.operators.value(0));
    line.fieldByName(QStringLiteral("kdgd_month"))->setAsString(QDate::currentDate().toString(QStringLiteral("yyyy-MM")));
    line.fieldByName(QStringLiteral("kdgd_price"))->setValue(goodsPrice(line.database(), goods));
}

void BookingDocumentWindow::linesInserted()
{
    // Focus starts on the shipped quantity, the first step of the Enter chain.
    shippedEdit->setFocus();
}

// A quantity reaches the database only through Save, with its stock change.
void BookingDocumentWindow::checkLinePost(Dataset& line)
{
    DocumentWindow::checkLinePost(line);
    refuseUnsavedChanges(line, {kShipped, kAccepted});
}

// Only during line entry on an unsaved line does accepted mirror shipped and the amount get
// recomputed.
void BookingDocumentWindow::DBEdit3Change()
{
    if (!m_lineEntry || !lineUnsaved())
        return;
    acceptedEdit->setText(shippedEdit->text());
    amountChange();
}

// Does nothing until both accepted and price hold text. A pair amountOf refuses shows kBadAmount
// and still writes 0.00. The tax is then recomputed from the new amount.
void BookingDocumentWindow::amountChange()
{
    const QString accepted = acceptedEdit->text().trimmed();
    const QString price = priceEdit->text().trimmed();
    if (accepted.isEmpty() || price.isEmpty())
        return;
    const auto amount = LineBooking::amountOf(accepted, price);
    if (!amount)
        say(kBadAmount);
    amountEdit->setText(QString::number(amount.value_or(0.0), 'f', 2));
    taxChange();
}

// An input taxOf reports as bad shows the message and leaves the tax unchanged. A nullopt tax also
// leaves it unchanged. Rate "0" shows "0", and any other rate shows four decimals, for example
// 12.5 as "12.5000".
void BookingDocumentWindow::taxChange()
{
    bool ok = true;
    const auto tax = LineBooking::taxOf(rateEdit->text(), amountEdit->text(), &ok);
    if (!ok) {
        say(kBadTax);
        return;
    }
    if (tax)
        taxEdit->setText(rateEdit->text().trimmed() == QLatin1String("0") ? QStringLiteral("0")
                                                                          : QString::number(*tax, 'f', 4));
}

// Returns quietly unless a line is being edited.
void BookingDocumentWindow::saveLine()
{
    if (!lines()->isActive() || !lines()->isEditing())
        return;
    // A shipped quantity that is no number is refused; nothing is written.
    const QString shipped = shippedEdit->text().trimmed();
    bool ok = true;
    if (!shipped.isEmpty())
        shipped.toDouble(&ok);
    const QString rate = rateEdit->text().trimmed();
    // Price and rate are each passed to amountOf with a zero partner. A value amountOf refuses
    // blocks the save with the quantity message.
    if (!ok || (!priceEdit->text().trimmed().isEmpty() && !LineBooking::amountOf(QStringLiteral("0"), priceEdit->text()))
        || (!rate.isEmpty() && !LineBooking::amountOf(rate, QStringLiteral("0")))) {
        say(kBadQuantity);
        return;
    }
    emit lines()->updateRecord();
    // During line entry, the accepted quantity is set to the shipped one. Empty shipped text
    // stores null.
    if (m_lineEntry)
        lines()->fieldByName(kAccepted)->setValue(shipped.isEmpty() ? QVariant() : QVariant(shipped.toDouble()));
    // The tax follows the stored amount (price x shipped).
    const double amount = lines()->fieldByName(QStringLiteral("kdgd_price"))->asFloat() * shipped.toDouble();
    if (const auto tax = LineBooking::taxOf(rate, QString::number(amount, 'g', 17)))
        lines()->fieldByName(kTax)->setValue(QString::number(*tax, 'f', 4).toDouble());
    try {
        // The post and the stock booking run while posting is alive.
        OwnPost posting(*this);
        bookLine(*lines());
    } catch (const StockError& e) {
        say(e.message());
        // A refused save gives the edit up: the line shows what is stored.
        if (lines()->isEditing())
            lines()->cancel();
        return;
    } catch (...) {
        // A refused write: nothing of the save is kept and the line stays in
        // edit with what was typed.
        failWith(descriptor().names.lineSaveFailure);
        return;
    }
    // On success the cursor moves to the next line and the shipped editor takes focus for the next
    // entry.
    lines()->next();
    shippedEdit->setFocus();
}

void BookingDocumentWindow::bookLine(Dataset& line)
{
    LineBooking::saveLine(line, m_parts.stock);
}

void BookingDocumentWindow::removeLine(qint64 id)
{
    LineBooking::deleteLine(lines()->database(), m_parts.stock, descriptor().tables.lineTable, id);
}

void BookingDocumentWindow::deleteLine()
{
    // A line can be deleted only with no unsaved line and the shipped editor showing exactly "0".
    // Text such as "0.0" is refused.
    if (lineUnsaved() || shippedEdit->text() != QLatin1String("0")) {
        say(notDeletableText());
        return;
    }
    if (!lines()->isActive() || lines()->isEmpty())
        return;
    if (!confirmDelete())
        return;
    // The line is removed by its id, and the list is reloaded only after the delete succeeds.
    const qint64 id = lines()->fieldByName(QStringLiteral("id"))->asLargeInt();
    try {
        removeLine(id);
    } catch (const StockError& e) {
        say(e.message());
        return;
    } catch (...) {
        failWith(descriptor().names.lineDeleteFailure);
        return;
    }
    reloadLines();
}

bool BookingDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // For the three editable number fields, focus changes switch the green colour. Enter moves
    // from shipped to price, from price to rate, and from rate to the save button; that key is
    // consumed.
    if (watched == shippedEdit || watched == priceEdit || watched == rateEdit) {
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::FocusIn || type == QEvent::FocusOut)
            setLime(w, type == QEvent::FocusIn, DBEdit1);
        if (isEnter(event)) {
            if (watched == shippedEdit)
                priceEdit->setFocus();
            else if (watched == priceEdit)
                rateEdit->setFocus();
            else
                Button1->setFocus();
            return true;
        }
    } else if (watched == partnerEdit && type == QEvent::MouseButtonPress) {
        // A click in the partner edit opens or closes the popup. The event still goes on to the
        // base filter.
        guard([this] { DBEdit12Click(); });
    }
    return DocumentWindow::eventFilter(watched, event);
}

} // namespace lc
