/*
 * Registers the small tables the data-layer tests open, and gives those tests a fixture base plus
 * a helper that reads rows straight through the driver. DataTest plugs registerTables into the
 * base fixture's prepareSchema hook, so the tables and their seed rows exist before any dataset
 * opens. addGoods writes goods rows with plain SQL, outside any dataset, and rowsByDriver lets a
 * test compare what the layer stored with what the driver itself returns.
 */
#pragma once
// Small tables the data-layer tests work on, registered before each open.
#include "data/database.h"
#include "data/database_p.h"
#include "data/dataset.h"
#include "data/schema.h"
#include "test_db.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <vector>

namespace datatest {

inline void registerTables()
{
    lc::Schema& s = lc::Schema::global();
    s.addTable({QStringLiteral("dt_cata"), {lc::textCol(QStringLiteral("cata_name"), 30)}, {}, {}});
    s.addTable({QStringLiteral("dt_goods"),
                {lc::textCol(QStringLiteral("ourserial"), 30), lc::textCol(QStringLiteral("GoodsName"), 10),
                 lc::floatCol(QStringLiteral("GoodsNum")), lc::intCol(QStringLiteral("catavalue")),
                 lc::dateCol(QStringLiteral("riqi")), lc::memoCol(QStringLiteral("memo"))},
                {{QStringLiteral("ourserial")}},
                {}});
    s.addTable({QStringLiteral("dt_lines"),
                {lc::textCol(QStringLiteral("goin_no"), 30), lc::textCol(QStringLiteral("goin_ourserial"), 30),
                 lc::floatCol(QStringLiteral("goin_goodsnum")), lc::dateCol(QStringLiteral("goin_riqi"))},
                {},
                {{QStringLiteral("goin_no")}}});
    s.addTable({QStringLiteral("dt_times"),
                {lc::textCol(QStringLiteral("t_name"), 10), lc::intCol(QStringLiteral("t_n")),
                 lc::floatCol(QStringLiteral("t_f")), lc::dateTimeCol(QStringLiteral("t_at"))},
                {},
                {}});
    s.addTable({QStringLiteral("dt_Serial"),
                {lc::textCol(QStringLiteral("seri_cata"), 10), lc::intCol(QStringLiteral("Seri_Num"))},
                {{QStringLiteral("seri_cata")}},
                {}});
    // Seed rows are added only on the first call: registerTables runs for every test, and the
    // static flag keeps repeated calls from seeding the same rows again.
    static bool seeded = false;
    if (!seeded) {
        seeded = true;
        for (const char* c : {"CK", "RK", "XS"})
            s.addSeed(QStringLiteral("dt_Serial"), {{QStringLiteral("seri_cata"), QString::fromLatin1(c)},
                                                    {QStringLiteral("Seri_Num"), 1}});
        // Ids are given explicitly as 1, 2 and 3, so a category value of 2 looks up 半成品 and id 1
        // looks up 成品.
        int id = 0;
        for (const char* c : {"成品", "半成品", "材料"})
            s.addSeed(QStringLiteral("dt_cata"), {{QStringLiteral("id"), ++id},
                                                  {QStringLiteral("cata_name"), QString::fromUtf8(c)}});
    }
}

// Every row of `sql` as the driver reads it, parameters bound as the layer
// binds them; its columns in `record` where asked.
inline std::vector<std::vector<QVariant>> rowsByDriver(lc::Database& db, const QString& sql,
                                                       const QVariantList& params, QSqlRecord* record = nullptr)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    EXPECT_TRUE(q.prepare(sql));
    // Each parameter goes through lc::toStorage before binding, so the query compares against the
    // same stored form the layer writes.
    for (const QVariant& p : params)
        q.addBindValue(lc::toStorage(p));
    // EXPECT rather than ASSERT: a failed prepare or exec is reported, but the function goes on
    // and returns whatever rows next() yields.
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    if (record)
        *record = q.record();
    std::vector<std::vector<QVariant>> rows;
    while (q.next()) {
        rows.emplace_back();
        for (int c = 0; c < q.record().count(); ++c)
            rows.back().push_back(q.value(c));
    }
    return rows;
}

class DataTest : public lctest::DbTest {
protected:
    void prepareSchema() override { registerTables(); }

    // Goods rows: ourserial, name, stock, category.
    void addGoods(const QString& serial, const QString& name, double num, int cata = 1)
    {
        // The category defaults to 1, and the stock is bound as a double.
        db().execute(QStringLiteral("INSERT INTO dt_goods (ourserial, GoodsName, GoodsNum, catavalue) VALUES (?, ?, ?, ?)"),
                     {serial, name, num, cata});
    }
    static void processEvents() { QCoreApplication::processEvents(); }
};

} // namespace datatest
