// The business schema and the data module: tables and seeds on a new
// database, the shared datasets opening in order, a missing table stopping
// the start, and shared datasets following writes made elsewhere.
#include "datamodule/Datamodal.h"
#include "datamodule/business_schema.h"
#include "data/errors.h"
#include "test_db.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace {

// Fixture for the data-module tests; each test starts on a database built from the schema that
// prepareSchema registers.
class DataModuleTest : public lctest::DbTest {
protected:
    // Registers the business schema as this fixture's schema, so the tables and seed rows checked
    // below exist before each test body runs.
    void prepareSchema() override { lc::registerBusinessSchema(); }

    // Reads the first column of the query's result as an int; a NULL result reads as 0 through
    // QVariant::toInt.
    int count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toInt();
    }
};

// Every table the business schema must create on a new database; names keep the case written here,
// such as Staff and Serial.
const QStringList kTables = {
    "zone", "bank", "rukumanner", "chukumanner", "cata", "color", "goodsmark", "unit",
    "employeetype", "zhiwu", "packing", "yongtu", "address", "caozuoyuan", "czchuli", "dlchuli",
    "employee", "Staff", "company", "goodsdetail", "pic", "goodsdetailbf", "chanpinjiegou",
    "customer", "supplier", "Serial", "crukugoods", "crukugoodsinfo", "brukugoods",
    "brukugoodsinfo", "rukugoodsqt", "rukugoodsinfoqt", "chukugoods", "chukugoodsinfo",
    "cchukugoods", "cchukugoodsinfo", "bchukugoods", "bchukugoodsinfo", "tchukugoods",
    "tchukugoodsinfo", "sellcontractdetail", "shengchangoodsinfo"};

TEST_P(DataModuleTest, NewDatabaseHasEveryTableAndTheSeedRows)
{
    for (const QString& t : kTables)
        EXPECT_TRUE(db().tableExists(t)) << t.toStdString();

    // One counter per category, each at 1.
    const QStringList categories = {"CRK", "BRK", "QTRK", "RKBF", "CCK", "BCK", "CK",
                                    "TCK", "CKBF", "KHDD", "XSHT", "CGDD", "CGRK", "SCJH",
                                    "GXSC", "LKPZ", "SKPZ", "KH",  "GYS"};
    // Nineteen categories, so exactly nineteen Serial rows: none missing and none doubled.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Serial"), categories.size());
    // Each category's Seri_Num must stand at 1, the value a new counter starts from.
    for (const QString& c : categories)
        EXPECT_EQ(count("SELECT Seri_Num FROM Serial WHERE seri_cata = ?", {c}), 1) << c.toStdString();

    // The goods categories, with the ids other tables store.
    QSqlQuery q = db().exec("SELECT id, cata_name FROM cata ORDER BY id");
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + "=" + q.value(1).toString();
    // The ids are fixed at 1 to 3 because other tables store them, so a different order or
    // numbering would break stored references.
    EXPECT_EQ(rows, QStringList({"1=成品", "2=半成品", "3=材料"}));
}

// Each case inserts only the key column twice; the second insert must raise DataError, so every
// listed column carries a uniqueness rule.
TEST_P(DataModuleTest, BusinessKeysAreUnique)
{
    struct Case {
        const char* table;
        const char* column;
    } cases[] = {{"goodsdetail", "ourserial"}, {"goodsdetailbf", "ourserial"},
                 {"customer", "cust_company"},  {"supplier", "supp_company"},
                 {"crukugoods", "rkgo_no"},     {"rukugoodsqt", "rkgo_no"},
                 {"chukugoods", "ckgo_no"},     {"tchukugoods", "ckgo_no"},
                 {"Serial", "seri_cata"}};
    for (const Case& c : cases) {
        // arg fills %1 with the table and %2 with the column, e.g. INSERT INTO Serial (seri_cata)
        // VALUES (?).
        const QString insert = QString("INSERT INTO %1 (%2) VALUES (?)").arg(c.table, c.column);
        db().execute(insert, {"K1"});
        EXPECT_THROW(db().execute(insert, {"K1"}), lc::DataError) << c.table;
    }
}

