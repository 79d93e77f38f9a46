/*
 * A window for orders: a header that names the partner's order number, the partner and a plan, and
 * lines with goods, price, ordered quantity, delivery date and memo. Lines are saved through
 * OrderLines::saveLine, deleted through OrderLines::deleteLine, and forced to the done or open
 * state by the two state tools; a whole-machine panel expands a machine's components into lines in
 * one transaction. lineScrolled caches the current line's id, order, delivery date, ordered
 * quantity and shortfall, and fillNewLine, DBEdit4Change and DBEdit4Exit read that cache.
 * m_typingQuantity is set while the quantity edit has focus, and m_newPending is set by afterNew
 * and blocks another new order until saveLine runs. m_adopted names an empty newest order left
 * behind by deleteLine, so pageMayChange can remove it and give its number back.
 */
#include "trade/order_document_window.h"

#include "datamodule/Datamodal.h"
#include "datamodule/goods_display_fields.h"
#include "masterdata/Formgoods.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/edit_helpers.h"
#include "ui/exception_handler.h"
#include "ui/grid_wheel.h"
#include "ui/line_date_picker.h"
#include "ui/page_control.h"
#include "services/bom_expansion.h"

#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>

namespace lc {

namespace {

// Line column names. The ordered quantity and shortfall may reach the database only through Save
// (see checkLinePost).
const QString kOrdered = QStringLiteral("scod_dingdannum");
const QString kShortfall = QStringLiteral("scod_goodsnum");
const QString kDeadline = QStringLiteral("scod_deadline");
const QString kEntryDate = QStringLiteral("scod_kaidanriqi");
const QString kState = QStringLiteral("scod_state");
// The two line states written by fillNewLine, SpeedButton2Click and setLineState.
const QString kOpen = QStringLiteral("未完成");
const QString kDone = QStringLiteral("完成");
// User messages: the first three are refusals used by refuseNew and lineInsertRefusal, and the
// last two are the discard question and its title.
const QString kSaveHeaderBeforeNew = QStringLiteral("先保存后新建");
const QString kUnsavedLine = QStringLiteral("请先保存商品信息，然后在添加");
const QString kNewPending = QStringLiteral("先操作此笔，完成后退出再新建");
const QString kNoPartnerOrder = QStringLiteral("请先新建订单，然后再添加商品");
const QString kDiscard = QStringLiteral("您做的修改或添加还未保存，要放弃吗？  ");
const QString kWarning = QStringLiteral("警告");

// A typed number; empty text counts as 0. Other text is no number.
std::optional<double> typedNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

OrderDocumentWindow::OrderDocumentWindow(const DocumentDescriptor& descriptor, const OrderParts& parts,
                                         QWidget* parent)
    : DocumentWindow(descriptor, parent), m_parts(parts)
{
    lineEditorBox()->setObjectName(QStringLiteral("PanelLine"));
    // The lines and the list both get goods display fields keyed by the descriptor's line goods
    // column. When the data module has T_Shenchan, they also get a 30-wide text lookup
    // "shenchanhao" that maps a line id through scgi_dingdanid to scgi_no.
    for (Dataset* d : {static_cast<Dataset*>(lines()), static_cast<Dataset*>(list())}) {
        addGoodsDisplayFields(*d, descriptor.tables.lineGoodsColumn);
        if (DM && DM->T_Shenchan)
            d->addLookupField(QStringLiteral("shenchanhao"), QStringLiteral("id"), DM->T_Shenchan,
                              QStringLiteral("scgi_dingdanid"), QStringLiteral("scgi_no"), ColumnType::Text, 30);
    }

    // The partner query and its data source, which the header popup grid below is bound to.
    Q_Partner = addPartnerList(parts.partnerDataset, parts.partnerTable, DS_Partner);

    SpeedButton1 = addFamilyTool(QStringLiteral("SpeedButton1"), QStringLiteral("修正编号"), QStyle::SP_BrowserReload,
                                 [this] { SpeedButton1Click(); });
    s_wancheng = addFamilyTool(QStringLiteral("s_wancheng"), QStringLiteral("强制完成"), QStyle::SP_DialogApplyButton,
                               [this] { s_wanchengClick(); });
    s_weiwancheng = addFamilyTool(QStringLiteral("s_weiwancheng"), QStringLiteral("强制未完成"),
                                  QStyle::SP_DialogResetButton, [this] { s_weiwanchengClick(); });

    bt_zhengji = addFamilyTool(QStringLiteral("bt_zhengji"), parts.panelCaption, QStyle::SP_FileDialogNewFolder,
                               [this] { bt_zhengjiClick(); });
    s_chengpintianjia = addFamilyTool(QStringLiteral("s_chengpintianjia"), QStringLiteral("成品添加"),
                                      QStyle::SP_FileDialogNewFolder, [this] { s_chengpintianjiaClick(); });
    // Hidden until an order is new or opened. bt_zhengji may still show when
    // panelOfferedWithoutOrder says so.
    setOrderToolsVisible(false);
    buildHeader();
    buildLineEditors();
    // buildMachinePanel adds its frame to TabSheet2's layout, which must already be a QVBoxLayout.
    buildMachinePanel();
    // The wheel moves the grids' rows one at a time.
    installGridWheel(this);

    // Lines of one order share a band colour: odd order numbers are tinted.
    DBGrid1->setCellBackgroundHook([](const DbGridRow& row, const DbGridColumn&) -> QColor {
        // Example: scod_secono "7" is odd and gets the tint, while "8", blank or non-numeric text
        // gets an empty QColor.
        bool ok = false;
        const qlonglong n = row.text(QStringLiteral("scod_secono")).trimmed().toLongLong(&ok);
        return ok && n % 2 != 0 ? QColor(177, 185, 248) : QColor();
    });
    // The list is read again each time its page is shown.
    connectGuarded(pageControl(), &QTabWidget::currentChanged, this, [this](int index) {
        // Index 0 is the list page, and it is refreshed only when the list dataset is open.
        if (index == 0 && list()->isActive())
            list()->refresh();
    });
}

OrderDocumentWindow::~OrderDocumentWindow() = default;

void OrderDocumentWindow::buildHeader()
{
    beginHeaderRow();
    // The header row's three edits, closed by the header save button.
    partnerOrderEdit = headerEdit(QStringLiteral("DBEdit1"), QStringLiteral("seco_duifangdingdan"),
                                  m_parts.partnerOrderCaption);
    partnerEdit = headerEdit(QStringLiteral("DBEdit11"), m_parts.headerPartnerColumn, m_parts.partnerCaption);
    partnerEdit->setMinimumWidth(200);
    planEdit = headerEdit(QStringLiteral("DBEdit12"), m_parts.headerPlanColumn, m_parts.planCaption);
    SpeedButton6 = endHeaderRow([this] { SpeedButton6Click(); });

    // The partner list lies over the page, below the partner edit, in a frame.
    DBGrid3 = addPartnerPopup(partnerEdit, DS_Partner, DbGridColumn(m_parts.partnerColumn, m_parts.partnerCaption, 220),
                              [this] { DBEdit11Change(); }, [this] { DBGrid3CellClick(); }, QStringLiteral("Panel1"));
    // The popup grid's parent frame is what gets shown and hidden as a whole.
    partnerPanel = DBGrid3->parentWidget();
}

void OrderDocumentWindow::buildLineEditors()
{
    // The goods name, spec, colour and unit come from the goods display fields added in the
    // constructor.
    addEditor(0, 0, QStringLiteral("名  称"), lineEdit(QStringLiteral("DBEdit3"), QStringLiteral("goodsnamecn"), true));
    addEditor(0, 2, QStringLiteral("规  格"), lineEdit(QStringLiteral("DBEdit7"), QStringLiteral("goodsspec"), true));
    addEditor(0, 4, QStringLiteral("颜  色"), lineEdit(QStringLiteral("DBEdit8"), QStringLiteral("colorcn"), true));
    addEditor(0, 6, QStringLiteral("单  位"), lineEdit(QStringLiteral("DBEdit10"), QStringLiteral("unitcn"), true));

    priceEdit = lineEdit(QStringLiteral("DBEdit9"), QStringLiteral("scod_price"));
    addEditor(1, 0, QStringLiteral("单  价"), priceEdit);
    quantityEdit = lineEdit(QStringLiteral("DBEdit4"), kOrdered);
    addEditor(1, 2, QStringLiteral("订单量"), quantityEdit);
    deadlineEdit = lineEdit(QStringLiteral("DBEdit5"), kDeadline, true);
    // The picker writes the chosen date into the lines' delivery date field, which deadlineEdit
    // shows.
    auto* dateBox = new LineDatePicker(deadlineEdit, QStringLiteral("DateTimePicker1"), lines(), kDeadline, lineEditorBox());
    DateTimePicker1 = dateBox->picker();
    addEditor(1, 4, QStringLiteral("交货日期"), dateBox, 3);

    memoEdit = lineEdit(QStringLiteral("DBEdit6"), QStringLiteral("memon"));
    addEditor(2, 0, QStringLiteral("备  注"), memoEdit, 5);
    Button1 = addLineSave(2);
    // textEdited fires only on user typing, not on setText, so the shortfall is recomputed only
    // for typed quantities.
    connectGuarded(quantityEdit, &QLineEdit::textEdited, this, [this] { DBEdit4Change(); });
    // The filter colours the edit on focus, switches typing mode, and runs DBEdit4Exit on focus
    // out.
    quantityEdit->installEventFilter(this);
}

void OrderDocumentWindow::buildMachinePanel()
{
    auto* panel = new QFrame(TabSheet2);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panel);
    auto edit = [&](const QString& name, const QString& caption) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(name);
        row->addWidget(new QLabel(caption, panel));
        row->addWidget(e);
        return e;
    };
    t_zjbianhao = edit(QStringLiteral("t_zjbianhao"), QStringLiteral("整机编号"));
    t_zjnum = edit(QStringLiteral("t_zjnum"), QStringLiteral("整机数量"));
    t_jhriqi = edit(QStringLiteral("t_jhriqi"), QStringLiteral("交货日期"));
    // t_jhriqi gets its text only from DateTimePicker2Change, and SpeedButton2Click parses it as
    // yyyy-MM-dd.
    t_jhriqi->setReadOnly(true);
    DateTimePicker2 = new QDateEdit(QDate::currentDate(), panel);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setCalendarPopup(true);
    DateTimePicker2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    row->addWidget(DateTimePicker2);
    SpeedButton2 = new QPushButton(QStringLiteral("确 认"), panel);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoDefault(false);
    row->addWidget(SpeedButton2);
    row->addStretch(1);
    // The frame is added to TabSheet2 hidden, and bt_zhengjiClick shows it.
    static_cast<QVBoxLayout*>(TabSheet2->layout())->addWidget(panel);
    panel->hide();
    Panel2 = panel;
    connectGuarded(DateTimePicker2, &QDateEdit::dateChanged, this, [this] { DateTimePicker2Change(); });
    connectGuarded(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
}

// ---------------------------------------------------------------- state

void OrderDocumentWindow::setDetailVisible(bool visible)
{
    // The header row and the document number show and hide together.
    headerRow()->setVisible(visible);
    setNumberVisible(visible);
}

void OrderDocumentWindow::setOrderToolsVisible(bool visible)
{
    // The two state tools and the finished-product tool follow visible. The machine tool also
    // stays shown when panelOfferedWithoutOrder is true.
    for (QToolButton* b : {s_wancheng, s_weiwancheng, s_chengpintianjia})
        b->setVisible(visible);
    bt_zhengji->setVisible(visible || panelOfferedWithoutOrder());
}

int OrderDocumentWindow::lineCount() const
{
    // Counts stored lines with SQL rather than the dataset, so an appended but unposted line does
    // not count. With no number on show the count is 0.
    const QString number = numberOnShow();
    if (number.isEmpty())
        return 0;
    const DocumentTables& t = descriptor().tables;
    return lines()->database()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(t.lineTable, t.lineNumberColumn), {number})
        .toInt();
}

