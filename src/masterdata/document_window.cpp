#include "masterdata/document_window.h"

#include "masterdata/Formsearchgoods.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/edit_helpers.h"
#include "ui/exception_handler.h"
#include "ui/page_control.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace lc {

namespace {

const QString kSaveFirstNew = QStringLiteral("先按保存按钮，进行保存后在新建");
const QString kSaveLineFirstNew = QStringLiteral("先按商品信息的保存按钮，进行保存后在新建");
const QString kNoDocument = QStringLiteral("请先新建订单，然后再添加商品");
const QString kAskDelete = QStringLiteral("您确定要删除吗？");
const QString kWarning = QStringLiteral("警告");
const QString kNotSavedCannotMove =
    QStringLiteral("修改不成功，数据没有保存不能移动，请重新修改你要修改的数据保存后才能移动");

QLabel* pageTitle(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("title"));
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QueryDataset* dataset(QObject* owner, const QString& name)
{
    auto* d = new QueryDataset(owner);
    d->setObjectName(name);
    return d;
}

DataSource* source(QObject* owner, Dataset* d, const QString& name)
{
    auto* s = new DataSource(d, owner);
    s->setObjectName(name);
    return s;
}

} // namespace

// ---------------------------------------------------------------- creation

DocumentWindow::DocumentWindow(const DocumentDescriptor& descriptor, QWidget* parent)
    : ListDetailWindow(parent), m_desc(descriptor)
{
    setObjectName(m_desc.names.objectName);
    setWindowTitle(m_desc.names.caption);
    buildDatasets();
    buildToolBar();
    createPages(m_desc.names.pages);
    PageControl1 = pageControl();
    TabSheet1 = listPage();
    TabSheet2 = detailPage();
    buildListPage();
    buildDetailPage();
    resize(980, 620);
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::buildDatasets()
{
    const DocumentNames& n = m_desc.names;
    m_header = dataset(this, n.headerDataset);
    DS_Header = source(this, m_header, n.headerSource);
    m_lines = dataset(this, n.lineDataset);
    DS_Lines = source(this, m_lines, n.lineSource);
    m_list = dataset(this, n.listDataset);
    m_list->setReadOnly(true);
    DS_List = source(this, m_list, n.listSource);

    m_counter = new DocumentCounter(m_desc.counter.category, this, nullptr, m_desc.counter.form);
    T_Serial = m_counter->dataset();
    if (m_desc.counter.correctionPanel)
        DS_Serial = source(this, T_Serial, QStringLiteral("DS_Serial"));

    // The header moved: show its lines.
    m_header->afterScroll = [this](Dataset&) { reloadLines(); };
    m_lines->afterScroll = [this](Dataset&) { lineScrolled(); };
    m_list->afterScroll = [this](Dataset&) { lineScrolled(); };
    m_lines->beforePost = [this](Dataset& ds) { checkLinePost(ds); };
    // The window's state follows the datasets; the buttons follow the state.
    connectGuarded(m_lines, &Dataset::stateChanged, this, [this] {
        m_lineUnsaved = m_lines->isEditing();
        updateButtons();
    });
    connectGuarded(m_header, &Dataset::stateChanged, this, [this] {
        m_headerUnsaved = m_header->isEditing();
        updateButtons();
    });
}

void DocumentWindow::buildToolBar()
{
    QHBoxLayout* row = createToolBar(QStringLiteral("ToolBar1"));
    m_toolRow = row;
    s_xinjian = addTool(row, QStringLiteral("s_xinjian"), QStringLiteral("新建"), QStyle::SP_FileIcon,
                        [this] { s_xinjianClick(); });
    s_charuhang = addTool(row, QStringLiteral("s_charuhang"), QStringLiteral("插入行"),
                          QStyle::SP_FileDialogDetailedView, [this] { s_charuhangClick(); });
    s_shanchuhang = addTool(row, QStringLiteral("s_shanchuhang"), QStringLiteral("删除行"), QStyle::SP_TrashIcon,
                            [this] { s_shanchuhangClick(); });
    s_baocun = addTool(row, QStringLiteral("s_baocun"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton,
                       [this] { s_baocunClick(); });
    if (m_desc.tools.print)
        s_dayin = addTool(row, QStringLiteral("s_dayin"), QStringLiteral("打印"), QStyle::SP_FileDialogContentsView,
                          [this] { s_dayinClick(); });
    s_chaxun = addTool(row, QStringLiteral("s_chaxun"), QStringLiteral("查询"), QStyle::SP_FileDialogInfoView,
                       [this] { s_chaxunClick(); });
    if (m_desc.counter.correctionPanel)
        SpeedButton1 = addTool(row, QStringLiteral("SpeedButton1"), QStringLiteral("修正编号"),
                               QStyle::SP_BrowserReload, [this] { SpeedButton1Click(); });
    s_tuichu = addTool(row, QStringLiteral("s_tuichu"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton,
                       [this] { s_tuichuClick(); });
    row->addStretch(1);
    updateButtons();
}

QToolButton* DocumentWindow::addFamilyTool(const QString& objectName, const QString& caption,
                                           QStyle::StandardPixmap icon, std::function<void()> handler)
{
    QToolButton* b = addTool(m_toolRow, objectName, caption, icon, std::move(handler));
    // addTool appends; the family's buttons go before the exit button.
    m_toolRow->removeWidget(b);
    m_toolRow->insertWidget(m_toolRow->indexOf(s_tuichu), b);
    return b;
}

void DocumentWindow::buildListPage()
{
    auto* col = new QVBoxLayout(TabSheet1);
    col->setContentsMargins(6, 6, 6, 6);
    col->addWidget(pageTitle(TabSheet1, m_desc.names.listTitle));
    if (m_desc.counter.correctionPanel)
        col->addWidget(buildCounterPanel(TabSheet1));

    DBGrid1 = new DbGrid(TabSheet1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(DS_List);
    DBGrid1->setColumns(m_desc.lineColumns);
    col->addWidget(DBGrid1, 1);
    connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    DBGrid1->installEventFilter(this);
}

QWidget* DocumentWindow::buildCounterPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    Panel1 = panel;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("序号数"), panel));
    DBEdit9 = new DbEdit(panel);
    DBEdit9->setObjectName(QStringLiteral("DBEdit9"));
    DBEdit9->setDataSource(DS_Serial, QStringLiteral("Seri_Num"));
    DBEdit9->setMaximumWidth(120);
    row->addWidget(DBEdit9);
    Button2 = new QPushButton(QStringLiteral("确认修改"), panel);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    row->addWidget(Button2);
    row->addStretch(1);
    panel->hide();
    return panel;
}

void DocumentWindow::buildDetailPage()
{
    QWidget* page = TabSheet2;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(6, 6, 6, 6);
    col->addWidget(pageTitle(page, m_desc.names.detailTitle));

    // Number of the document on show.
    auto* numberRow = new QHBoxLayout;
    auto* numberLabel = new QLabel(QStringLiteral("编  号"), page);
    numberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBEdit1 = new DbEdit(page);
    DBEdit1->setObjectName(m_desc.names.numberEdit);
    DBEdit1->setDataSource(DS_Header, m_desc.tables.numberColumn);
    DBEdit1->setEnabled(false);
    DBEdit1->setFixedWidth(140);
    numberRow->addWidget(numberLabel);
    numberRow->addWidget(DBEdit1);
    numberRow->addStretch(1);
    col->addLayout(numberRow);
    m_numberWidgets = {numberLabel, DBEdit1};

    DBGrid2 = new DbGrid(page);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);
    DBGrid2->setRowSelect(true);
    DBGrid2->setDataSource(DS_Lines);
    DBGrid2->setColumns(m_desc.lineColumns);
    col->addWidget(DBGrid2, 1);
    DBGrid2->installEventFilter(this);

    m_editorBox = new QFrame(page);
    m_editorBox->setObjectName(QStringLiteral("Panel2"));
    m_editorBox->setFrameShape(QFrame::StyledPanel);
    m_editorGrid = new QGridLayout(m_editorBox);
    m_editorGrid->setHorizontalSpacing(6);
    m_editorGrid->setVerticalSpacing(4);
    col->addWidget(m_editorBox);
}

