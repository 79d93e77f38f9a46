#pragma once
// The business tables of the program, added to lc::Schema::global() so that a
// new database gets them (and their seed rows) on first connection.
//
// Each subsystem describes its tables in its own schema_<subsystem>.cpp; a
// later subsystem adds its file and calls it from registerBusinessSchema().

#include "data/schema.h"

namespace lc {

// Adds every business table and the seed rows to the global schema. Safe to
// call more than once: only the first call registers anything.
void registerBusinessSchema();

namespace schema_detail {
void registerMasterTables();      // lookups, users, company, goods, BOM, customers, suppliers
void registerStockTables();       // counters, scrap goods, stock documents and movement lines
void registerTradeTables();       // orders and delivery notes
// Layouts the purchase side shares: order header and line, delivery/receipt
// header and line (without the columns of one side only).
QList<Column> orderHeaderColumns();
QList<Column> orderLineColumns();
QList<Column> deliveryHeaderColumns();
QList<Column> deliveryLineColumns();
void registerProductionTables();  // production plan lines
void registerFinanceTables();     // vouchers and the settlement statistics

// The goods table's columns (goodsdetail, and the scrap store's goodsdetailbf,
// which keeps its remark as unbounded text).
QList<Column> goodsColumns(bool memoUnbounded);
} // namespace schema_detail

} // namespace lc
