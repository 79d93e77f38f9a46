#pragma once
// One window design for the two business-partner tables, customers and
// suppliers: a list page and a detail page over the table, a number for every
// new record from the shared counter, save, delete, search, the one-step
// counter correction "修正编号" and the give-back of an unused number when
// the window closes. TfrmCustomer and TfrmSupplier are thin configurations of
// it (PartnerConfig).
//
// The tool bar, the two pages, the unsaved-changes question and the close
// steps are the list-and-detail layer (ListDetailWindow) the document windows
// share.
//
// Numbering: New raises the counter at once and appends a record carrying the
// number; the window holds "a new record unsaved" from New until a save
// succeeds (the hidden mode flag `Edit1` shows it as "vimbrac"). When the
// window closes with it still set, the number is
// given back (the counter set back to it, only while it still stands right
// after it) and the record with that number is removed; when another window
// has moved the counter on, the number stays spent but the record is still
// removed, without any message. An empty number (the counter has run past
// six digits) is never given back and deletes nothing.
//
// Handlers are connected through lc::connectGuarded: a failure inside one
// stops the whole action and is shown once, by the guard of the signal.
#include "data/data_source.h"
#include "data/dataset.h"
#include "ui/db_grid.h"
#include "ui/list_detail_window.h"
#include <QStringList>
#include <functional>

class QToolButton;

namespace lc {

class DbEdit;
class DbLookupComboBox;
class DbMemo;
class DocumentCounter;
class ModeFlagEdit;
class PageControl;

struct PartnerConfig {
    enum class Search { Contains, Exact };

    QString objectName;          // "frmCustomer"
    QString caption;             // "客户基本信息"
    QString table;               // "customer"
    QString prefix;              // "cust_": every column but usecount carries it
    QString orderBy;             // list order: "id" / "supp_no"
    QString counterCategory;     // "KH" / "GYS"
    QString datasetName;         // "T_Customer"
    QString sourceName;          // "DS_Customer"
    QString pageControlName, listPageName, detailPageName;
    QString listPageCaption, detailPageCaption;
    QString zoneColumn;          // "cust_zonevalue" / "supp_zonenvalue"
    QString needColumn;          // "cust_need" / "supp_supply"
    QString mobileLabel, accountsLabel, needLabel, needHint, memoLabel;
    QList<DbGridColumn> listColumns;
    QString saveFailedText;
    Search search = Search::Contains;
    QStringList searchCaptions;  // items of the find dialog's field choice
    QStringList searchColumns;   // the column each item searches
    bool refreshAfterSave = false;   // re-read the list after the window's own posts
    bool centreOnOwner = false;      // else the centre of the screen
};

class PartnerWindow : public ListDetailWindow {
    Q_OBJECT
public:
    PartnerWindow(const PartnerConfig& config, QWidget* parent = nullptr);
    ~PartnerWindow() override;

    const PartnerConfig& config() const { return m_config; }
    // The number the last New handed out ("" before any New, or when the
    // counter had no room for six digits).
    QString newNumber() const { return m_newNumber; }
    DocumentCounter* counter() const { return m_counter; }

    // ---- datasets ----
    QueryDataset* list() const { return m_list; }   // T_Customer / T_Supplier
    DataSource* listSource() const { return m_source; }
    TableDataset* T_Serial;

    // ---- pages ----
    PageControl* pages;
    QWidget* listPage;
    QWidget* detailPage;
    DbGrid* DBGrid1;

    // ---- detail page (numbered by the position of the column in the table;
    // the two lookups and the two memos have names of their own) ----
    DbEdit* DBEdit1;    // number (read-only)
    DbEdit* DBEdit2;    // company
    DbEdit* DBEdit3;    // address
    DbEdit* DBEdit4;    // zip
    DbEdit* DBEdit5;    // web
    DbEdit* DBEdit6;    // contact
    DbEdit* DBEdit7;    // email
    DbEdit* DBEdit8;    // phone
    DbEdit* DBEdit10;   // fax
    DbEdit* DBEdit11;   // mobile
    DbEdit* DBEdit13;   // bank account
    DbLookupComboBox* DBLookupComboBox1;   // region (zone)
    DbLookupComboBox* DBLookupComboBox2;   // bank
    DbMemo* DBMemo1;    // products needed / supplied
    DbMemo* DBMemo2;    // remark
    ModeFlagEdit* Edit1;   // hidden: "vimbrac" while a new record is unsaved

    // ---- toolbar ----
    QToolButton* s_xinjian;
    QToolButton* s_shanchuhang;
    QToolButton* s_baocun;
    QToolButton* s_chaxun;
    QToolButton* s_dayin;
    QToolButton* s_tuichu;
    QToolButton* SpeedButton1;   // 修正编号

    // The unsaved-changes question: false when the page may change (nothing
    // pending, or the user gave the pending edit up).
    bool SaveNot();

    // A record made by New is not saved yet (its number goes back at close).
    bool newRecordUnsaved() const { return m_newUnsaved; }

public slots:
    // Opens the list and the counter; one that cannot be read now (the
    // database out of reach) is told once and opened by openDatasets() at
    // the user's next action.
    void FormCreate();
    void DBGrid1DblClick();
    void DataSourceStateChange();
    bool PageControlChanging();
    void s_xinjianClick();
    void s_baocunClick();
    void s_shanchuhangClick();
    void s_chaxunClick();
    void s_dayinClick();
    void s_tuichuClick();
    void SpeedButton1Click();

protected:
    QString column(const char* suffix) const { return m_config.prefix + QLatin1String(suffix); }

    bool pageMayChange() override { return !SaveNot(); }
    void giveBack() override;
    void closeDatasets() override;

private:
    // Opens the list and the counter where they are not open: at creation
    // and first thing in every handler that works on the list (New, Save,
    // Delete, Find, the double click), so that a window whose list could
    // not be read (the database out of reach) goes on with the user's next
    // action once the database is back, without being opened again.
    void openDatasets();
    void buildToolbar();
    void buildDetailPage();
    QString listSql() const;
    void setNewUnsaved(bool on);
    // Stores a pending edit as a move would. A refusal for a company name
    // another record has is shown with the window's save message and gives
    // false (the edit stays); any other failure is thrown on.
    bool storePending();
    // Posts the pending edit; false after the duplicate-name refusal.
    bool postPending(const std::function<void()>& post);
    bool companyTaken() const;

    PartnerConfig m_config;
    QueryDataset* m_list;
    DataSource* m_source;
    DocumentCounter* m_counter;
    QString m_newNumber;
    bool m_newUnsaved = false;
};

} // namespace lc
