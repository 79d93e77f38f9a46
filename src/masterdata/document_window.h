#pragma once
// DocumentWindow: one design for every numbered document made of a header
// and lines (the stock documents; later orders, delivery notes, receipts).
// It sits beside the goods picker it opens, so every window family that
// needs it (stock, trade) links it without linking another family.
//
// A list page shows every line of every document of the kind (read once when
// the window opens, or, when the database could not give it then, with the
// user's next action: see openDatasets()); a double click loads that line's
// document onto the detail page. The detail page shows one document: its number (the header
// row), its lines, and below them the editors of the current line, which the
// window family adds (lineEditorBox()).
//
// New takes the next number from the kind's counter and stores the header
// with it (one transaction with the counter raise); Insert lines adds one
// line per goods chosen in the goods picker; Save and Delete are the
// family's (saveLine(), deleteLine()). When the window closes, a document
// that its own New made and that still has no lines is deleted and its
// number given back.
//
// The window keeps its own state (a line unsaved, the header unsaved, a
// document on show, print offered) in members, follows the datasets' state
// into them, and sets the enabled buttons from them.
//
// Configured by a DocumentDescriptor (tables, counter, names, grid columns,
// tools); differences of behaviour are the virtual hooks below. Hooks that
// FormCreate() calls dispatch to the class that calls FormCreate() (the
// family class, at the end of its constructor).
//
// The window is modal: the opener creates it with itself as owner, shows it
// through lc::Dialogs::instance().execModal() and deletes it afterwards.
#include "data/data_source.h"
#include "data/dataset.h"
#include "datamodule/document_counter.h"
#include "ui/db_grid.h"
#include "ui/list_detail_window.h"
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace lc {

class DbEdit;
class PageControl;
class QueryDataset;

// Tables and columns. Every statement is fixed text; values are parameters.
struct DocumentTables {
    QString headerTable;                      // "crukugoods"
    QString numberColumn;                     // the header's number: "rkgo_no"
    QString headerDateColumn;                 // set to today by New ("" = none)
    QString lineTable;                        // "crukugoodsinfo"
    QString lineNumberColumn;                 // the line's document number: "goin_no"
    QString lineGoodsColumn;                  // the line's goods number: "goin_ourserial"
    QString lineDateColumn;                   // new lines get today ("" = none)
    QString headerSql;                        // the header dataset when the window opens
    QString listSql;                          // every line of the kind, for the list page
    QString pickerSql = QStringLiteral("select * from goodsdetail");   // the goods picker's rows
    QVariantList pickerParams;
};

// The counter the documents are numbered from.
struct DocumentNumbering {
    QString category;                         // "CRK"
    DocumentCounter::Form form = DocumentCounter::Form::SixDigits;
    bool correctionPanel = false;             // "修正编号" opens the editable counter panel
};

// Object names, captions and the window's own refusal texts.
struct DocumentNames {
    QString objectName;                       // "frmRuku"
    QString caption;                          // window title
    ListDetailPages pages;                    // page control and tab captions
    QString listTitle, detailTitle;           // title labels of the two pages
    QString headerDataset, headerSource;      // "T_InStock", "DS_InStock"
    QString lineDataset = QStringLiteral("Q_GoodsInfo");
    QString lineSource = QStringLiteral("DS_GoodsInfo");
    QString listDataset = QStringLiteral("Q_GoodsInfolb");
    QString listSource;                       // "DS_Goodsinfolb"
    QString numberEdit = QStringLiteral("DBEdit1");   // object name of the number edit
    QString newFailure;                       // New refused: the number was taken meanwhile
    QString insertUnsaved;                    // Insert lines while a line is unsaved
    QString insertFailure;                    // Insert lines while the header is unsaved
    // The window's own texts for a failure it cannot name more closely (a
    // refused write), shown with the cause beneath it; "" = none, the
    // failure's own wording is shown.
    QString lineInsertFailure;                // storing a picked goods as a line failed
    QString lineSaveFailure;                  // saving the current line failed
    QString lineDeleteFailure;                // deleting the current line failed
};

// Buttons the tool bar has besides New, Insert, Delete, Save, Query, Exit.
struct DocumentTools {
    bool print = true;                        // s_dayin
};

struct DocumentDescriptor {
    DocumentTables tables;
    DocumentNumbering counter;
    DocumentNames names;
    QList<DbGridColumn> lineColumns;          // columns of the list grid and the line grid
    DocumentTools tools;
};

class DocumentWindow : public ListDetailWindow {
    Q_OBJECT
public:
    DocumentWindow(const DocumentDescriptor& descriptor, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    const DocumentDescriptor& descriptor() const { return m_desc; }

    // ---- datasets ----
    QueryDataset* headerDataset() const { return m_header; }
    QueryDataset* lines() const { return m_lines; }
    QueryDataset* list() const { return m_list; }
    DocumentCounter* counter() const { return m_counter; }
    TableDataset* T_Serial = nullptr;      // the kind's counter row
    DataSource* DS_Header = nullptr;
    DataSource* DS_Lines = nullptr;
    DataSource* DS_List = nullptr;
    DataSource* DS_Serial = nullptr;       // correction panel only

    // ---- controls ----
    QToolButton* s_xinjian = nullptr;
    QToolButton* s_charuhang = nullptr;
    QToolButton* s_shanchuhang = nullptr;
    QToolButton* s_baocun = nullptr;
    QToolButton* s_dayin = nullptr;        // nullptr where the window has no print button
    QToolButton* s_chaxun = nullptr;
    QToolButton* s_tuichu = nullptr;
    QToolButton* SpeedButton1 = nullptr;   // "修正编号" (correction panel)
    PageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;          // list page
    QWidget* TabSheet2 = nullptr;          // detail page
    DbGrid* DBGrid1 = nullptr;             // list grid
    DbGrid* DBGrid2 = nullptr;             // line grid
    DbEdit* DBEdit1 = nullptr;             // document number
    QWidget* Panel1 = nullptr;             // counter panel
    DbEdit* DBEdit9 = nullptr;             // counter value in the panel
    QPushButton* Button2 = nullptr;        // "确认修改"

    // ---- the window's state ----
    bool lineUnsaved() const { return m_lineUnsaved; }
    bool headerUnsaved() const { return m_headerUnsaved; }
    // A document made by New or loaded from the list is on show (lines may
    // be inserted and deleted).
    bool documentOpen() const { return m_documentOpen; }
    // The number of the document on show ("" when none).
    QString numberOnShow() const;
    // The document on show is one the window owns: its own New made it.
    // While it has no lines, it is removed and its number given back at
    // close (and, where dropsEmptyOnLeave(), when the user leaves it).
    virtual bool ownsShownHeader() const;

public slots:
    // ---- window ----
    // Opens the window's datasets. One that cannot be read now (the
    // database out of reach) is told once and opened by openDatasets() at
    // the user's next action.
    void FormCreate();
    // True when the page may change (the header has no unsaved edit, or the
    // user chose to discard it).
    bool PageControl1Changing();
    // True when an unsaved header edit keeps the page (the user said No).
    bool SaveNot();

    // ---- tool bar ----
    void s_xinjianClick();
    void s_charuhangClick();
    void s_shanchuhangClick();
    void s_baocunClick();
    void s_dayinClick();
    void s_chaxunClick();
    void s_tuichuClick();
    void SpeedButton1Click();
    void Button2Click();

    // ---- grids ----
    void DBGrid1DblClick();                // opens the document of the list line
    void DBGrid2Enter();                   // entering the line grid cancels an unsaved line

protected:
    // ---- hooks: the document's lifetime ----
    // Sets the new header's columns besides its number (default: today's
    // date into headerDateColumn).
    virtual void fillNewHeader(Dataset& header);
    // Sets a new line's columns for `goods` (default: document number, goods,
    // today's date into lineDateColumn).
    virtual void fillNewLine(Dataset& line, const QString& number, const QString& goods);
    // The order in which picked goods become lines (default: as picked).
    virtual QList<Bookmark> pickedOrder(QueryDataset& picker, QList<Bookmark> picked) { (void)picker; return picked; }
    // Refuses (throws DataError) a post of a line the window did not make
    // through its own steps. Default: a line without goods is never stored.
    virtual void checkLinePost(Dataset& line);
    // For checkLinePost: refuses a post of an existing line that the window
    // did not make itself and that changes one of the `guarded` numbers
    // (quantities reach the database only through Save, with what they move).
    void refuseUnsavedChanges(Dataset& line, const QStringList& guarded) const;

    // ---- the partner named in the header (customer or supplier) ----
    // A read-only dataset for the partner list, named `name` ("Q_Customer"),
    // and in `partnerSource` its data source ("DS_Customer"). With a `table`
    // it lists every row of it and opens with the window's datasets
    // (openDatasets()); without, it stays closed until a search fills it.
    QueryDataset* addPartnerList(const QString& name, const QString& table, DataSource*& partnerSource);
    // Fills `partners` with the rows of `table` where any of `columns`
    // contains `text` (case ignored, the text matched as it is).
    static void searchPartners(QueryDataset& partners, const QString& table, const QStringList& columns,
                               const QString& text);
    // Writes the partner on show in `partners` (its `column`) into the
    // header's `headerColumn`. False, writing nothing, without a partner on
    // show or a document open.
    bool takePartner(QueryDataset& partners, const QString& column, const QString& headerColumn);
    // The sales price of `goods` for a new line (0 when it has none).
    static double goodsPrice(Database& db, const QString& goods);

    // ---- hooks: the tool bar ----
    virtual void saveLine() = 0;           // Save
    virtual void deleteLine() = 0;         // Delete
    // Print: nothing by default.
    virtual void print() {}
    // The window's query window (created with this window as owner); none
    // by default, then s_chaxun does nothing.
    virtual QWidget* createQueryWindow() { return nullptr; }
    // What s_chaxun does: by default shows the query window modally.
    virtual void runQuery();
    // New refused before anything else is checked: shows the window's
    // message and returns true (default: never).
    virtual bool refuseNew() { return false; }
    // A refusal of Insert lines after the common ones (no unsaved line, a
    // stored header on show): the text to show, or "" (default).
    virtual QString insertRefusal() const { return {}; }
    // Whether s_baocun is offered (default: while a line is unsaved).
    virtual bool saveOffered() const { return m_lineUnsaved; }
    // Whether an owned document without lines goes as soon as the user
    // leaves it (New, opening another document), not only at close.
    // Default: no, it stays stored until the window closes.
    virtual bool dropsEmptyOnLeave() const { return false; }

    // ---- hooks: what the window shows at each step ----
    virtual void afterCreate() {}          // FormCreate done
    virtual void beforeNew() {}            // New accepted, before the number is taken
    virtual void afterNew() {}             // the new header is on show
    virtual void beforeInsertLines() {}    // Insert lines accepted
    virtual void documentOpened() {}       // a document was loaded from the list
    virtual void linesInserted() {}        // picked lines stored and on show, the first of them current
    virtual void listGridEntered() {}      // the list grid got the focus
    virtual void lineScrolled() {}         // the line dataset moved or reloaded
    virtual void closeMore() {}            // close the family's own datasets

    // ---- for the family ----
    // The box below the line grid where the family puts the line editors.
    QFrame* lineEditorBox() const { return m_editorBox; }
    QGridLayout* lineEditorGrid() const { return m_editorGrid; }
    // The row of the number on the detail page ("编  号" and DBEdit1).
    QList<QWidget*> numberWidgets() const { return m_numberWidgets; }
    void setNumberVisible(bool visible);

    // ---- the line editors ----
    // An editor of `field` of the line on show, in the line editor box.
    DbEdit* lineEdit(const QString& objectName, const QString& field, bool readOnly = false);
    // Places `editor` with its caption at (row, column) of the editor grid;
    // the pair joins the line editors. Returns the caption.
    QLabel* addEditor(int row, int column, const QString& caption, QWidget* editor, int span = 1);
    // The line's own save button ("保  存", Button1, which saves as s_baocun
    // does) at the end of `row`; it joins the line editors, and the editor
    // columns share the width of the box. It is enabled while the line is
    // unsaved.
    QPushButton* addLineSave(int row);
    // The editors added above, with their captions: they show and hide
    // together.
    QList<QWidget*> lineEditors() const { return m_editors; }
    void setLineEditorsVisible(bool visible);

    // ---- the header row ----
    // A row of header editors below the number row ("PanelHeader"): begun
    // by beginHeaderRow(), filled with headerEdit(), closed by endHeaderRow()
    // with the header's save button.
    void beginHeaderRow();
    // An editor of `field` of the header, after its caption.
    DbEdit* headerEdit(const QString& objectName, const QString& field, const QString& caption);
    // Ends the row with "保  存" (SpeedButton6), which calls `onSave`, and
    // puts it below the number row. Returns the button, which is enabled
    // while the header is unsaved.
    QPushButton* endHeaderRow(std::function<void()> onSave);
    QFrame* headerRow() const { return m_headerRow; }

    // ---- the partner pop-up ----
    // The partner list that lies over the detail page, hidden until the
    // family shows it below `edit`: a read-only grid "DBGrid3" over
    // `partners` with the one `column`. Typing in `edit` calls `onSearch`, a
    // click on a row `onPick`; the window's event filter sees the edit's
    // events. With a `frameName` the grid sits in a frame of that name,
    // which is then what shows and hides (the grid's parent).
    DbGrid* addPartnerPopup(DbEdit* edit, DataSource* partners, const DbGridColumn& column,
                            std::function<void()> onSearch, std::function<void()> onPick,
                            const QString& frameName = QString());

    // A tool bar button of the family, placed before s_tuichu.
    QToolButton* addFamilyTool(const QString& objectName, const QString& caption, QStyle::StandardPixmap icon,
                               std::function<void()> handler);
    // Opens what of the window's datasets is not open: the header with the
    // lines of the document on show, the counter, the list and the partner
    // list. Run at creation and first thing in every handler that works on
    // the window's data (New, Insert lines, Delete, Save, Print, the double
    // click on the list), so that a window whose datasets could not be read
    // (the database out of reach) goes on with the user's next action once
    // the database is back, without being opened again. A failure is the
    // database's own (connection lost), thrown on.
    void openDatasets();
    // Loads the document `number` onto the detail page, as a double click on
    // its list line does.
    void loadDocument(const QString& number);
    // The header dataset opened on the document `number` alone.
    void openHeader(const QString& number);
    // Re-reads the lines of the document on show.
    void reloadLines();
    // Sets the enabled buttons from the window's state.
    virtual void updateButtons();
    void setPrintOffered(bool on);
    // A post of the line dataset the window makes itself (while alive).
    class OwnPost {
    public:
        explicit OwnPost(DocumentWindow& w) : m_flag(w.m_ownPost), m_old(w.m_ownPost) { m_flag = true; }
        ~OwnPost() { m_flag = m_old; }
        OwnPost(const OwnPost&) = delete;
        OwnPost& operator=(const OwnPost&) = delete;

    private:
        bool& m_flag;
        bool m_old;
    };
    bool ownPost() const { return m_ownPost; }
    // The delete question; true when the user said Yes.
    static bool confirmDelete();
    static void say(const QString& text);
    // Inside a catch block: shows the window's own `text` for this failure
    // with the cause beneath it and logs the cause (showCurrentFailure);
    // with an empty `text` the failure goes on to the handler's guard.
    static void failWith(const QString& text);

    // Insert lines after the refusals: by default one line per goods chosen
    // in the goods picker (fillNewLine sets its columns). A kind whose lines
    // are picked from elsewhere (receipt lines from open order lines) brings
    // its own picker.
    virtual void insertPicked();
    // After Insert lines stored the picked lines: shows the document's lines
    // again with the first of the new ones (`firstNewId`) current, so that
    // the quantity typed next lands on it and not on a saved line, then
    // calls linesInserted().
    void showInsertedLines(const QVariant& firstNewId);
    // After lines were added with their quantities (from a bill of
    // materials): shows the document's lines again from its first line.
    void showLinesFromFirst();

    bool pageMayChange() override;
    void giveBack() override;
    void closeDatasets() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDatasets();
    void buildToolBar();
    void buildListPage();
    void buildDetailPage();
    QWidget* buildCounterPanel(QWidget* parent);
    // A DataError of New that means a header with its number is stored already.
    bool numberTaken(const QString& number) const;
    // reloadLines() after a refused New; a failure of it is logged, not
    // shown, so that the refusal is what the user is told.
    void reloadLinesAfterRefusal();

    DocumentDescriptor m_desc;
    QueryDataset* m_header = nullptr;
    QueryDataset* m_lines = nullptr;
    QueryDataset* m_list = nullptr;
    QueryDataset* m_partners = nullptr;    // addPartnerList() with a table
    DocumentCounter* m_counter = nullptr;
    QFrame* m_editorBox = nullptr;
    QHBoxLayout* m_toolRow = nullptr;
    QGridLayout* m_editorGrid = nullptr;
    QList<QWidget*> m_numberWidgets;
    QList<QWidget*> m_editors;
    QFrame* m_headerRow = nullptr;
    QPushButton* m_lineSave = nullptr;     // Button1 (addLineSave)
    QPushButton* m_headerSave = nullptr;   // SpeedButton6 (endHeaderRow)

    bool m_lineUnsaved = false;
    bool m_headerUnsaved = false;
    bool m_documentOpen = false;           // a document made by New or loaded from the list
    bool m_printOffered = false;
    bool m_ownPost = false;
};

} // namespace lc