bool OrderDocumentWindow::ownsShownHeader() const
{
    const QString number = numberOnShow();
    // Besides the base rule, an order whose number deleteLine adopted (m_adopted) counts as owned.
    return DocumentWindow::ownsShownHeader() || (!number.isEmpty() && number == m_adopted);
}

void OrderDocumentWindow::afterCreate()
{
    // Before any order is open, the header, the number and the line editors are hidden.
    setDetailVisible(false);
    setLineEditorsVisible(false);
    // Again now that the kind's own hooks answer.
    setOrderToolsVisible(false);
}

void OrderDocumentWindow::closeMore()
{
    // Closing also drops the partner query's rows and leaves typing mode.
    partnerPanel->hide();
    Q_Partner->close();
    m_typingQuantity = false;
}

void OrderDocumentWindow::lineScrolled()
{
    // With no line to show, the cache is reset: id -1, no dates, and zero quantities.
    Dataset* l = lines();
    if (!l->isActive() || l->isEmpty()) {
        m_curLineId = -1;
        m_prevDeadline = m_curDeadline = QVariant();
        m_readOrdered = m_readShortfall = 0.0;
        return;
    }
    const qint64 id = l->fieldByName(QStringLiteral("id"))->asLargeInt();
    const QString order = l->fieldByName(descriptor().tables.lineNumberColumn)->asString();
    if (id != m_curLineId) {
        // The delivery date of the line left behind, for the copy-down; only
        // a line of the same order hands its date on.
        m_prevDeadline = m_curLineId >= 0 && order == m_curOrder ? m_curDeadline : QVariant();
        m_curLineId = id;
        m_curOrder = order;
    }
    // While the line is being edited the stored (old) date is cached, so a typed but unsaved date
    // is not handed on. Otherwise the current value is cached.
    m_curDeadline = l->fieldByName(kDeadline)->oldValue();
    if (!l->isEditing())
        m_curDeadline = l->fieldByName(kDeadline)->value();
    // These stored values are the base DBEdit4Change computes the shown shortfall from.
    m_readOrdered = l->fieldByName(kOrdered)->asFloat();
    m_readShortfall = l->fieldByName(kShortfall)->asFloat();
}

