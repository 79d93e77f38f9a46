/*
 * Builds the program's data module: the constructor registers the business schema, creates a table
 * dataset and data source for each shared table, and makes itself the global DM when none is set
 * yet. open() connects the process-wide database with the stored settings, whose user and password
 * withProgramAccount() replaces, then opens the datasets queued in m_openOrder in the order
 * build() queued them. close() closes them and T_cpjg. build() runs in the constructor, so open()
 * can be called any time after construction.
 */
#include "datamodule/Datamodal.h"

#include "datamodule/business_schema.h"
#include "data/errors.h"

// Null until the first TDM is constructed, and null again once that one is destroyed.
TDM* DM = nullptr;

namespace {

// The account the program connects with.
lc::ConnectionSettings withProgramAccount(lc::ConnectionSettings s)
{
    s.user = QStringLiteral("sa");
    s.password = QStringLiteral("qz");
    return s;
}

} // namespace

TDM::TDM(QObject* parent)
    : TDM(lc::ConnectionSettings::fromAlias(QStringLiteral("brimco")), parent)
{
}

TDM::TDM(const lc::ConnectionSettings& settings, QObject* parent)
    : QObject(parent), m_db(&lc::Database::instance()), m_settings(withProgramAccount(settings))
{
    setObjectName(QStringLiteral("DM"));
    // A new database gets the business tables on its first connection.
    lc::registerBusinessSchema();
    build();
    // Only the first module becomes DM; a later one leaves DM pointing at the first, and its
    // destructor leaves DM alone.
    if (!DM)
        DM = this;
}

TDM::~TDM()
{
    if (DM == this)
        DM = nullptr;
}

lc::TableDataset* TDM::makeDataset(const QString& name, const QString& table, lc::DataSource** source,
                                   const QString& sourceName, bool openAtStart)
{
    // The dataset and its data source are children of the module, so Qt deletes them with it.
    auto* ds = new lc::TableDataset(table, this, m_db);
    ds->setObjectName(name);
    // A window that writes the table (or any statement) makes the shared
    // dataset re-read it, keeping its current row (when next read, or at once
    // while a widget shows it).
    ds->setAutoRefresh(true);
    ds->setRefreshWhenRead(true);
    *source = new lc::DataSource(ds, this);
    (*source)->setObjectName(sourceName);
    // Only T_cpjg passes false, so it is left out of open() and sharedDatasets().
    if (openAtStart)
        m_openOrder << ds;
    return ds;
}

void TDM::build()
{
    T_Zone = makeDataset("T_Zone", "zone", &DS_Zone, "DS_Zone", true);
    T_Bank = makeDataset("T_Bank", "bank", &DS_Bank, "DS_Bank", true);
    T_Bank->setReadOnly(true);   // banks are added through base settings' own dataset
    T_RuKuManner = makeDataset("T_RuKuManner", "rukumanner", &DS_RuKuManner, "DS_RuKuManner", true);
    T_GoodsType = makeDataset("T_GoodsType", "cata", &DS_GoodsType, "DS_GoodsType", true);
    T_ChuKuManner = makeDataset("T_ChuKuManner", "chukumanner", &DS_ChuKuManner, "DS_ChuKuManner", true);
    T_EmployeeType = makeDataset("T_EmployeeType", "employeetype", &DS_EmployeeType, "DS_EmployeeType", true);
    T_Unit = makeDataset("T_Unit", "unit", &DS_Unit, "DS_Unit", true);
    T_Color = makeDataset("T_Color", "color", &DS_Color, "DS_Color", true);
    T_GoodsDetail = makeDataset("T_GoodsDetail", "goodsdetail", &DS_GoodsDetail, "DS_GoodsDetail", true);
    T_Employee = makeDataset("T_Employee", "employee", &DS_Employee, "DS_Employee", true);
    T_Goodsmark = makeDataset("T_Goodsmark", "goodsmark", &DS_Goodsmark, "DS_Goodsmark", true);
    T_Customer = makeDataset("T_Customer", "customer", &DS_Customer, "DS_Customer", true);
    T_Zhiwu = makeDataset("T_Zhiwu", "zhiwu", &DS_Zhiwu, "DS_Zhiwu", true);
    T_packing = makeDataset("T_packing", "packing", &DS_packing, "DS_packing", true);
    T_Shenchan = makeDataset("T_Shenchan", "shengchangoodsinfo", &DS_Shenchan, "DS_Shenchan", true);
    T_Yongtu = makeDataset("T_Yongtu", "yongtu", &DS_Yongtu, "DS_Yongtu", true);
    T_dingdan = makeDataset("T_dingdan", "sellcontractdetail", &DS_dingdan, "DS_dingdan", true);
    T_Supplier = makeDataset("T_Supplier", "supplier", &DS_Supplier, "DS_Supplier", true);
    T_cpjg = makeDataset("T_cpjg", "chanpinjiegou", &DS_cpjg, "DS_cpjg", false);
}

void TDM::open()
{
    if (!m_db->isOpen())
        m_db->open(m_settings);
    for (lc::TableDataset* ds : std::as_const(m_openOrder)) {
        // Skipping active datasets lets open() be called again after a failure to open only the
        // rest.
        if (ds->isActive())
            continue;
        try {
            ds->open();
        } catch (const lc::DataError& e) {
            // Datasets opened before the failing one stay open; the rethrown error keeps the
            // original details.
            throw lc::DataError(QStringLiteral("无法打开数据表 %1：%2").arg(ds->tableName(), e.message()), e.details());
        }
    }
}

void TDM::close()
{
    for (lc::TableDataset* ds : std::as_const(m_openOrder))
        ds->close();
    // T_cpjg is not in m_openOrder, so it is closed here separately.
    T_cpjg->close();
}
