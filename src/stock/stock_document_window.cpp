/*
 * Builds the stock-in and stock-out document descriptors and implements the stock document windows
 * on top of DocumentWindow. stockDescriptor fills the parts both directions share, and
 * stockInDescriptor or stockOutDescriptor add the direction's header statement, number column,
 * captions and line columns. StockDocumentWindow lays out the quantity row and guards the line
 * dataset: checkLinePost refuses any post that changes a quantity unless saveLine is posting, and
 * saveLine stores the line with its stock change through StockMovement. StockInWindow and
 * StockOutWindow supply the stock rule, when a save may start, what a refusal cancels, how a line
 * is deleted and where Enter moves the focus.
 */
#include "stock/stock_document_window.h"

#include "datamodule/Datamodal.h"
#include "datamodule/goods_display_fields.h"
#include "reports/report_window.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include "ui/line_date_picker.h"

#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace lc {

namespace {

// The stored quantity column. Edit1, checkLinePost and saveLine read it; when a window's quantity
// edit shows another field, saveLine copies that field's value in here before posting.
const QString kQty = QStringLiteral("goin_goodsnum");
const QString kLineDate = QStringLiteral("goin_riqi");
const QString kSupplierField = QStringLiteral("goin_gonghuoshang");
const QString kBadInput = QStringLiteral("输入有误(没有此生产货号和在产品数量填写错误)");
const QString kSaveBeforeDelete = QStringLiteral("请先保存商品信息，然后在删除");
const QString kSaveBeforePrint = QStringLiteral("请先保存商品信息，然后在打印");

// The same stored value: both empty, or equal numbers / texts.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // A null or invalid variant counts as empty: two empties are equal, but an empty against 0 is
    // not, so clearing a quantity of 0 counts as a change.
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an && bn;
    // Numbers are compared first, so the text "5" and the double 5.0 count as the same value; only
    // when either side is not numeric are the texts compared.
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}

