#pragma once
// Small, forgiving readers of SQL text: which table a write statement names,
// and whether a SELECT reads one base table (so its result can be written
// back). They only need the shapes of SQL this program writes.
#include <QString>
#include <QStringList>
#include <QVariantList>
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

// Whether the schema describes a table's column (every described table has
// its identity `id`).
using Described = std::function<bool(const QString& table, const QString& column)>;

// One key of a list's order.
struct OrderKey {
    QString expr;   // as written; a name of an output column stands for that column's expression
    bool desc = false;
    enum class Nulls { Default, First, Last } nulls = Nulls::Default;   // as written
    bool nullable = true;   // false for the `id` of a table every row has
};

// A SELECT taken apart for reading it a page at a time in a total order.
//
// The order is made total by the `id` of every table in FROM, after the keys
// written, in the direction of the last of them (so that an index on that
// key, which ends with the row's id, gives the whole order); a statement
// without ORDER BY gets the `id` of its first table, then of the others (the
// order the rows were made). No column but `id` is taken to tell rows apart:
// a unique column may hold many NULLs, and a join may match one value to
// several by the engine's comparison.
//
// The statement carries, as extra columns after its own, each key's value
// and the id of every table (together they name a result row), so that
// reading on can start right after the last row read and rows held are
// known by their ids.
//
// Not total (read whole instead): grouped, DISTINCT, compounds, window
// functions, a sub-query in FROM, a statement that limits itself, a table
// not described, and a key that is not built from described columns of the
// tables in FROM and functions known to give one value for one row in every
// statement (or an output name that stands for such an expression): a
// position, a parameter, a sub-query, an aggregate, the clock or chance, a
// row of values, a name the tables do not describe.
struct ListOrder {
    bool total = false;
    QString ordered;           // the statement in its total order
    QList<OrderKey> keys;      // the total order: the keys written, then the ids added
    QStringList hidden;        // expressions of the extra columns
    QList<int> keyColumn;      // per key: its extra column
    QList<int> identityColumn; // the extra columns of the ids that name a row
    QList<bool> hiddenIsId;    // per extra column: a table's integer `id`
    // The statement's parts (original text).
    QString select;            // "SELECT <list>" up to FROM
    QString from;              // "FROM ..." up to WHERE, ORDER BY or the end
    QString where;             // the condition after WHERE, "" when none
    QString orderBy;           // the keys after ORDER BY, the ids added included
};
ListOrder listOrder(const QString& sql, const Described& described);

// The statement in its total order (ListOrder::ordered), or "" when it
// cannot be made total.
QString totalOrder(const QString& sql, const Described& described);

// The statement with its extra columns, `condition` (if any) added to its
// own with AND, and at most `limit` rows (0: all). With `keysAsText` each
// key but an id is read in the engine's own text form (PostgreSQL), which
// bound again is typed from the key it is compared with and means exactly
// the value read: a date-time's microseconds, a decimal's digits, a truth
// value, NULL staying NULL.
QString keyedStatement(const ListOrder& order, const QString& condition, int limit, bool keysAsText);

// A condition on a list's rows and its parameters (bound after the
// statement's own).
struct Seek {
    QString condition;
    QVariantList params;
    bool nothing = false;   // no rows can come from this part
};

// The rows after the row whose key values are `position`, in the order, as
// two parts to read one after the other, each until it gives no more rows
// (a part read only in part is followed by the first part again, from the
// new place): the rest of the rows on the same side of the first key's
// NULLs, and those NULLs (or the rows beyond them). The first is one
// condition, so that a page deep in a list is one statement whatever the
// directions of its keys: the rest of the last row's tie (its keys but the
// last equal), of each shorter tie, and the rows beyond the place's first
// key, as alternatives, with the first key bounded where the place is, so
// that an index on it starts right there. NULLs stand where the engine
// puts them: `nullsFirstAscending` for SQLite (first when ascending, last
// when descending), the other way round for PostgreSQL; a NULLS FIRST or
// LAST written holds either way. An empty position gives one part: the
// whole statement.
//
// When every key goes the same way, the place holds no NULL and no key
// after the first can be NULL, the first part is the keys compared as a row
// with the place's (both engines compare rows of values key by key, as
// their ORDER BY sorts), which an index on the leading keys starts right at.
QList<Seek> seekAfter(const ListOrder& order, const QVariantList& position, bool nullsFirstAscending);

// The statement without the owner prefix "dbo." before table names (the
// program's SQL names its tables so; neither engine here has that schema).
// String literals are left alone.
QString portable(const QString& sql);

// The statement with its '?' marks numbered as PostgreSQL's protocol wants
// them ($1, $2, ...); quoted text, quoted names and comments left alone.
QString numberedPlaceholders(const QString& sql);

// The statement without its comments (each made a space), trimmed; quoted
// text is kept as it is.
QString withoutComments(const QString& sql);

// True when the text is a plain identifier (letters, digits, '_', '.').
bool isIdentifier(const QString& name);

} // namespace lc::sqltext
