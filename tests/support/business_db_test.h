#pragma once
// Shared fixture of the tests of the data module and the services: the business schema on a fresh
// database (SQLite and PostgreSQL) and small helpers to read it back.
#include "datamodule/business_schema.h"
#include "data/database.h"
#include "test_db.h"

#include <QVariant>

class StockDbTest : public lctest::DbTest {
protected:
    void prepareSchema() override { lc::registerBusinessSchema(); }

    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params);
    }
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
    double stockOf(const QString& goods, const QString& table = "goodsdetail")
    {
        return scalar(QString("SELECT GoodsNum FROM %1 WHERE ourserial = ?").arg(table), {goods}).toDouble();
    }
    void addGoods(const QString& goods, const QVariant& stock, const QString& table = "goodsdetail")
    {
        db().execute(QString("INSERT INTO %1 (ourserial, GoodsNum) VALUES (?, ?)").arg(table), {goods, stock});
    }
    int counter(const QString& category)
    {
        return scalar("SELECT Seri_Num FROM Serial WHERE seri_cata = ?", {category}).toInt();
    }
};