// ---------------------------------------------------------------- life cycle

bool OrderDocumentWindow::refuseNew()
{
    // The checks run in order, unsaved header first; the first that applies gives its message and
    // refuses.
    if (headerUnsaved()) {
        say(kSaveHeaderBeforeNew);
        return true;
    }
    if (lineUnsaved()) {
        say(kUnsavedLine);
        return true;
    }
    if (m_newPending) {
        say(kNewPending);
        return true;
    }
    return false;
}

void OrderDocumentWindow::beforeNew()
{
    setOrderToolsVisible(false);
    setDetailVisible(false);
    setLineEditorsVisible(false);
    partnerPanel->hide();
    Panel2->hide();
    setPrintOffered(false);
    m_typingQuantity = false;
}

void OrderDocumentWindow::afterNew()
{
    // A new order shows the header and tools but not the line editors, and puts the cursor on the
    // partner order number.
    setDetailVisible(true);
    setOrderToolsVisible(true);
    m_newPending = true;
    partnerOrderEdit->setFocus();
}

void OrderDocumentWindow::documentOpened()
{
    // An opened order shows all three: header, line editors and tools.
    setDetailVisible(true);
    setLineEditorsVisible(true);
    setOrderToolsVisible(true);
}

void OrderDocumentWindow::openOrder(const QString& number)
{
    loadDocument(number);
}