void DocumentWindow::setNumberVisible(bool visible)
{
    for (QWidget* w : std::as_const(m_numberWidgets))
        w->setVisible(visible);
}

// ---------------------------------------------------------------- for the family

DbEdit* DocumentWindow::lineEdit(const QString& objectName, const QString& field, bool readOnly)
{
    auto* e = new DbEdit(m_editorBox);
    e->setObjectName(objectName);
    e->setDataSource(DS_Lines, field);
    if (readOnly)
        e->setReadOnly(true);
    return e;
}

QLabel* DocumentWindow::addEditor(int row, int column, const QString& caption, QWidget* editor, int span)
{
    auto* l = new QLabel(caption, m_editorBox);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editorGrid->addWidget(l, row, column);
    m_editorGrid->addWidget(editor, row, column + 1, 1, span);
    m_editors << l << editor;
    return l;
}

QPushButton* DocumentWindow::addLineSave(int row)
{
    auto* b = new QPushButton(QStringLiteral("保  存"), m_editorBox);
    b->setObjectName(QStringLiteral("Button1"));
    b->setAutoDefault(false);
    m_editorGrid->addWidget(b, row, 7);
    m_editors << b;
    // The editors' columns (after their captions) take the spare width.
    for (int i = 1; i < 8; i += 2)
        m_editorGrid->setColumnStretch(i, 1);
    connectGuarded(b, &QPushButton::clicked, this, [this] { s_baocunClick(); });
    m_lineSave = b;
    return b;
}

