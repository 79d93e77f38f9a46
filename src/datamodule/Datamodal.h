#pragma once
// The data module: the one database connection of the program and the shared
// table datasets that every window uses as sources of lookup values (a goods
// number shown with its name, a colour id shown as its name, the drop-down
// lists of manners, banks, regions, ...).
//
// The datasets stay open for the whole run. Each reads its table again after
// any dataset or statement of the program writes it, so a row a window adds
// shows in every drop-down and lookup: at once (when the event loop runs)
// while a widget shows the dataset, otherwise when it is next read, so that a
// save does not pay for re-reading lists nobody looks at. Lookups by key go through
// an indexed query (the data layer), so a large goods table is not copied
// into memory.
#include "data/data_source.h"
#include "data/database.h"
#include "data/dataset.h"
#include <QObject>

class TDM : public QObject {
    Q_OBJECT
public:
    // On the process-wide connection with the settings of the alias "brimco".
    explicit TDM(QObject* parent = nullptr);
    // On the process-wide connection with the given settings (tests, tools).
    explicit TDM(const lc::ConnectionSettings& settings, QObject* parent = nullptr);
    ~TDM() override;

    // Opens the connection (unless it is open already) and then the eighteen
    // shared datasets in their fixed order (T_cpjg stays closed). Throws
    // lc::DataError naming the cause, e.g. the table that could not be opened.
    void open();
    void close();

    lc::Database& database() const { return *m_db; }

    // Shared datasets, in opening order, and their data sources.
    lc::TableDataset* T_Zone;
    lc::TableDataset* T_Bank;          // read-only
    lc::TableDataset* T_RuKuManner;
    lc::TableDataset* T_GoodsType;
    lc::TableDataset* T_ChuKuManner;
    lc::TableDataset* T_EmployeeType;
    lc::TableDataset* T_Unit;
    lc::TableDataset* T_Color;
    lc::TableDataset* T_GoodsDetail;
    lc::TableDataset* T_Employee;
    lc::TableDataset* T_Goodsmark;
    lc::TableDataset* T_Customer;
    lc::TableDataset* T_Zhiwu;
    lc::TableDataset* T_packing;
    lc::TableDataset* T_Shenchan;
    lc::TableDataset* T_Yongtu;
    lc::TableDataset* T_dingdan;
    lc::TableDataset* T_Supplier;
    lc::TableDataset* T_cpjg;          // not opened at start

    lc::DataSource* DS_Zone;
    lc::DataSource* DS_Bank;
    lc::DataSource* DS_RuKuManner;
    lc::DataSource* DS_GoodsType;
    lc::DataSource* DS_ChuKuManner;
    lc::DataSource* DS_EmployeeType;
    lc::DataSource* DS_Unit;
    lc::DataSource* DS_Color;
    lc::DataSource* DS_GoodsDetail;
    lc::DataSource* DS_Employee;
    lc::DataSource* DS_Goodsmark;
    lc::DataSource* DS_Customer;
    lc::DataSource* DS_Zhiwu;
    lc::DataSource* DS_packing;
    lc::DataSource* DS_Shenchan;
    lc::DataSource* DS_Yongtu;
    lc::DataSource* DS_dingdan;
    lc::DataSource* DS_Supplier;
    lc::DataSource* DS_cpjg;

    // The datasets opened at start, in their order.
    QList<lc::TableDataset*> sharedDatasets() const { return m_openOrder; }

private:
    void build();
    lc::TableDataset* makeDataset(const QString& name, const QString& table, lc::DataSource** source,
                                  const QString& sourceName, bool openAtStart);

    lc::Database* m_db;
    lc::ConnectionSettings m_settings;
    QList<lc::TableDataset*> m_openOrder;
};

// The one data module of the program: set by the first TDM created, cleared
// when it is destroyed.
extern TDM* DM;