// A page change away from an empty order that the window owns asks first;
// Yes removes it and gives its number back.
bool OrderDocumentWindow::pageMayChange()
{
    // Only from the detail page (index 1), for a header the window owns that has no stored line,
    // is the question asked.
    if (!DocumentWindow::pageMayChange())
        return false;
    if (pageControl()->currentIndex() != 1 || !ownsShownHeader() || lineCount() > 0)
        return true;
    if (!Dialogs::instance().question(kDiscard, kWarning))
        return false;
    const QString number = numberOnShow();
    // giveBack removes the header, gives its number back and clears m_adopted.
    giveBack();
    // The removed header is no longer on show.
    headerDataset()->close();
    headerDataset()->setSql(QStringLiteral("select * from %1 where %2 = ?")
                                .arg(descriptor().tables.headerTable, descriptor().tables.numberColumn),
                            {number});
    headerDataset()->open();
    setDetailVisible(false);
    setOrderToolsVisible(false);
    return true;
}

void OrderDocumentWindow::giveBack()
{
    DocumentWindow::giveBack();
    m_adopted.clear();
}

// ---------------------------------------------------------------- header

void OrderDocumentWindow::SpeedButton6Click()
{
    // Does nothing without an open header and a number on show.
    QueryDataset* h = headerDataset();
    if (!h->isActive() || numberOnShow().isEmpty())
        return;
    m_typingQuantity = false;
    // A pending header edit is posted first, so the copied values are the saved ones.
    if (h->isEditing())
        h->post();
    // Every line of the order carries the header's values (one statement).
    QVariantMap copies;
    // headerCopies maps each line column (key) to the header field (value) whose value it takes.
    for (auto it = m_parts.headerCopies.cbegin(); it != m_parts.headerCopies.cend(); ++it)
        copies.insert(it.key(), h->fieldByName(it.value())->value());
    OrderLines::copyToLines(h->database(), descriptor().tables.lineTable, numberOnShow(), copies);
    // The lines are read again so they show the copied header values.
    reloadLines();
}

