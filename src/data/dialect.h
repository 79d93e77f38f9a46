#pragma once
// The few places where SQLite and PostgreSQL differ. Everything else is
// written once in their common subset.
#include "data/schema.h"
#include <QList>
#include <QPair>
#include <QString>

namespace lc {

enum class Driver { SQLite, PostgreSQL };

class Dialect {
public:
    explicit Dialect(Driver d) : m_driver(d) {}
    Driver driver() const { return m_driver; }

    QString columnType(const Column& c) const;      // DDL type of a column
    QString identityColumn() const;                  // DDL of `id`
    QStringList createTable(const TableDef& t) const; // CREATE TABLE + indexes
    // `expr` unchanged in meaning, but kept out of SQLite's choice of an
    // index to look rows up by (a unary plus); as it is elsewhere. It steers
    // a join to read one table in the order it is listed in.
    QString unindexed(const QString& expr) const;
    // The table's plain (non-unique) indexes: name and CREATE INDEX each. An
    // index part with a parenthesis is an expression ("cast(id as varchar(30))").
    // On PostgreSQL each ends with `id`.
    QList<QPair<QString, QString>> plainIndexes(const TableDef& t) const;
    // A case-insensitive LIKE: "<expr> LIKE <param> ESCAPE '\'" with both
    // sides folded where the driver needs it.
    QString likeInsensitive(const QString& expr, const QString& param) const;
    // Month text "yyyy-MM" of a date column.
    QString monthOf(const QString& expr) const;
    // Appended to a SELECT that reads rows a transaction is about to change:
    // " FOR UPDATE" on PostgreSQL locks them until the transaction ends;
    // SQLite needs nothing (its write transactions run one at a time).
    QString forUpdate() const;

    // Escapes `%`, `_` and the escape character itself so that user text
    // matches literally inside a LIKE pattern (escape character '\'); what a
    // field drops (control characters, lone surrogates) is dropped.
    static QString escapeLike(const QString& text);
    // "%text%" with the text escaped: a substring match of user text.
    static QString containsPattern(const QString& text) { return "%" + escapeLike(text) + "%"; }

private:
    Driver m_driver;
};

} // namespace lc
