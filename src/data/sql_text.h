#pragma once
// Small, forgiving readers of SQL text: which table a write statement names,
// and whether a SELECT reads one base table (so its result can be written
// back). They only need the shapes of SQL this program writes.
#include <QString>
#include <QStringList>
#include <functional>

namespace lc::sqltext {

// The table an INSERT / UPDATE / DELETE / TRUNCATE (or DDL) statement writes,
// lower case without a schema prefix; "" for anything else.
QString writtenTable(const QString& sql);

struct SelectInfo {
    bool isSelect = false;
    QString singleTable;      // lower case; set when the result can be live
    QStringList fromTables;   // every table named in FROM / JOIN, lower case
};
SelectInfo analyseSelect(const QString& sql);

// What a column is to the schema: `Unique` for `id` and a column that is a
// unique key alone, `Plain` for any other column of a described table,
// `Unknown` for a column or table not described.
enum class ColumnUse { Unknown, Plain, Unique };
using ColumnKind = std::function<ColumnUse(const QString& table, const QString& column)>;

// A sorted SELECT with its order made total: the `id` of every table in its
// FROM clause is added after the sort keys it has, in the direction of the
// last of them, so that rows tied on the written keys always come in one
// order, on both engines, whether read whole, limited to a first page or
// through a cursor. A table needs none when a key written is unique in it,
// or when it is joined on one of its unique columns (it adds at most one
// row to each row of the tables before it). Empty when the statement is not
// such a SELECT (no ORDER BY at its end, a sub-query in FROM, grouped,
// DISTINCT, a compound, or followed by LIMIT and the like), or a table is
// not described.
QString totalOrder(const QString& sql, const ColumnKind& kind);

// The statement without the owner prefix "dbo." before table names (the
// program's SQL names its tables so; neither engine here has that schema).
// String literals are left alone.
QString portable(const QString& sql);

// True when the text is a plain identifier (letters, digits, '_', '.').
bool isIdentifier(const QString& name);

} // namespace lc::sqltext