void OrderDocumentWindow::DBEdit11Change()
{
    // Partner search runs only while a document is open.
    if (!documentOpen())
        return;
    searchPartners(*Q_Partner, m_parts.partnerTable, {m_parts.partnerColumn}, partnerEdit->text());
}

void OrderDocumentWindow::DBEdit11Click()
{
    togglePopupAt(partnerPanel, partnerEdit, TabSheet2);
}

void OrderDocumentWindow::DBGrid3CellClick()
{
    // The popup closes only when takePartner reports that a partner was taken.
    if (takePartner(*Q_Partner, m_parts.partnerColumn, m_parts.headerPartnerColumn))
        partnerPanel->hide();
}

void OrderDocumentWindow::SpeedButton1Click()
{
    counter()->raiseByOne();
}

// ---------------------------------------------------------------- lines

QString OrderDocumentWindow::lineInsertRefusal() const
{
    // An empty result allows the insert; otherwise the text says why not. The order of checks sets
    // which message wins.
    if (lineUnsaved())
        return kUnsavedLine;
    if (!documentOpen() || numberOnShow().isEmpty())
        return kNoPartnerOrder;
    if (headerUnsaved())
        return descriptor().names.insertFailure;
    return insertRefusal();
}

QString OrderDocumentWindow::insertRefusal() const
{
    // An order needs a non-blank partner order number before it can take lines.
    if (headerDataset()->fieldByName(QStringLiteral("seco_duifangdingdan"))->asString().trimmed().isEmpty())
        return kNoPartnerOrder;
    return {};
}

