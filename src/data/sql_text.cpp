#include "data/sql_text.h"

#include <QHash>
#include <QRegularExpression>
#include <vector>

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

// What stands between the items of a FROM clause (simplified text): a
// comma or a JOIN of any kind.
const QRegularExpression& fromItemSeparator()
{
    static const QRegularExpression separator(
        QStringLiteral("\\s*,\\s*|\\s+(?:natural\\s+)?(?:(?:left|right|full)\\s+(?:outer\\s+)?|inner\\s+|cross\\s+)?join\\s+"));
    return separator;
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
    const QStringList items = fromClause.split(fromItemSeparator(), Qt::SkipEmptyParts);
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

namespace lc::sqltext {

namespace {

// A word outside quotes, comments and parentheses, with where it stands in
// the original text.
struct TopWord {
    QString word;   // lower case
    int start = 0;
    int end = 0;
};

// The words at parenthesis depth 0 of `sql`, and the top-level commas (as
// the word ","). False when a quote or comment does not end.
bool topWords(const QString& sql, std::vector<TopWord>& out)
{
    const int n = int(sql.size());
    int depth = 0;
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar quote = c;
            ++i;
            for (;;) {
                if (i >= n)
                    return false;
                if (sql.at(i) == quote) {
                    if (i + 1 < n && sql.at(i + 1) == quote) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
            if (close < 0)
                return false;
            i = close + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (depth > 0)
                --depth;
            ++i;
        } else if (depth == 0 && c == QLatin1Char(',')) {
            out.push_back({QStringLiteral(","), i, i + 1});
            ++i;
        } else if (depth == 0 && (c.isLetterOrNumber() || c == QLatin1Char('_'))) {
            const int start = i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_') || sql.at(i) == QLatin1Char('.')))
                ++i;
            out.push_back({sql.mid(start, i - start).toLower(), start, i});
        } else {
            ++i;
        }
    }
    return true;
}

// A sort key as written, for comparing: lower case, without its direction
// and spaces.
QString bareKey(QString key)
{
    key = simplify(key);
    static const QRegularExpression direction(QStringLiteral("(\\s+(asc|desc))?(\\s+nulls\\s+(first|last))?$"));
    key.remove(direction);
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('"'));
    return key;
}

} // namespace

QString totalOrder(const QString& sql, const ColumnKind& kind)
{
    std::vector<TopWord> words;
    if (!topWords(sql, words) || words.size() < 4 || words.front().word != QLatin1String("select"))
        return {};
    if (words[1].word == QLatin1String("distinct") || words[1].word == QLatin1String("top"))
        return {};
    static const QStringList refused = {QStringLiteral("group"), QStringLiteral("having"),
                                        QStringLiteral("union"), QStringLiteral("except"),
                                        QStringLiteral("intersect"), QStringLiteral("limit"),
                                        QStringLiteral("offset"), QStringLiteral("fetch"),
                                        QStringLiteral("for"), QStringLiteral("into"),
                                        QStringLiteral("window")};
    int orderAt = -1;
    for (int i = 0; i < int(words.size()); ++i) {
        const QString& w = words[size_t(i)].word;
        if (refused.contains(w))
            return {};
        if (w == QLatin1String("order") && i + 1 < int(words.size()) && words[size_t(i) + 1].word == QLatin1String("by"))
            orderAt = i;
    }
    if (orderAt < 0)
        return {};
    // Nothing but the sort keys may follow ORDER BY (checked above), so the
    // keys run from "by" to the end of the text.
    QString body = sql;
    int end = int(body.size());
    while (end > 0 && (body.at(end - 1).isSpace() || body.at(end - 1) == QLatin1Char(';')))
        --end;
    body.truncate(end);
    const int keysFrom = words[size_t(orderAt) + 1].end;

    // The keys written, compared without their directions.
    QStringList written;
    QString lastKey;
    {
        std::vector<TopWord> keyWords;
        const QString keys = body.mid(keysFrom);
        topWords(keys, keyWords);
        int from = 0;
        for (const TopWord& w : keyWords) {
            if (w.word == QLatin1String(",")) {
                written << bareKey(keys.mid(from, w.start - from));
                from = w.end;
            }
        }
        written << bareKey(keys.mid(from));
        lastKey = simplify(keys.mid(from));
    }
    // The ids run the way the last key does: an index on that key (which
    // ends with the row's id) then gives the whole order.
    static const QRegularExpression descending(QStringLiteral("\\sdesc(\\s+nulls\\s+(first|last))?$"));
    const QString direction = descending.match(lastKey).hasMatch() ? QStringLiteral(" desc") : QString();

    // The FROM clause, and the same text with what stands in parentheses
    // masked, so that its items are found at the top level only.
    const QString text = simplify(body);
    QString mask = text;
    {
        int depth = 0;
        for (QChar& c : mask) {
            if (c == QLatin1Char(')') && depth > 0)
                --depth;
            if (depth > 0)
                c = QLatin1Char('#');
            if (c == QLatin1Char('('))
                ++depth;
        }
    }
    const int from = findWord(mask, QStringLiteral("from"));
    if (from < 0)
        return {};
    int fromEnd = int(mask.size());
    for (const QString& w : {QStringLiteral("where"), QStringLiteral("order")}) {
        const int at = findWord(mask, w, from + 5);
        if (at >= 0 && at < fromEnd)
            fromEnd = at;
    }
    struct Item {
        QString masked, whole;
    };
    std::vector<Item> items;
    {
        int at = from + 5;
        QRegularExpressionMatchIterator it = fromItemSeparator().globalMatch(mask.left(fromEnd), at);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            items.push_back({mask.mid(at, m.capturedStart() - at).trimmed(), text.mid(at, m.capturedStart() - at).trimmed()});
            at = int(m.capturedEnd());
        }
        items.push_back({mask.mid(at, fromEnd - at).trimmed(), text.mid(at, fromEnd - at).trimmed()});
    }
    QStringList added;
    for (size_t i = 0; i < items.size(); ++i) {
        const QStringList parts = items[i].masked.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.isEmpty() || parts.first().startsWith(QLatin1Char('(')))
            return {};
        const QString table = cleanName(parts.first());
        if (!isIdentifier(table) || kind(table, QStringLiteral("id")) != ColumnUse::Unique)
            return {};
        QString name = parts.first();
        int next = 1;
        if (next < parts.size() && parts.at(next) == QLatin1String("as"))
            ++next;
        static const QStringList notAliases = {QStringLiteral("on"), QStringLiteral("using"), QStringLiteral("natural"),
                                               QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("full"),
                                               QStringLiteral("inner"), QStringLiteral("cross"), QStringLiteral("join")};
        if (next < parts.size() && !notAliases.contains(parts.at(next)))
            name = parts.at(next);
        name.remove(QLatin1Char('"'));
        // A key written that is unique in this table orders its rows
        // already.
        bool ordered = false;
        for (const QString& key : written) {
            const QString column = key.startsWith(name + QLatin1Char('.')) ? key.mid(name.size() + 1)
                                   : (items.size() == 1 || !key.contains(QLatin1Char('.'))) ? key
                                                                                              : QString();
            if (!column.isEmpty() && isIdentifier(column) && !column.contains(QLatin1Char('.'))
                && kind(table, column) == ColumnUse::Unique)
                ordered = true;
        }
        // A table joined on one of its unique columns adds at most one row
        // to each row of the tables before it: their ids name the row.
        const int on = items[i].whole.indexOf(QLatin1String(" on "));
        if (!ordered && i > 0 && on >= 0) {
            const QString cond = items[i].whole.mid(on + 4);
            if (findWord(cond, QStringLiteral("or")) < 0) {
                const QString q = QRegularExpression::escape(name);
                const QRegularExpression column(QStringLiteral("\\b%1\\.(\\w+)\\b").arg(q));
                QRegularExpressionMatchIterator it = column.globalMatch(cond);
                while (it.hasNext() && !ordered) {
                    const QString c = it.next().captured(1);
                    if (kind(table, c) != ColumnUse::Unique)
                        continue;
                    const QString qc = QRegularExpression::escape(name + QLatin1Char('.') + c);
                    const QRegularExpression equal(
                        QStringLiteral("(=\\s*(cast\\s*\\(\\s*)?%1\\b)|(\\b%1\\b(\\s+as\\s+[\\w ]+(\\(\\s*\\d+\\s*\\))?\\s*\\))?\\s*=)")
                            .arg(qc));
                    ordered = equal.match(cond).hasMatch();
                }
            }
        }
        const QString key = name + QStringLiteral(".id");
        if (ordered || added.contains(key))
            continue;
        added << key;
    }
    if (added.isEmpty())
        return body;
    // The line break keeps a trailing "--" comment from swallowing the keys.
    return body + QStringLiteral("\n, ") + added.join(direction + QStringLiteral(", ")) + direction;
}

} // namespace lc::sqltext
