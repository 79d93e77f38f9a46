#pragma once
// The one description of every table, from which the DDL of both drivers is
// generated, plus the seed rows a new database starts with.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace lc {

enum class ColumnType { Integer, Float, Text, Memo, Date, DateTime };

struct Column {
    QString name;             // as the windows name it; compared case-insensitively
    ColumnType type = ColumnType::Text;
    int width = 20;           // text width in GBK bytes (Text only)
    QString label;            // display label, "" = the column name
};

struct TableDef {
    QString name;
    QList<Column> columns;           // ordered; `id` (identity) is always added first
    QList<QStringList> uniqueKeys;   // each a list of column names
    QList<QStringList> indexes;      // plain (non-unique) indexes
};

class Schema {
public:
    // The process-wide schema that every connection creates on an empty database.
    static Schema& global();

    // Adds (or replaces, by case-insensitive name) a table description.
    void addTable(const TableDef& table);
    // Adds columns to a table already described (later subsystems extend tables).
    void addColumns(const QString& table, const QList<Column>& columns);
    void addSeed(const QString& table, const QVariantMap& values);

    const TableDef* table(const QString& name) const; // nullptr when unknown
    const Column* column(const QString& table, const QString& column) const;
    // `text` as the column keeps it: cut to a text column's width in GBK
    // bytes, as a field cuts it when it is stored. A chosen name compared
    // with a column compares this. Other columns, or unknown ones, take it
    // as given.
    QString storedText(const QString& table, const QString& column, const QString& text) const;
    QList<TableDef> tables() const { return m_tables; }
    QList<QPair<QString, QVariantMap>> seeds() const { return m_seeds; }

private:
    void reindex();
    QList<TableDef> m_tables;
    QList<QPair<QString, QVariantMap>> m_seeds;
    QHash<QString, int> m_index;   // lower-case table name -> position
};

// Small builders so table descriptions stay short.
inline Column intCol(const QString& n, const QString& label = {}) { return {n, ColumnType::Integer, 0, label}; }
inline Column floatCol(const QString& n, const QString& label = {}) { return {n, ColumnType::Float, 0, label}; }
inline Column textCol(const QString& n, int width = 20, const QString& label = {}) { return {n, ColumnType::Text, width, label}; }
inline Column memoCol(const QString& n, const QString& label = {}) { return {n, ColumnType::Memo, 0, label}; }
inline Column dateCol(const QString& n, const QString& label = {}) { return {n, ColumnType::Date, 0, label}; }
inline Column dateTimeCol(const QString& n, const QString& label = {}) { return {n, ColumnType::DateTime, 0, label}; }

} // namespace lc