void OrderDocumentWindow::beforeInsertLines()
{
    // Leaves typing mode and shows the line editors and printing.
    m_typingQuantity = false;
    setLineEditorsVisible(true);
    setPrintOffered(true);
}

void OrderDocumentWindow::fillNewLine(Dataset& line, const QString& number, const QString& goods)
{
    // Example: if the line current before the insert (m_curLineId) has a stored entry date, the
    // new line takes it. With no such line, or a null or empty date, it takes today.
    DocumentWindow::fillNewLine(line, number, goods);
    Database& db = line.database();
    // The entry date of the line current before the insert, else today.
    QVariant entry;
    if (m_curLineId >= 0)
        entry = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(kEntryDate, descriptor().tables.lineTable),
                          {m_curLineId});
    if (entry.isValid() && !entry.toString().isEmpty())
        line.fieldByName(kEntryDate)->setValue(entry);
    else
        line.fieldByName(kEntryDate)->setAsDate(QDate::currentDate());
    line.fieldByName(QStringLiteral("scod_addr"))->setAsString(QStringLiteral("送货上门"));
    // The price is the goods' price from goodsPrice, and the header copies are applied as in
    // SpeedButton6Click.
    line.fieldByName(QStringLiteral("scod_price"))->setValue(goodsPrice(db, goods));
    for (auto it = m_parts.headerCopies.cbegin(); it != m_parts.headerCopies.cend(); ++it)
        line.fieldByName(it.key())->setValue(headerDataset()->fieldByName(it.value())->value());
    // Each new line starts open (未完成).
    line.fieldByName(kState)->setAsString(kOpen);
}

void OrderDocumentWindow::linesInserted()
{
    quantityEdit->setFocus();
}

// An ordered quantity or shortfall reaches the database only through Save.
void OrderDocumentWindow::checkLinePost(Dataset& line)
{
    DocumentWindow::checkLinePost(line);
    // Besides the base checks, unsaved changes to the ordered quantity or shortfall are refused
    // here.
    refuseUnsavedChanges(line, {kOrdered, kShortfall});
}

void OrderDocumentWindow::saveLine()
{
    if (!lines()->isActive())
        return;
    // The pending new order is released on any Save, even when no line is being edited.
    m_newPending = false;
    if (!lines()->isEditing())
        return;
    // An empty quantity is refused with the text OrderLines gives.
    if (quantityEdit->text().trimmed().isEmpty()) {
        say(OrderLines::emptyQuantityText());
        return;
    }
    try {
        // The OwnPost guard lives only for the try block, and the save runs inside it. An
        // OrderLineError ends it and shows its message.
        OwnPost posting(*this);
        OrderLines::saveLine(*lines());
    } catch (const OrderLineError& e) {
        say(e.message());
        return;
    }
    // The cache is read again so the next typed quantity starts from the saved values, then the
    // cursor moves to the next line.
    lineScrolled();
    lines()->next();
    quantityEdit->setFocus();
}

void OrderDocumentWindow::DBEdit4Change()
{
    // The shortfall shown follows the typed quantity; Save stores its own.
    if (!m_typingQuantity || !lineUnsaved() || quantityEdit->text().trimmed().isEmpty())
        return;
    // Example: stored shortfall -3, stored ordered 10 and typed 12 give a shown shortfall of -3 +
    // 10 - 12 = -5. Untypeable text leaves the shortfall as it was.
    const auto q = typedNumber(quantityEdit->text());
    if (!q)
        return;
    lines()->fieldByName(kShortfall)->setValue(m_readShortfall + m_readOrdered - *q);
}

// Leaving the quantity: an empty delivery date takes that of the line
// current before (of the same order).
void OrderDocumentWindow::DBEdit4Exit()
{
    Dataset* l = lines();
    // Only a line under edit with a null delivery date takes the handed-on date.
    if (!l->isEditing() || !l->fieldByName(kDeadline)->isNull())
        return;
    if (m_prevDeadline.isValid() && !m_prevDeadline.isNull())
        l->fieldByName(kDeadline)->setValue(m_prevDeadline);
}