bool isEnter(QEvent* event)
{
    // Only key presses count, and both the main Return key and the keypad Enter key are accepted.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ---------------------------------------------------------------- descriptors

QList<DbGridColumn> stockInLineColumns(const QString& dateCaption)
{
    // The list order is the grid's column order. Only the date caption varies between the stock-in
    // kinds; the quantity column is always captioned "入库量".
    return {
        DbGridColumn(QStringLiteral("goin_riqi"), dateCaption, 86),
        DbGridColumn(QStringLiteral("goin_no"), QStringLiteral("序 号"), 64),
        DbGridColumn(QStringLiteral("goin_ourserial"), QStringLiteral("货 号"), 100),
        DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名 称"), 120),
        DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规 格"), 90),
        DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜 色"), 60),
        DbGridColumn(QStringLiteral("unitcn"), QStringLiteral("单 位"), 44),
        DbGridColumn(QStringLiteral("goin_goodsnum"), QStringLiteral("入库量"), 64),
        DbGridColumn(QStringLiteral("goin_gonghuoshang"), QStringLiteral("供货商"), 120),
        DbGridColumn(QStringLiteral("goin_rukufangshi"), QStringLiteral("入库方式"), 72),
        DbGridColumn(QStringLiteral("goin_memo"), QStringLiteral("备 注"), 120),
    };
}

QList<DbGridColumn> stockOutLineColumns(bool withManner)
{
    QList<DbGridColumn> cols{
        DbGridColumn(QStringLiteral("goin_riqi"), QStringLiteral("出库日期"), 86),
        DbGridColumn(QStringLiteral("goin_no"), QStringLiteral("序  号"), 64),
        DbGridColumn(QStringLiteral("goin_ourserial"), QStringLiteral("货 号"), 100),
        DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名  称"), 120),
        DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规  格"), 90),
        DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜色"), 60),
        DbGridColumn(QStringLiteral("goin_goodsnum"), QStringLiteral("数 量"), 64),
    };
    // The manner column goes in before the memo, so the memo stays the last column either way.
    if (withManner)
        cols << DbGridColumn(QStringLiteral("goin_chukufangshi"), QStringLiteral("出库方式"), 80);
    cols << DbGridColumn(QStringLiteral("goin_memo"), QStringLiteral("备  注"), 140);
    return cols;
}

namespace {

// The parts every stock kind shares. The list statement shows every line of the kind with the
// highest line number first; only the kind's table name is formatted into it.
DocumentDescriptor stockDescriptor(const StockDocumentKind& kind)
{
    DocumentDescriptor d;
    d.names.objectName = kind.objectName;
    d.names.caption = kind.caption;
    d.names.listTitle = kind.listTitle;
    d.names.detailTitle = kind.detailTitle;
    d.tables.headerTable = kind.headerTable;
    d.tables.lineTable = kind.lineTable;
    d.tables.listSql = QStringLiteral("select * from %1 order by goin_no desc").arg(kind.lineTable);
    d.counter.category = kind.category;
    d.tables.lineNumberColumn = QStringLiteral("goin_no");
    d.tables.lineGoodsColumn = QStringLiteral("goin_ourserial");
    d.tables.lineDateColumn = kLineDate;
    d.names.pages.detailCaption = QStringLiteral("详细资料");
    d.names.insertUnsaved = QStringLiteral("请先保存商品信息，然后在添加");
    d.names.lineSaveFailure = kBadInput;
    d.names.lineDeleteFailure = QStringLiteral("删除失败，请和管理员联系");
    return d;
}

} // namespace

// Stock-in headers are listed by id, newest first, and the line insert failure reuses the header
// insert failure text.
DocumentDescriptor stockInDescriptor(const StockDocumentKind& kind)
{
    DocumentDescriptor d = stockDescriptor(kind);
    d.tables.headerSql = QStringLiteral("select * from %1 order by id desc").arg(kind.headerTable);
    d.tables.numberColumn = QStringLiteral("rkgo_no");
    d.names.pages.listCaption = QStringLiteral("入库列表");
    d.names.headerDataset = QStringLiteral("T_InStock");
    d.names.headerSource = QStringLiteral("DS_InStock");
    d.names.listSource = QStringLiteral("DS_Goodsinfolb");
    d.names.newFailure = QStringLiteral("编号重复或者入库方式不正确");
    d.names.insertFailure = QStringLiteral("请先保存入库基本信息");
    d.names.lineInsertFailure = d.names.insertFailure;
    d.lineColumns = stockInLineColumns(QStringLiteral("入库日期"));
    return d;
}

// Stock-out headers are listed by their document number, newest first, and ckgo_date is named as
// the header's date column.
DocumentDescriptor stockOutDescriptor(const StockDocumentKind& kind)
{
    DocumentDescriptor d = stockDescriptor(kind);
    d.tables.headerSql = QStringLiteral("select * from %1 order by ckgo_no desc").arg(kind.headerTable);
    d.tables.numberColumn = QStringLiteral("ckgo_no");
    d.tables.headerDateColumn = QStringLiteral("ckgo_date");
    d.names.pages.listCaption = QStringLiteral("出库列表");
    d.names.headerDataset = QStringLiteral("T_OutStock");
    d.names.headerSource = QStringLiteral("DS_OutStock");
    d.names.listSource = QStringLiteral("DS_GoodsInfolb");
    d.names.newFailure = QStringLiteral("编号重复或者无此客户请确认客户填写是否正确");
    d.names.insertFailure = QStringLiteral("请先保存出库基本信息");
    d.names.lineInsertFailure = d.names.insertFailure;
    d.lineColumns = stockOutLineColumns(true);
    return d;
}

// ---------------------------------------------------------------- both directions

StockDocumentWindow::StockDocumentWindow(const DocumentDescriptor& descriptor, const StockLineInputs& inputs,
                                         QWidget* parent)
    : DocumentWindow(descriptor, parent), m_inputs(inputs)
{
    // The base class's line and list datasets and their sources are also kept under these names,
    // which code that finds them by name relies on.
    Q_GoodsInfo = lines();
    Q_GoodsInfolb = list();
    DS_GoodsInfo = DS_Lines;
    DS_GoodsInfolb = DS_List;

    const QString goodsKey = descriptor.tables.lineGoodsColumn;
    // Both the lines of the document on show and the list of every line get the goods fields,
    // keyed on the line's goods column.
    for (Dataset* d : {static_cast<Dataset*>(Q_GoodsInfo), static_cast<Dataset*>(Q_GoodsInfolb)}) {
        addGoodsDisplayFields(*d, goodsKey);
        // The riqi lookup matches the line's number column to the header's number column and
        // returns the header's date column.
        if (m_inputs.headerDateLookup)
            d->addLookupField(QStringLiteral("riqi"), descriptor.tables.lineNumberColumn, headerDataset(),
                              descriptor.tables.numberColumn, descriptor.tables.headerDateColumn, ColumnType::Date,
                              0);
    }

    // Edit1 is never shown; it holds the saved quantity of the current line, set by lineScrolled
    // and after each save.
    Edit1 = new QLineEdit(TabSheet2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();
}

StockDocumentWindow::~StockDocumentWindow() = default;

// Each editor takes two grid columns, its caption and the widget itself. Example for stock-in,
// called with row 1: quantity at column 0, date at 2, supplier at 4 and manner at 6; the memo
// moves Save to row 2 and the call returns 3. Without a memo, Save stays on row 1 and the call
// returns 2.
int StockDocumentWindow::buildQuantityRow(int r, int c, const EditorNames& names)
{
    QFrame* box = lineEditorBox();
    m_qtyEdit = lineEdit(names.quantity, m_inputs.quantityField);
    addEditor(r, c, m_inputs.quantityCaption, m_qtyEdit);
    c += 2;
    if (m_inputs.date) {
        m_dateEdit = lineEdit(names.date, kLineDate);
        // The date edit is read-only; the day can only be changed through the picker beside it.
        m_dateEdit->setEnabled(false);
        // The minimum width fits a sample date text plus a margin for the picker.
        m_dateEdit->setMinimumWidth(m_dateEdit->fontMetrics().horizontalAdvance(QStringLiteral("2000-00-00")) + 28);
        // The picked day reaches the line's date when the line is saved.
        auto* dateBox = new LineDatePicker(m_dateEdit, QStringLiteral("DateTimePicker1"), Q_GoodsInfo, kLineDate, box);
        DateTimePicker1 = dateBox->picker();
        addEditor(r, c, m_inputs.dateCaption, dateBox);
        c += 2;
        DateTimePicker1->installEventFilter(this);
    }
    if (names.supplier) {
        addEditor(r, c, QStringLiteral("供货单位"), names.supplier);
        c += 2;
    }
    if (m_inputs.manner) {
        DBLookupComboBox1 = new DbLookupComboBox(box);
        DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
        DBLookupComboBox1->setDataSource(DS_GoodsInfo, names.mannerField);
        // Without a data module (DM null) the combo box gets no list source.
        if (names.mannerList)
            DBLookupComboBox1->setListSource(names.mannerList, names.mannerListField, names.mannerListField);
        addEditor(r, c, names.mannerCaption, DBLookupComboBox1);
    }

    // Save ends the remark row below; lines without a remark have it at the
    // end of the quantity row.
    if (m_inputs.memo)
        ++r;
    // Save starts disabled.
    Button1 = addLineSave(r);
    Button1->setEnabled(false);
    if (m_inputs.memo) {
        m_memoEdit = lineEdit(names.memo, QStringLiteral("goin_memo"));
        addEditor(r, 0, names.memoCaption, m_memoEdit, 5);
        m_memoEdit->installEventFilter(this);
    }

    // The quantity filter drives the focus colour hooks and the Enter key.
    m_qtyEdit->installEventFilter(this);
    return r + 1;
}

void StockDocumentWindow::lineScrolled()
{
    // Returns until the constructor has created Edit1.
    if (!Edit1)
        return;
    // With no open or non-empty line dataset the saved quantity shown is cleared.
    const bool line = Q_GoodsInfo->isActive() && !Q_GoodsInfo->isEmpty();
    Edit1->setText(line ? Q_GoodsInfo->fieldByName(kQty)->asString() : QString());
}

void StockDocumentWindow::linesInserted()
{
    // After picked goods become lines, the focus goes to the quantity so the first of them can be
    // typed at once.
    m_qtyEdit->setFocus();
}

// A post of a line that changes no quantity (a new line from the picker, a
// remark) may go through the dataset; a changed quantity only through Save,
// which stores it with its stock change.
void StockDocumentWindow::checkLinePost(Dataset& line)
{
    // The base checks run first; an own post from saveLine skips only the quantity check below.
    DocumentWindow::checkLinePost(line);
    if (ownPost())
        return;
    // When the quantity field is goin_goodsnum itself, the same field is simply checked twice.
    for (const QString& name : {kQty, m_inputs.quantityField}) {
        Field* f = line.findField(name);
        // Example: a stored quantity of 5 edited to 7 throws and stops the post, while a remark
        // edit with the quantity still at 5 goes through.
        if (f && !sameValue(f->value(), f->oldValue()))
            throw DataError(QStringLiteral(
                "修改不成功，数据没有保存不能移动，请重新修改你要修改的数据保存后才能移动"));
    }
}

// Saves the current line with its stock change through the stock service:
// the change is the new quantity against the quantity stored for the line,
// and the line and the stock are written together or not at all.
QWidget* StockDocumentWindow::createQueryWindow()
{
    // With no query configured there is no query window.
    return m_inputs.query ? createStockLineQuery(this, *m_inputs.query) : nullptr;
}

void StockDocumentWindow::saveLine()
{
    // An inactive line dataset or a hook that finds nothing to save ends the save silently.
    if (!Q_GoodsInfo->isActive() || !startLineSave())
        return;
    // The typed text reaches the fields through the fields' own parser. A
    // text that is no number, or a write the database refuses, is the
    // window's failure text with its cause; nothing is written and the line
    // stays in edit. The stock rule's refusals keep their own texts.
    try {
        // Pushes the editors' text into the current record's fields before any value is read.
        emit Q_GoodsInfo->updateRecord();
        // The names are compared without case; only a window whose edit shows another field copies
        // it into goin_goodsnum.
        if (m_inputs.quantityField.compare(kQty, Qt::CaseInsensitive) != 0)
            Q_GoodsInfo->fieldByName(kQty)->setValue(Q_GoodsInfo->fieldByName(m_inputs.quantityField)->value());
        // Marks the post below as the window's own, so checkLinePost lets the changed quantity
        // through.
        OwnPost posting(*this);
        StockMovement::saveLine(*Q_GoodsInfo, stockRule());
    } catch (const StockError& e) {
        say(e.message());
        saveRefused(e);
        return;
    } catch (...) {
        failWith(descriptor().names.lineSaveFailure);
        return;
    }

    // After a successful save Edit1 shows the stored quantity, the cursor moves to the next line
    // and the quantity edit gets the focus for the next entry.
    Edit1->setText(Q_GoodsInfo->fieldByName(kQty)->asString());
    Q_GoodsInfo->next();
    m_qtyEdit->setFocus();
}

// In the base, only an empty quantity cancels the edit; every other refusal leaves the line in
// edit.
void StockDocumentWindow::saveRefused(const StockError& e)
{
    // An empty quantity gives the edit up; the other refusals keep the line
    // in edit to be corrected.
    if (e.reason() == StockError::Reason::EmptyQuantity && Q_GoodsInfo->isEditing())
        Q_GoodsInfo->cancel();
}

// Enter in the quantity edit is always consumed. Enter in the memo is consumed only when
// memoEnterPressed returns true, which the default does not, so otherwise the key goes on to the
// base filter.
bool StockDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_qtyEdit || (m_memoEdit && watched == m_memoEdit)
        || (DateTimePicker1 && watched == DateTimePicker1)) {
        const QEvent::Type type = event->type();
        if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && watched == m_qtyEdit)
            guard([&] { quantityFocusChanged(type == QEvent::FocusIn); });
        else if (isEnter(event) && watched == m_qtyEdit) {
            guard([this] { quantityEnterPressed(); });
            return true;
        } else if (isEnter(event) && watched == m_memoEdit) {
            bool taken = false;
            guard([&] { taken = memoEnterPressed(); });
            if (taken)
                return true;
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- stock-in

StockInWindow::StockInWindow(const DocumentDescriptor& descriptor, const StockLineInputs& inputs, QWidget* parent)
    : StockDocumentWindow(descriptor, inputs, parent)
{
    // The header dataset and its source, plus the supplier list that the popup searches.
    T_InStock = headerDataset();
    DS_InStock = DS_Header;
    Q_Supplier = addPartnerList(QStringLiteral("Q_Supplier"), QStringLiteral("supplier"), DS_Supplier);

    // Name, size (规格), colour and unit of the line's goods.
    addEditor(0, 0, QStringLiteral("名  称"), lineEdit(QStringLiteral("DBEdit2"), QStringLiteral("goodsnamecn")));
    addEditor(0, 2, QStringLiteral("规  格"), lineEdit(QStringLiteral("DBEdit6"), QStringLiteral("goodsspec")));
    addEditor(0, 4, QStringLiteral("颜色"), lineEdit(QStringLiteral("DBEdit7"), QStringLiteral("colorcn")));
    addEditor(0, 6, QStringLiteral("单位"), lineEdit(QStringLiteral("DBEdit8"), QStringLiteral("unitcn")));

    m_supplierEdit = lineEdit(QStringLiteral("DBEdit5"), kSupplierField);
    EditorNames names;
    names.quantity = QStringLiteral("DBEdit3");
    names.memo = QStringLiteral("DBEdit4");
    names.date = QStringLiteral("DBEdit10");
    names.memoCaption = QStringLiteral("备   注");
    names.mannerCaption = QStringLiteral("入库方式");
    names.mannerField = QStringLiteral("goin_rukufangshi");
    names.mannerList = DM ? DM->DS_RuKuManner : nullptr;
    names.mannerListField = QStringLiteral("rkma_typename");
    names.supplier = m_supplierEdit;
    buildQuantityRow(1, 0, names);

    // The supplier list lies over the page, below the supplier edit.
    DBGrid3 = addPartnerPopup(m_supplierEdit, DS_Supplier,
                              DbGridColumn(QStringLiteral("supp_company"), QStringLiteral("供应商"), 220),
                              [this] { DBEdit5Change(); }, [this] { DBGrid3CellClick(); });

    FormCreate();
}

StockRule StockInWindow::stockRule() const
{
    return StockRule::stockIn(inputs().goodsTable);
}

// Until a document is made or loaded, the line editors and the supplier popup stay hidden.
void StockInWindow::afterCreate()
{
    // The line editors appear once a document is made or loaded.
    setLineEditorsVisible(false);
    DBGrid3->hide();
}

void StockInWindow::closeMore()
{
    DBGrid3->hide();
    Q_Supplier->close();
}

// A New starts with the editors, popup, number and print hidden; afterNew shows the number once
// the header is stored, and beforeInsertLines shows the rest.
void StockInWindow::beforeNew()
{
    setLineEditorsVisible(false);
    DBGrid3->hide();
    setNumberVisible(false);
    setPrintOffered(false);
}

// The number and its caption show once the new header is stored.
void StockInWindow::afterNew()
{
    setNumberVisible(true);
}

void StockInWindow::beforeInsertLines()
{
    setLineEditorsVisible(true);
    setNumberVisible(true);
    setPrintOffered(true);
}

void StockInWindow::documentOpened()
{
    setLineEditorsVisible(true);
    setNumberVisible(true);
}

void StockInWindow::fillNewLine(Dataset& line, const QString& number, const QString& goods)
{
    StockDocumentWindow::fillNewLine(line, number, goods);
    // Every new stock-in line gets this fixed manner, written over whatever the base fill put
    // there.
    line.fieldByName(QStringLiteral("goin_rukufangshi"))->setAsString(QStringLiteral("生产入库"));
}

// Nothing typed: nothing to save.
bool StockInWindow::startLineSave()
{
    // Only a line already in edit is saved, unlike stock-out, which puts a browsed line into edit.
    return Q_GoodsInfo->isEditing();
}

void StockInWindow::deleteLine()
{
    // A stock-in line goes only after its quantity was saved as 0.
    const bool line = Q_GoodsInfo->isActive() && !Q_GoodsInfo->isEmpty();
    const QString saved = line ? Q_GoodsInfo->fieldByName(inputs().quantityField)->asString() : QString();
    if (lineUnsaved() || saved != QStringLiteral("0")) {
        say(notDeletableText());
        return;
    }
    if (!confirmDelete())
        return;
    try {
        // Refused unless the stored quantity is 0.
        StockMovement::deleteLine(*Q_GoodsInfo, stockRule(), false);
    } catch (const StockError& e) {
        say(e.message());
        return;
    } catch (...) {
        failWith(descriptor().names.lineDeleteFailure);
        return;
    }
    // Refreshes Edit1 for the row that is current after the deletion.
    lineScrolled();
}

void StockInWindow::quantityEnterPressed()
{
    DBEdit3KeyPress(QLatin1Char('\r'));
}

void StockInWindow::DBEdit3KeyPress(QChar key)
{
    // Enter goes on to the save button, so that lines can be typed one
    // after another.
    if (key == QLatin1Char('\r'))
        Button1->setFocus();
}

void StockInWindow::quantityFocusChanged(bool focused)
{
    // Focus in turns the edit lime; focus out restores it.
    focused ? DBEdit3Enter() : DBEdit3Exit();
}

// The quantity edit turns lime while it has the focus.
void StockInWindow::DBEdit3Enter()
{
    QPalette p = m_qtyEdit->palette();
    p.setColor(QPalette::Base, QColor(0, 255, 0));
    m_qtyEdit->setPalette(p);
}

void StockInWindow::DBEdit3Exit()
{
    QPalette p = m_qtyEdit->palette();
    // The colour restored is DBEdit1's active Base colour, not one remembered on focus in.
    p.setColor(QPalette::Base, DBEdit1->palette().color(QPalette::Active, QPalette::Base));
    m_qtyEdit->setPalette(p);
}

void StockInWindow::DBEdit5Change()
{
    // Without an open document the supplier search does not run.
    if (!documentOpen())
        return;
    // A substring of the company name, matched without regard to case.
    searchPartners(*Q_Supplier, QStringLiteral("supplier"), {QStringLiteral("supp_company")}, m_supplierEdit->text());
}

void StockInWindow::DBEdit5Click()
{
    // A click on the supplier edit toggles the popup.
    if (DBGrid3->isVisible()) {
        DBGrid3->hide();
        return;
    }
    // The popup is placed just below the edit, in TabSheet2's coordinates, then pulled back inside
    // the page. Example: the edit at x 700, a popup 300 wide and a page 800 wide give 700 + 300 >
    // 800, so x becomes 500; clamped at 0.
    const QPoint below = m_supplierEdit->mapTo(TabSheet2, QPoint(0, m_supplierEdit->height()));
    int x = below.x();
    if (x + DBGrid3->width() > TabSheet2->width())
        x = std::max(0, TabSheet2->width() - DBGrid3->width());
    int y = below.y();
    // If the popup would run past the bottom of the page, it is placed above the edit instead.
    if (y + DBGrid3->height() > TabSheet2->height())
        y = std::max(0, m_supplierEdit->mapTo(TabSheet2, QPoint(0, 0)).y() - DBGrid3->height());
    DBGrid3->move(x, y);
    DBGrid3->show();
    DBGrid3->raise();
}

void StockInWindow::DBGrid3CellClick()
{
    // A line exists if one is being edited, even a new unsaved one, or the dataset has rows; the
    // supplier list must also have a current row.
    const bool haveLine = Q_GoodsInfo->isActive() && (Q_GoodsInfo->isEditing() || !Q_GoodsInfo->isEmpty());
    if (haveLine && Q_Supplier->isActive() && !Q_Supplier->isEmpty()) {
        // The copied supplier leaves the line in edit, to be stored by Save.
        Q_GoodsInfo->edit();
        // Cut to the column's width (15 Chinese characters) when copied in.
        Q_GoodsInfo->fieldByName(kSupplierField)
            ->setAsString(Q_Supplier->fieldByName(QStringLiteral("supp_company"))->asString());
    }
    DBGrid3->hide();
}

bool StockInWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The press is not consumed, so the edit still receives the click after the popup toggles.
    if (watched == m_supplierEdit && event->type() == QEvent::MouseButtonPress)
        guard([this] { DBEdit5Click(); });
    return StockDocumentWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- stock-out

StockOutWindow::StockOutWindow(const DocumentDescriptor& descriptor, const StockLineInputs& inputs, QWidget* parent)
    : StockDocumentWindow(descriptor, inputs, parent)
{
    T_OutStock = headerDataset();
    DS_OutStock = DS_Header;
    EditorNames names;
    names.quantity = QStringLiteral("DBEdit2");
    names.memo = QStringLiteral("DBEdit3");
    names.date = QStringLiteral("DBEdit5");
    names.memoCaption = QStringLiteral("备  注");
    names.mannerCaption = QStringLiteral("出库方式");
    names.mannerField = QStringLiteral("goin_chukufangshi");
    names.mannerList = DM ? DM->DS_ChuKuManner : nullptr;
    names.mannerListField = QStringLiteral("ckma_typename");
    // Stock-out has no goods info row and no supplier, so the quantity row starts at row 0.
    buildQuantityRow(0, 0, names);
    FormCreate();
}

StockRule StockOutWindow::stockRule() const
{
    return StockRule::stockOut(inputs().goodsTable);
}

bool StockOutWindow::startLineSave()
{
    // An empty dataset with no pending insert has nothing to save; otherwise the current line is
    // put into edit, so a line that is only browsed can be saved again.
    if (Q_GoodsInfo->isEmpty() && !Q_GoodsInfo->isEditing())
        return false;   // no line to save
    Q_GoodsInfo->edit();
    return true;
}

void StockOutWindow::saveRefused(const StockError& e)
{
    // Not enough stock: the line goes back to its saved quantity.
    if (e.reason() == StockError::Reason::InsufficientStock && Q_GoodsInfo->isEditing())
        Q_GoodsInfo->cancel();
    else
        StockDocumentWindow::saveRefused(e);
}

void StockOutWindow::deleteLine()
{
    // Unlike stock-in, a stock-out line of any quantity may be deleted; only an unsaved line is
    // refused with a message, and no line at all returns silently.
    if (lineUnsaved()) {
        say(kSaveBeforeDelete);
        return;
    }
    if (!Q_GoodsInfo->isActive() || Q_GoodsInfo->isEmpty())
        return;
    if (!confirmDelete())
        return;
    try {
        // The stored quantity goes back into stock in the same transaction.
        StockMovement::deleteLine(*Q_GoodsInfo, stockRule(), true);
    } catch (const StockError& e) {
        say(e.message());
        return;
    } catch (...) {
        failWith(descriptor().names.lineDeleteFailure);
        return;
    }
    lineScrolled();
}

// The stock-out form reads this window's header (T_OutStock) and lines
// (Q_GoodsInfo) by their names, so every stock-out window prints the
// document it has on show.
void StockOutWindow::print()
{
    if (lineUnsaved()) {
        say(kSaveBeforePrint);
        return;
    }
    ReportWindow report(QStringLiteral("TfrmRDOutstock"), this);
    report.preview();
}

QList<Bookmark> StockOutWindow::pickedOrder(QueryDataset& picker, QList<Bookmark> picked)
{
    // Picked bookmarks are sorted by their picker row, so the lines follow the grid order rather
    // than the order of picking. Example: rows 5, 2, 9 become 2, 5, 9.
    std::stable_sort(picked.begin(), picked.end(),
                     [&picker](const Bookmark& a, const Bookmark& b) { return picker.rowOf(a) < picker.rowOf(b); });
    return picked;
}

void StockOutWindow::afterNew()
{
    // Stock-out offers print once New has stored the header; stock-in waits until lines are
    // inserted.
    setPrintOffered(true);
}

void StockOutWindow::quantityEnterPressed()
{
    DBEdit2KeyPress(QLatin1Char('\r'));
}

bool StockOutWindow::memoEnterPressed()
{
    // Always reports the key as taken, so Enter in the memo never reaches the edit itself.
    DBEdit3KeyPress(QLatin1Char('\r'));
    return true;
}

void StockOutWindow::DBEdit2KeyPress(QChar key)
{
    if (key != QLatin1Char('\r'))
        return;
    // Enter goes to the memo unless quantityEnterGoesToMemo returns false or the window has no
    // memo row; then it goes to Save.
    if (quantityEnterGoesToMemo() && m_memoEdit)
        m_memoEdit->setFocus();
    else
        Button1->setFocus();
}

void StockOutWindow::DBEdit3KeyPress(QChar key)
{
    // Enter in the remark goes on to the save button.
    if (key == QLatin1Char('\r'))
        Button1->setFocus();
}

} // namespace lc