void DocumentWindow::setLineEditorsVisible(bool visible)
{
    for (QWidget* w : std::as_const(m_editors))
        w->setVisible(visible);
}

void DocumentWindow::beginHeaderRow()
{
    m_headerRow = new QFrame(TabSheet2);
    m_headerRow->setObjectName(QStringLiteral("PanelHeader"));
    auto* row = new QHBoxLayout(m_headerRow);
    row->setContentsMargins(0, 0, 0, 0);
}

DbEdit* DocumentWindow::headerEdit(const QString& objectName, const QString& field, const QString& caption)
{
    auto* e = new DbEdit(m_headerRow);
    e->setObjectName(objectName);
    e->setDataSource(DS_Header, field);
    m_headerRow->layout()->addWidget(new QLabel(caption, m_headerRow));
    m_headerRow->layout()->addWidget(e);
    return e;
}

QPushButton* DocumentWindow::endHeaderRow(std::function<void()> onSave)
{
    auto* b = new QPushButton(QStringLiteral("保  存"), m_headerRow);
    b->setObjectName(QStringLiteral("SpeedButton6"));
    b->setAutoDefault(false);
    auto* row = static_cast<QHBoxLayout*>(m_headerRow->layout());
    row->addWidget(b);
    row->addStretch(1);
    connectGuarded(b, &QPushButton::clicked, this, std::move(onSave));
    // Below the number row, above the line grid.
    static_cast<QVBoxLayout*>(TabSheet2->layout())->insertWidget(2, m_headerRow);
    m_headerSave = b;
    return b;
}