void OrderDocumentWindow::deleteLine()
{
    // Only a saved line whose quantity edit reads exactly "0" can be deleted, so "0.0", "" or "5"
    // are refused with notDeletableText.
    if (lineUnsaved() || quantityEdit->text() != QLatin1String("0")) {
        say(notDeletableText());
        return;
    }
    if (!lines()->isActive() || lines()->isEmpty())
        return;
    if (!confirmDelete())
        return;
    const qint64 id = lines()->fieldByName(QStringLiteral("id"))->asLargeInt();
    try {
        // The descriptor's line table and the parts' references go to OrderLines::deleteLine. A
        // refusal arrives as OrderLineError.
        OrderLines::deleteLine(lines()->database(), descriptor().tables.lineTable, id, m_parts.references);
    } catch (const OrderLineError& e) {
        say(e.message());
        return;
    }
    reloadLines();
    // The last line of the newest order: the window owns the empty header
    // and gives its number back when it removes it.
    if (lineCount() == 0) {
        // If the now-empty order has the number just below the counter's current value, the window
        // adopts it, so pageMayChange may remove it and give the number back.
        counter()->reread();
        if (numberOnShow() == counter()->format(counter()->currentValue() - 1))
            m_adopted = numberOnShow();
    }
}

void OrderDocumentWindow::setLineState(const QString& state)
{
    // Only a line of an order the user opened or made.
    if (!documentOpen())
        return;
    // An unsaved line is refused first, so only the state changes in this edit.
    if (lineUnsaved()) {
        say(kUnsavedLine);
        return;
    }
    if (!lines()->isActive() || lines()->isEmpty())
        return;
    // The state is written by a plain edit and post, not through saveLine.
    lines()->edit();
    lines()->fieldByName(kState)->setAsString(state);
    lines()->post();
}

void OrderDocumentWindow::s_wanchengClick()
{
    setLineState(kDone);
}

void OrderDocumentWindow::s_weiwanchengClick()
{
    setLineState(kOpen);
}

void OrderDocumentWindow::bt_zhengjiClick()
{
    // Without an open order, the panel opens only when panelOfferedWithoutOrder allows it.
    if (!documentOpen() || numberOnShow().isEmpty()) {
        if (panelOfferedWithoutOrder())
            Panel2->show();
        return;
    }
    if (lineUnsaved()) {
        say(kUnsavedLine);
        return;
    }
    setLineEditorsVisible(true);
    setPrintOffered(true);
    Panel2->show();
}

// The goods master, where a missing finished product can be added.
void OrderDocumentWindow::s_chengpintianjiaClick()
{
    // The goods window runs modally and is deleted when it closes.
    std::unique_ptr<TfrmGoods> f(new TfrmGoods(this));
    Dialogs::instance().execModal(f.get());
}

