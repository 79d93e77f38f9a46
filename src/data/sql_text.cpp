#include "data/sql_text.h"

#include <QHash>
#include <QRegularExpression>

namespace lc::sqltext {

namespace {

// Replaces string literals by '' and comments by a space, and folds the text
// to lower case, so that keywords can be searched without false hits.
QString simplify(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            out += QLatin1String("''");
            ++i;
            while (i < n) {
                if (sql.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            i += 2;
            while (i + 1 < n && !(sql.at(i) == QLatin1Char('*') && sql.at(i + 1) == QLatin1Char('/')))
                ++i;
            ++i;
            out += QLatin1Char(' ');
        } else if (c.isSpace()) {
            out += QLatin1Char(' ');
        } else {
            out += c.toLower();
        }
    }
    return out.simplified();
}

QString cleanName(QString name)
{
    name.remove(QLatin1Char('"'));
    name.remove(QLatin1Char('['));
    name.remove(QLatin1Char(']'));
    name.remove(QLatin1Char('`'));
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot >= 0)
        name = name.mid(dot + 1);
    return name.toLower();
}

// Text at parenthesis depth 0 only (sub-queries blanked out).
QString topLevel(const QString& s)
{
    QString out;
    out.reserve(s.size());
    int depth = 0;
    for (QChar c : s) {
        if (c == QLatin1Char('(')) {
            if (depth == 0)
                out += QLatin1String("( ");
            ++depth;
            continue;
        }
        if (c == QLatin1Char(')')) {
            if (depth > 0)
                --depth;
            if (depth == 0)
                out += QLatin1String(" )");
            continue;
        }
        if (depth == 0)
            out += c;
    }
    return out.simplified();
}

int findWord(const QString& s, const QString& word, int from = 0)
{
    const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(word));
    const QRegularExpressionMatch m = re.match(s, from);
    return m.hasMatch() ? int(m.capturedStart()) : -1;
}

} // namespace

QString portable(const QString& sql)
{
    if (!sql.contains(QLatin1String("dbo."), Qt::CaseInsensitive))
        return sql;
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    bool quoted = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char('d') || c == QLatin1Char('D')) && i + 4 <= n
                   && QStringView(sql).mid(i, 4).compare(QLatin1String("dbo."), Qt::CaseInsensitive) == 0) {
            const QChar before = i > 0 ? sql.at(i - 1) : QLatin1Char(' ');
            if (!before.isLetterOrNumber() && before != QLatin1Char('_') && before != QLatin1Char('.')) {
                i += 3;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    return re.match(name).hasMatch();
}

QString writtenTable(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral(
        "^(?:insert\\s+(?:or\\s+\\w+\\s+)?into|replace\\s+into|update(?:\\s+or\\s+\\w+)?|delete\\s+from|delete|"
        "truncate\\s+table|truncate|drop\\s+table(?:\\s+if\\s+exists)?|"
        "alter\\s+table|create\\s+table(?:\\s+if\\s+not\\s+exists)?)\\s+([\\w.\"\\[\\]`]+)"));
    const QString s = simplify(sql);
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return {};
    return cleanName(m.captured(1));
}

static SelectInfo analyse(const QString& sql);

SelectInfo analyseSelect(const QString& sql)
{
    // Datasets reopen the same statements again and again: remember the
    // answers (per thread: connections may be used in several threads).
    thread_local QHash<QString, SelectInfo> cache;
    auto it = cache.constFind(sql);
    if (it != cache.constEnd())
        return it.value();
    if (cache.size() > 2000)
        cache.clear();
    SelectInfo info = analyse(sql);
    cache.insert(sql, info);
    return info;
}

static SelectInfo analyse(const QString& sql)
{
    SelectInfo info;
    const QString top = topLevel(simplify(sql));
    if (!top.startsWith(QLatin1String("select ")))
        return info;
    info.isSelect = true;
    const int from = findWord(top, QStringLiteral("from"));
    if (from < 0)
        return info;
    const QString selectList = top.mid(7, from - 7).trimmed();

    // The FROM clause ends at the first clause keyword after it.
    static const QStringList enders = {QStringLiteral("where"), QStringLiteral("group"),
                                       QStringLiteral("order"), QStringLiteral("having"),
                                       QStringLiteral("union"), QStringLiteral("limit"),
                                       QStringLiteral("except"), QStringLiteral("intersect"),
                                       QStringLiteral("offset"), QStringLiteral("for")};
    int end = int(top.size());
    for (const QString& w : enders) {
        const int at = findWord(top, w, from + 5);
        if (at >= 0 && at < end)
            end = at;
    }
    const QString fromClause = top.mid(from + 5, end - from - 5).trimmed();

    // Table names: the first word of each comma- or JOIN-separated item.
    static const QRegularExpression splitter(
        QStringLiteral("\\s*,\\s*|\\s+(?:natural\\s+)?(?:(?:left|right|full)\\s+(?:outer\\s+)?|inner\\s+|cross\\s+)?join\\s+"));
    const QStringList items = fromClause.split(splitter, Qt::SkipEmptyParts);
    bool subquery = false;
    for (const QString& item : items) {
        const QString first = item.section(QLatin1Char(' '), 0, 0);
        if (first.startsWith(QLatin1Char('('))) {
            subquery = true;
            continue;
        }
        const QString name = cleanName(first);
        if (!name.isEmpty() && isIdentifier(name))
            info.fromTables << name;
    }

    const bool distinct = selectList.startsWith(QLatin1String("distinct ")) || selectList.startsWith(QLatin1String("top "));
    const bool grouped = findWord(top, QStringLiteral("group"), from) >= 0
        || findWord(top, QStringLiteral("having"), from) >= 0
        || findWord(top, QStringLiteral("union"), from) >= 0
        || findWord(top, QStringLiteral("except"), from) >= 0
        || findWord(top, QStringLiteral("intersect"), from) >= 0;
    // Expressions in the select list (functions, arithmetic) cannot be written back.
    const bool expressions = selectList.contains(QLatin1Char('('));
    if (items.size() == 1 && !subquery && !distinct && !grouped && !expressions
        && info.fromTables.size() == 1) {
        // "table", "table alias" or "table as alias" and nothing else.
        const QStringList words = items.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() <= 3)
            info.singleTable = info.fromTables.first();
    }
    return info;
}

} // namespace lc::sqltext