DbGrid* DocumentWindow::addPartnerPopup(DbEdit* edit, DataSource* partners, const DbGridColumn& column,
                                        std::function<void()> onSearch, std::function<void()> onPick,
                                        const QString& frameName)
{
    QWidget* popup = nullptr;
    DbGrid* grid = nullptr;
    if (frameName.isEmpty()) {
        grid = new DbGrid(TabSheet2);
        popup = grid;
    } else {
        auto* frame = new QFrame(TabSheet2);
        frame->setObjectName(frameName);
        frame->setFrameShape(QFrame::StyledPanel);
        auto* col = new QVBoxLayout(frame);
        col->setContentsMargins(0, 0, 0, 0);
        grid = new DbGrid(frame);
        col->addWidget(grid);
        popup = frame;
    }
    grid->setObjectName(QStringLiteral("DBGrid3"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setDataSource(partners);
    grid->setColumns({column});
    popup->resize(260, 180);
    popup->hide();
    connectGuarded(edit, &QLineEdit::textEdited, this, std::move(onSearch));
    connectGuarded(grid, &DbGrid::cellClicked, this, std::move(onPick));
    edit->installEventFilter(this);
    return grid;
}

// ---------------------------------------------------------------- window

// Called at the end of the family's constructor (an entry point, not a
// signal: it guards itself).
void DocumentWindow::FormCreate()
{
    guard([&] {
        m_header->close();
        m_header->setSql(m_desc.tables.headerSql);
        m_list->close();
        m_list->setSql(m_desc.tables.listSql);
        // What cannot be read now is read by the user's next action; the
        // window is set up all the same, and the failure told once.
        std::exception_ptr unread;
        try {
            openDatasets();
        } catch (...) {
            unread = std::current_exception();
        }
        showListPage();
        lineScrolled();
        afterCreate();
        updateButtons();
        if (unread)
            std::rethrow_exception(unread);
    });
}

void DocumentWindow::openDatasets()
{
    // The header's after-scroll step reads the lines of the document on show.
    if (!m_header->isActive())
        m_header->open();
    else if (!m_lines->isActive())
        reloadLines();
    m_counter->open();
    if (!m_list->isActive())
        m_list->open();
    if (m_partners && !m_partners->isActive())
        m_partners->open();
}

// A document that this window owns and that is still without lines is
// deleted and its number given back (only while nobody has taken a number
// since; otherwise it simply stays).
void DocumentWindow::giveBack()
{
    if (ownsShownHeader())
        m_counter->giveBack(numberOnShow(), m_desc.tables.headerTable, m_desc.tables.numberColumn,
                            m_desc.tables.lineTable, m_desc.tables.lineNumberColumn);
}

bool DocumentWindow::ownsShownHeader() const
{
    const QString number = numberOnShow();
    return !number.isEmpty() && number == m_counter->issuedNumber();
}

// Closing drops an unsaved line edit without a question.
void DocumentWindow::closeDatasets()
{
    m_lines->close();
    m_header->close();
    m_counter->close();
    m_list->close();
    closeMore();
}

bool DocumentWindow::pageMayChange()
{
    return !SaveNot();
}

bool DocumentWindow::PageControl1Changing()
{
    return pageMayChange();
}

bool DocumentWindow::SaveNot()
{
    return !askDiscardChanges(m_header);
}

// ---------------------------------------------------------------- state

QString DocumentWindow::numberOnShow() const
{
    if (!m_header->isActive() || (m_header->isEmpty() && !m_header->isEditing()))
        return {};
    return m_header->fieldByName(m_desc.tables.numberColumn)->asString();
}

void DocumentWindow::reloadLines()
{
    m_lines->close();
    // No document on show (or one without a number): no lines. The lines
    // come in the order they were made, whatever was written to them since.
    m_lines->setSql(QStringLiteral("select * from %1 where %2 = ? and %2 <> '' order by id")
                        .arg(m_desc.tables.lineTable, m_desc.tables.lineNumberColumn),
                    {numberOnShow()});
    m_lines->open();
    lineScrolled();
}

void DocumentWindow::updateButtons()
{
    // The family's own save buttons: the line's while it is unsaved, the
    // header row's while the header is.
    if (m_lineSave)
        m_lineSave->setEnabled(m_lineUnsaved);
    if (m_headerSave)
        m_headerSave->setEnabled(m_headerUnsaved);
    if (!s_baocun)
        return;
    s_baocun->setEnabled(saveOffered());
    s_charuhang->setEnabled(m_documentOpen);
    s_shanchuhang->setEnabled(m_documentOpen);
    if (s_dayin)
        s_dayin->setEnabled(m_printOffered);
}

void DocumentWindow::setPrintOffered(bool on)
{
    m_printOffered = on;
    updateButtons();
}

void DocumentWindow::checkLinePost(Dataset& line)
{
    // A line without goods (typed into an empty document) is never stored.
    if (line.fieldByName(m_desc.tables.lineGoodsColumn)->asString().isEmpty())
        throw DataError(kNotSavedCannotMove);
}

namespace {

// Whether a number field's value differs from what was read (empty and 0
// differ; equal numbers in other forms do not).
bool differs(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an != bn;
    return a.toDouble() != b.toDouble();
}

} // namespace

void DocumentWindow::refuseUnsavedChanges(Dataset& line, const QStringList& guarded) const
{
    if (ownPost() || line.state() == DatasetState::Insert)
        return;
    for (const QString& name : guarded) {
        Field* f = line.fieldByName(name);
        if (differs(f->value(), f->oldValue()))
            throw DataError(kNotSavedCannotMove);
    }
}

QueryDataset* DocumentWindow::addPartnerList(const QString& name, const QString& table, DataSource*& partnerSource)
{
    QueryDataset* d = dataset(this, name);
    d->setReadOnly(true);
    partnerSource = source(this, d, QStringLiteral("DS_") + name.mid(2));
    if (!table.isEmpty()) {
        d->setSql(QStringLiteral("select * from %1").arg(table));
        m_partners = d;
    }
    return d;
}

void DocumentWindow::searchPartners(QueryDataset& partners, const QString& table, const QStringList& columns,
                                    const QString& text)
{
    const Dialect& dialect = partners.database().dialect();
    QStringList conds;
    QVariantList params;
    for (const QString& c : columns) {
        conds << dialect.likeInsensitive(c, QStringLiteral("?"));
        params << Dialect::containsPattern(text);
    }
    partners.close();
    partners.setSql(QStringLiteral("select * from %1 where ").arg(table) + conds.join(QStringLiteral(" or ")), params);
    partners.open();
}

bool DocumentWindow::takePartner(QueryDataset& partners, const QString& column, const QString& headerColumn)
{
    if (!partners.isActive() || partners.isEmpty() || numberOnShow().isEmpty())
        return false;
    headerDataset()->edit();
    headerDataset()->fieldByName(headerColumn)->setValue(partners.fieldByName(column)->value());
    return true;
}

double DocumentWindow::goodsPrice(Database& db, const QString& goods)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(goodsprice, 0) FROM goodsdetail WHERE ourserial = ?"), {goods})
        .toDouble();
}

bool DocumentWindow::confirmDelete()
{
    return Dialogs::instance().question(kAskDelete, kWarning);
}

void DocumentWindow::say(const QString& text)
{
    Dialogs::instance().message(text);
}

void DocumentWindow::failWith(const QString& text)
{
    if (text.isEmpty())
        throw;
    showCurrentFailure(text);
}

// ---------------------------------------------------------------- tool bar

void DocumentWindow::s_xinjianClick()
{
    openDatasets();
    if (refuseNew())
        return;
    if (saveOffered()) {
        say(kSaveFirstNew);
        return;
    }
    if (m_lineUnsaved) {
        say(kSaveLineFirstNew);
        return;
    }
    // The empty document the window owns goes before the next one is made.
    if (dropsEmptyOnLeave())
        giveBack();
    beforeNew();
    showDetailPage();
    // Insert and delete are offered only once the new header is stored.
    m_documentOpen = false;
    updateButtons();

    // The number is read from the counter row under its lock in the
    // transaction that stores the header and raises the counter, so another
    // desk's New never refuses this one. On any failure neither is stored
    // and the refused header is not left on show.
    QString number;   // the number New tried ("" when it got no number)
    // The new header is added at the end of the header dataset, which reads
    // a header list read only in part to its end first. Only the document on
    // show is needed there (a refused New goes back to it): held alone, New
    // costs the same among any number of documents.
    if (m_header->isActive() && m_header->canFetchMore())
        openHeader(numberOnShow());
    try {
        m_counter->newDocument(*m_header, m_desc.tables.numberColumn, [this, &number] {
            number = m_header->fieldByName(m_desc.tables.numberColumn)->asString();
            fillNewHeader(*m_header);
        });
    } catch (const CounterError& e) {
        reloadLinesAfterRefusal();
        say(e.message());   // no room for the number: nothing was stored
        return;
    } catch (const DataError&) {
        reloadLinesAfterRefusal();
        // A header with the number is stored already (written without the
        // counter, or the counter set back by hand): the window's refusal.
        // Another refusal of the data is the same text with the cause
        // beneath it; a failure of the database itself (busy, connection
        // lost) its cause alone.
        if (numberTaken(number))
            say(m_desc.names.newFailure);
        else
            failWith(m_desc.names.newFailure);
        return;
    }

    // The new document on show: its header found by its number in one
    // short statement, however many documents there are (the header list
    // is shown only through its current row).
    openHeader(m_counter->issuedNumber());
    if (m_lines->params().value(0).toString() != numberOnShow())
        reloadLines();
    m_documentOpen = true;
    updateButtons();
    afterNew();
}

bool DocumentWindow::numberTaken(const QString& number) const
{
    if (number.isEmpty())
        return false;
    // When even that cannot be read, the original failure is what counts.
    try {
        return m_header->database()
                   .scalar(QStringLiteral("select count(*) from %1 where %2 = ?")
                               .arg(m_desc.tables.headerTable, m_desc.tables.numberColumn),
                           {number})
                   .toInt()
               > 0;
    } catch (const DataError&) {
        return false;
    }
}

void DocumentWindow::reloadLinesAfterRefusal()
{
    try {
        reloadLines();
    } catch (const DataError&) {
        // The database is still out of reach: the refusal of New is what the
        // user is told; the next document shown reads its lines.
        logCurrentException();
    }
}

void DocumentWindow::fillNewHeader(Dataset& header)
{
    if (!m_desc.tables.headerDateColumn.isEmpty())
        header.fieldByName(m_desc.tables.headerDateColumn)->setAsDate(QDate::currentDate());
}

void DocumentWindow::s_charuhangClick()
{
    openDatasets();
    if (m_lineUnsaved) {
        say(m_desc.names.insertUnsaved);
        return;
    }
    beforeInsertLines();
    // Lines always belong to a stored document.
    if (numberOnShow().isEmpty()) {
        say(kNoDocument);
        return;
    }
    if (m_headerUnsaved) {
        say(m_desc.names.insertFailure);
        return;
    }
    const QString refusal = insertRefusal();
    if (!refusal.isEmpty()) {
        say(refusal);
        return;
    }
    insertPicked();
}

// One line per goods chosen in the picker; the family's fillNewLine() sets
// its columns.
void DocumentWindow::insertPicked()
{
    const QString number = numberOnShow();
    std::unique_ptr<TfrmSearchGoods> f(new TfrmSearchGoods(this));
    f->Q_SearchGoods->close();
    f->Q_SearchGoods->setSql(m_desc.tables.pickerSql, m_desc.tables.pickerParams);
    f->Q_SearchGoods->open();
    if (Dialogs::instance().execModal(f.get()) != ModalOk)
        return;
    const QList<Bookmark> rows = pickedOrder(*f->Q_SearchGoods, f->selectedRows());
    if (rows.isEmpty())
        return;

    QVariant firstNewId;
    try {
        OwnPost posting(*this);
        for (const Bookmark& b : rows) {
            f->Q_SearchGoods->gotoBookmark(b);
            const QString goods = f->Q_SearchGoods->fieldByName(QStringLiteral("ourserial"))->asString();
            m_lines->append();
            fillNewLine(*m_lines, number, goods);
            m_lines->post();
            if (!firstNewId.isValid())
                firstNewId = m_lines->fieldByName(QStringLiteral("id"))->value();
        }
    } catch (...) {
        // The line that failed is not left in edit; the lines stored before
        // it stay, and the handler ends.
        if (m_lines->isEditing())
            m_lines->cancel();
        failWith(m_desc.names.lineInsertFailure);
        return;
    }
    f.reset();
    showInsertedLines(firstNewId);
}

void DocumentWindow::showInsertedLines(const QVariant& firstNewId)
{
    reloadLines();
    if (firstNewId.isNull() || !m_lines->locate(QStringLiteral("id"), firstNewId))
        m_lines->first();
    linesInserted();
}

void DocumentWindow::showLinesFromFirst()
{
    reloadLines();
    m_lines->first();
}

void DocumentWindow::fillNewLine(Dataset& line, const QString& number, const QString& goods)
{
    line.fieldByName(m_desc.tables.lineNumberColumn)->setAsString(number);
    line.fieldByName(m_desc.tables.lineGoodsColumn)->setAsString(goods);
    if (!m_desc.tables.lineDateColumn.isEmpty())
        line.fieldByName(m_desc.tables.lineDateColumn)->setAsDate(QDate::currentDate());
}

void DocumentWindow::s_baocunClick()
{
    openDatasets();
    saveLine();
}

void DocumentWindow::s_shanchuhangClick()
{
    openDatasets();
    deleteLine();
}

void DocumentWindow::s_dayinClick()
{
    openDatasets();
    print();
}

void DocumentWindow::s_chaxunClick()
{
    runQuery();
}

void DocumentWindow::runQuery()
{
    std::unique_ptr<QWidget> w(createQueryWindow());
    if (w)
        Dialogs::instance().execModal(w.get());
}

void DocumentWindow::s_tuichuClick()
{
    done(ModalCancel);
}

void DocumentWindow::SpeedButton1Click()
{
    if (Panel1)
        Panel1->show();
}

void DocumentWindow::Button2Click()
{
    if (!Panel1)
        return;
    // A counter moved by another window meanwhile: the correction is
    // refused, the panel shows the current value again.
    if (T_Serial->isEditing())
        m_counter->postCorrection();
    Panel1->hide();
}

// ---------------------------------------------------------------- grids

void DocumentWindow::DBGrid1DblClick()
{
    openDatasets();
    if (!m_list->isActive() || m_list->isEmpty())
        return;
    loadDocument(m_list->fieldByName(m_desc.tables.lineNumberColumn)->asString());
}

void DocumentWindow::openHeader(const QString& number)
{
    m_header->close();
    m_header->setSql(QStringLiteral("select * from %1 where %2 = ?")
                         .arg(m_desc.tables.headerTable, m_desc.tables.numberColumn),
                     {number});
    m_header->open();
}

void DocumentWindow::loadDocument(const QString& number)
{
    if (dropsEmptyOnLeave() && number != numberOnShow())
        giveBack();
    showDetailPage();
    openHeader(number);
    if (m_lines->params().value(0).toString() != numberOnShow() || !m_lines->isActive())
        reloadLines();
    m_documentOpen = true;
    m_printOffered = true;
    updateButtons();
    documentOpened();
}

void DocumentWindow::DBGrid2Enter()
{
    if (m_lines->isEditing()) {
        say(kNotSavedCannotMove);
        m_lines->cancel();
    }
}

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGrid2)
            guard([this] { DBGrid2Enter(); });
        else if (watched == DBGrid1)
            guard([this] { listGridEntered(); });
    }
    return ListDetailWindow::eventFilter(watched, event);
}

} // namespace lc
