#pragma once
// Small, forgiving readers of SQL text: which table a write statement names,
// and whether a SELECT reads one base table (so its result can be written
// back). They only need the shapes of SQL this program writes.
#include <QString>
#include <QStringList>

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

// The statement without the owner prefix "dbo." before table names (the
// program's SQL names its tables so; neither engine here has that schema).
// String literals are left alone.
QString portable(const QString& sql);

// True when the text is a plain identifier (letters, digits, '_', '.').
bool isIdentifier(const QString& name);

} // namespace lc::sqltext