void OrderDocumentWindow::DateTimePicker2Change()
{
    // Copies the picked date into the read-only date edit that SpeedButton2Click reads.
    t_jhriqi->setText(DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void OrderDocumentWindow::SpeedButton2Click()
{
    // The machine number, count and date are checked in that order, before the line insert rules.
    const QString machine = t_zjbianhao->text().trimmed();
    if (machine.isEmpty()) {
        say(QStringLiteral("请输入整机编号"));
        return;
    }
    // A number that cannot be kept is refused with its cause (parseNumber).
    const std::optional<double> typedMachines = parseNumber(t_zjnum->text());
    // The parsed count is used as is, so 0 is not refused here.
    if (!typedMachines) {
        say(QStringLiteral("请输入整机数量"));
        return;
    }
    const double machines = *typedMachines;
    // Only text in strict yyyy-MM-dd form gives a valid date.
    const QDate deadline = QDate::fromString(t_jhriqi->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!deadline.isValid()) {
        say(QStringLiteral("请输入整机交货日期"));
        return;
    }
    // The same rules as inserting a line by hand apply.
    const QString refusal = lineInsertRefusal();
    if (!refusal.isEmpty()) {
        say(refusal);
        return;
    }

    const QString number = numberOnShow();
    Dataset* l = lines();
    Database& db = l->database();
    // Every line of the machine is stored, or none.
    try {
        // Example: expanding 2 machines gives each component a quantity c.quantity, say 6; that
        // line gets ordered 6, shortfall -6, open state and the picked delivery date.
        Transaction tx(db);
        OwnPost posting(*this);
        for (const BomComponent& c : BomExpansion::expand(db, machine, machines)) {
            l->append();
            // The base fillNewLine is called, not this window's override, so the entry date is
            // today and no previous line is read.
            DocumentWindow::fillNewLine(*l, number, c.component);
            l->fieldByName(kEntryDate)->setAsDate(QDate::currentDate());
            l->fieldByName(kDeadline)->setAsDate(deadline);
            l->fieldByName(QStringLiteral("scod_addr"))->setAsString(QStringLiteral("送货上门"));
            // The component's own price.
            l->fieldByName(QStringLiteral("scod_price"))
                ->setValue(db.scalar(QStringLiteral("SELECT COALESCE(goodsprice, 0) FROM goodsdetail WHERE ourserial = ?"),
                                     {c.component})
                               .toDouble());
            for (auto it = m_parts.headerCopies.cbegin(); it != m_parts.headerCopies.cend(); ++it)
                l->fieldByName(it.key())->setValue(headerDataset()->fieldByName(it.value())->value());
            l->fieldByName(kOrdered)->setValue(c.quantity);
            l->fieldByName(kShortfall)->setValue(-c.quantity);
            l->fieldByName(kState)->setAsString(kOpen);
            l->post();
        }
        // Commits only after every component line is posted. Any exception cancels the open edit,
        // rereads the lines to drop the appended rows and reports lineInsertFailure.
        tx.commit();
    } catch (...) {
        if (l->isEditing())
            l->cancel();
        reloadLines();
        failWith(descriptor().names.lineInsertFailure);
        return;
    }
    // On success the lines are shown from the first and the machine panel closes.
    showLinesFromFirst();
    Panel2->hide();
}

void OrderDocumentWindow::runQuery()
{
    // An unsaved line blocks opening another order.
    if (lineUnsaved()) {
        say(kUnsavedLine);
        return;
    }
    // The order query hands a chosen order back in its hidden Edit1 and
    // closes with result 1; that order is then opened here.
    std::unique_ptr<QWidget> w(createQueryWindow());
    // Anything but result 1 leaves the shown order unchanged.
    if (!w || Dialogs::instance().execModal(w.get()) != 1)
        return;
    // Without an Edit1 child the choice is ignored.
    const auto* chosen = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    if (chosen)
        openOrder(chosen->text());
}

bool OrderDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Focus in turns the quantity edit green and starts typing mode. Focus out ends typing mode,
    // restores the base colour and runs DBEdit4Exit.
    if (watched == quantityEdit && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        QPalette p = quantityEdit->palette();
        if (type == QEvent::FocusIn) {
            m_typingQuantity = true;
            p.setColor(QPalette::Base, QColor(0, 255, 0));
        } else {
            m_typingQuantity = false;
            // The normal base colour is taken from the partner order edit.
            p.setColor(QPalette::Base, partnerOrderEdit->palette().color(QPalette::Active, QPalette::Base));
            guard([this] { DBEdit4Exit(); });
        }
        quantityEdit->setPalette(p);
    } else if (watched == partnerEdit && type == QEvent::MouseButtonPress) {
        // A press on the partner edit toggles the partner popup.
        guard([this] { DBEdit11Click(); });
    }
    // Events are never consumed here and always go on to the base filter.
    return DocumentWindow::eventFilter(watched, event);
}

} // namespace lc