TEST_P(DataModuleTest, OpensTheEighteenSharedDatasetsInOrder)
{
    TDM dm(db().settings());
    // Constructing TDM must make it the global DM.
    EXPECT_EQ(DM, &dm);
    EXPECT_EQ(dm.objectName(), "DM");
    dm.open();

    const QStringList names = {"T_Zone",      "T_Bank",     "T_RuKuManner",  "T_GoodsType",
                               "T_ChuKuManner", "T_EmployeeType", "T_Unit",  "T_Color",
                               "T_GoodsDetail", "T_Employee", "T_Goodsmark", "T_Customer",
                               "T_Zhiwu",     "T_packing",  "T_Shenchan",    "T_Yongtu",
                               "T_dingdan",   "T_Supplier"};
    QStringList opened;
    // sharedDatasets yields the datasets in opening order, and each must have a DataSource named
    // DS_ plus its name after the two-character prefix, e.g. T_Zone gives DS_Zone.
    for (lc::TableDataset* ds : dm.sharedDatasets()) {
        opened << ds->objectName();
        EXPECT_TRUE(ds->isActive()) << ds->objectName().toStdString();
        auto* source = dm.findChild<lc::DataSource*>("DS_" + ds->objectName().mid(2));
        ASSERT_NE(source, nullptr) << ds->objectName().toStdString();
        EXPECT_EQ(source->dataset(), ds);
    }
    EXPECT_EQ(opened, names);
    // A dataset's name need not match its table: T_GoodsType reads cata.
    EXPECT_EQ(dm.findChild<lc::TableDataset*>("T_GoodsType")->tableName(), "cata");
    EXPECT_EQ(dm.T_Shenchan->tableName(), "shengchangoodsinfo");
    EXPECT_EQ(dm.T_dingdan->tableName(), "sellcontractdetail");

    // T_cpjg is not one of the eighteen, so open leaves it closed though its source is already
    // wired to it.
    EXPECT_FALSE(dm.T_cpjg->isActive());
    EXPECT_EQ(dm.DS_cpjg->dataset(), dm.T_cpjg);
    EXPECT_TRUE(dm.T_Bank->isReadOnly());
    // A read-only dataset refuses append with DataError.
    EXPECT_THROW(dm.T_Bank->append(), lc::DataError);
    EXPECT_EQ(dm.T_GoodsType->recordCount(), 3);
}

TEST_P(DataModuleTest, MissingTableStopsOpenNamingIt)
{
    // zhiwu is the table of T_Zhiwu, thirteenth in the opening order.
    db().exec("DROP TABLE zhiwu");
    TDM dm(db().settings());
    try {
        dm.open();
        FAIL() << "open succeeded without the table";
    } catch (const lc::DataError& e) {
        EXPECT_TRUE(e.message().contains("zhiwu")) << e.message().toStdString();
    }
    // The datasets before it opened; the ones after it did not.
    EXPECT_TRUE(dm.T_Goodsmark->isActive());
    // T_Goodsmark is eleventh and T_packing fourteenth, so open stops at the first missing table
    // and opens nothing after it.
    EXPECT_FALSE(dm.T_packing->isActive());
}

TEST_P(DataModuleTest, SharedDatasetsShowWritesMadeElsewhere)
{
    TDM dm(db().settings());
    dm.open();
    ASSERT_TRUE(dm.T_Color->isEmpty());

    // A window's own dataset adds a colour.
    lc::TableDataset colors("color");
    colors.open();
    colors.append();
    colors.fieldByName("Color_Cn")->setAsString("红");
    // The colour is posted through a separate dataset, not through the shared T_Color.
    colors.post();
    // A statement adds a supplier (the shared dataset without the flag too).
    db().execute("INSERT INTO supplier (supp_no, supp_company) VALUES (?, ?)", {"000001", "甲公司"});
    db().execute("INSERT INTO goodsdetail (ourserial, goodsnamecn) VALUES (?, ?)", {"G1", "旧名"});
    // Pending events are handled before the checks, so whatever the writes posted reaches the
    // shared datasets.
    QCoreApplication::processEvents();

    ASSERT_EQ(dm.T_Color->recordCount(), 1);
    EXPECT_EQ(dm.T_Color->fieldByName("Color_Cn")->asString(), "红");
    ASSERT_EQ(dm.T_Supplier->recordCount(), 1);
    EXPECT_EQ(dm.T_Supplier->fieldByName("supp_company")->asString(), "甲公司");

    // Lookups through the shared goods dataset follow a later change.
    EXPECT_EQ(dm.T_GoodsDetail->lookupValue("ourserial", {"G1"}, "goodsnamecn").toString(), "旧名");
    db().execute("UPDATE goodsdetail SET goodsnamecn = ? WHERE ourserial = ?", {"新名", "G1"});
    QCoreApplication::processEvents();
    EXPECT_EQ(dm.T_GoodsDetail->lookupValue("ourserial", {"G1"}, "goodsnamecn").toString(), "新名");
    // An unknown key gives an invalid QVariant rather than an empty string.
    EXPECT_FALSE(dm.T_GoodsDetail->lookupValue("ourserial", {"NONE"}, "goodsnamecn").isValid());
}

// Runs every test above once on each backend.
LC_BOTH_BACKENDS(DataModuleTest);

} // namespace
