/*
 * Keeps table descriptions in a list, indexed by lower-case name, and seed rows in the order they
 * were added. addTable replaces a table of the same name or appends one and rebuilds the index.
 * addColumns merges columns into a known table, or creates the table. Lookups ignore a leading
 * "dbo.", and storedText cuts text to a Text column's width in GBK bytes.
 */
#include "data/schema.h"

#include "common/gbk.h"

namespace lc {

Schema& Schema::global()
{
    static Schema schema;
    return schema;
}

void Schema::reindex()
{
    m_index.clear();
    for (int i = 0; i < m_tables.size(); ++i)
        m_index.insert(m_tables.at(i).name.toLower(), i);
}

void Schema::addTable(const TableDef& table)
{
    const auto it = m_index.constFind(table.name.toLower());
    if (it != m_index.constEnd()) {
        // Replacing in place keeps the table's position, so the index needs no rebuild.
        m_tables[it.value()] = table;
        return;
    }
    m_tables.append(table);
    reindex();
}

void Schema::addColumns(const QString& table, const QList<Column>& columns)
{
    for (TableDef& t : m_tables) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const Column& c : columns) {
            bool found = false;
            for (Column& have : t.columns) {
                if (have.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                    have = c;
                    found = true;
                    break;
                }
            }
            if (!found)
                t.columns.append(c);
        }
        return;
    }
    // An unknown table gets just these columns, with no unique keys or indexes.
    addTable(TableDef{table, columns, {}, {}});
}

void Schema::addSeed(const QString& table, const QVariantMap& values)
{
    m_seeds.append({table, values});
}

const TableDef* Schema::table(const QString& name) const
{
    QString n = name.toLower();
    // "dbo.Orders" is looked up as "orders".
    if (n.startsWith(QLatin1String("dbo.")))
        n = n.mid(4);
    const auto it = m_index.constFind(n);
    return it == m_index.constEnd() ? nullptr : &m_tables.at(it.value());
}

const Column* Schema::column(const QString& table, const QString& column) const
{
    const TableDef* t = this->table(table);
    if (!t)
        return nullptr;
    for (const Column& c : t->columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    }
    // Every known table answers "id", even when its columns leave it out, with one shared Integer
    // column.
    if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
        static const Column idColumn{QStringLiteral("id"), ColumnType::Integer, 0, {}};
        return &idColumn;
    }
    return nullptr;
}

QString Schema::storedText(const QString& table, const QString& column, const QString& text) const
{
    const Column* c = this->column(table, column);
    // Non-Text columns, widths of zero or less and unknown columns keep the text whole.
    if (!c || c->type != ColumnType::Text || c->width <= 0)
        return text;
    return gbkTruncate(text, c->width);
}

} // namespace lc
