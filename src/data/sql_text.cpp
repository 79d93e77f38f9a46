#include "data/sql_text.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <optional>
#include <vector>

namespace lc::sqltext {

namespace {

// What a piece of statement text is.
enum class Piece { Text, Name, Comment, Other };

// Calls `piece(kind, start, end)` for each piece of `sql` in turn: quoted
// text ('...', a quote doubled inside), a quoted name ("..."), a comment
// (-- to the end of the line, or /* ... */), or one other character. The
// one reader of statement text: what stands in quotes or comments is never
// taken for a keyword, a mark or a name. False when a quote or comment does
// not end (its piece then runs to the end).
template <typename F>
bool scanPieces(const QString& sql, F&& piece)
{
    const int n = int(sql.size());
    bool ended = true;
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        int end = i + 1;
        Piece kind = Piece::Other;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            kind = c == QLatin1Char('\'') ? Piece::Text : Piece::Name;
            for (end = i + 1;; ++end) {
                if (end >= n) {
                    ended = false;
                    break;
                }
                if (sql.at(end) == c) {
                    if (end + 1 < n && sql.at(end + 1) == c) {
                        ++end;
                        continue;
                    }
                    ++end;
                    break;
                }
            }
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            kind = Piece::Comment;
            const int line = int(sql.indexOf(QLatin1Char('\n'), i));
            end = line < 0 ? n : line;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            kind = Piece::Comment;
            const int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
            ended = ended && close >= 0;
            end = close < 0 ? n : close + 2;
        }
        piece(kind, i, end);
        i = end;
    }
    return ended;
}

// Replaces string literals by '' and comments by a space, and folds the text
// to lower case, so that keywords can be searched without false hits.
QString simplify(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    scanPieces(sql, [&](Piece kind, int start, int end) {
        if (kind == Piece::Text)
            out += QLatin1String("''");
        else if (kind == Piece::Comment)
            out += QLatin1Char(' ');
        else if (end - start == 1)
            out += sql.at(start).toLower();
        else
            out += sql.mid(start, end - start).toLower();
    });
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
    int skip = 0;
    scanPieces(sql, [&](Piece kind, int start, int end) {
        if (kind == Piece::Other && skip > 0) {
            --skip;
            return;
        }
        if (kind == Piece::Other && QStringView(sql).mid(start, 4).compare(QLatin1String("dbo."), Qt::CaseInsensitive) == 0) {
            const QChar before = start > 0 ? sql.at(start - 1) : QLatin1Char(' ');
            if (!before.isLetterOrNumber() && before != QLatin1Char('_') && before != QLatin1Char('.')) {
                skip = 3;
                return;
            }
        }
        out += QStringView(sql).mid(start, end - start);
    });
    return out;
}

QString numberedPlaceholders(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int number = 0;
    scanPieces(sql, [&](Piece kind, int start, int end) {
        if (kind == Piece::Other && sql.at(start) == QLatin1Char('?'))
            out += QLatin1Char('$') + QString::number(++number);
        else
            out += QStringView(sql).mid(start, end - start);
    });
    return out;
}

bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    return re.match(name).hasMatch();
}

QString withoutComments(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    scanPieces(sql, [&](Piece kind, int start, int end) {
        if (kind == Piece::Comment)
            out += QLatin1Char(' ');
        else
            out += QStringView(sql).mid(start, end - start);
    });
    return out.trimmed();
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
    int depth = 0;
    int word = -1;   // where the word being read starts
    auto endWord = [&](int at) {
        if (word >= 0)
            out.push_back({sql.mid(word, at - word).toLower(), word, at});
        word = -1;
    };
    const bool ended = scanPieces(sql, [&](Piece kind, int start, int) {
        const QChar c = sql.at(start);
        const bool inWord = kind == Piece::Other && depth == 0
            && (c.isLetterOrNumber() || c == QLatin1Char('_') || (word >= 0 && c == QLatin1Char('.')));
        if (inWord) {
            if (word < 0)
                word = start;
            return;
        }
        endWord(start);
        if (kind != Piece::Other)
            return;
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && depth > 0)
            --depth;
        else if (depth == 0 && c == QLatin1Char(','))
            out.push_back({QStringLiteral(","), start, start + 1});
    });
    endWord(int(sql.size()));
    return ended;
}

// `text` cut at its top-level commas.
QStringList splitAtCommas(const QString& text)
{
    std::vector<TopWord> words;
    topWords(text, words);
    QStringList parts;
    int from = 0;
    for (const TopWord& w : words) {
        if (w.word == QLatin1String(",")) {
            parts << text.mid(from, w.start - from);
            from = w.end;
        }
    }
    parts << text.mid(from);
    return parts;
}

// An expression for comparing: lower case, without spaces and quotes.
QString bare(const QString& expr)
{
    QString s = simplify(expr);
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('"'));
    return s;
}

// A key as written: its expression, direction and place of NULLs.
OrderKey parseKey(const QString& written)
{
    OrderKey k;
    QString t = withoutComments(written);
    static const QRegularExpression nulls(QStringLiteral("\\s+nulls\\s+(first|last)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = nulls.match(t);
    if (m.hasMatch()) {
        k.nulls = m.captured(1).compare(QLatin1String("first"), Qt::CaseInsensitive) == 0 ? OrderKey::Nulls::First
                                                                                           : OrderKey::Nulls::Last;
        t = t.left(m.capturedStart()).trimmed();
    }
    static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)$"), QRegularExpression::CaseInsensitiveOption);
    m = direction.match(t);
    if (m.hasMatch()) {
        k.desc = m.captured(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        t = t.left(m.capturedStart()).trimmed();
    }
    k.expr = t;
    return k;
}

// The name of an output column as a key or an alias writes it: a quoted
// name as it stands (the engine compares it exactly), any other in lower
// case (the engine folds it).
QString nameKey(const QString& written)
{
    const QString t = written.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t;
    return t.toLower();
}

// A name as a key or an alias writes it: a word of letters (any script),
// digits and '_', or a quoted name.
const QString kNamePattern = QStringLiteral("(\"(?:[^\"]|\"\")+\"|[\\p{L}_][\\p{L}\\p{N}_]*)");

// The names the select list gives its columns ("expr AS name" or "expr
// name"), as nameKey() writes them, with their expressions.
QHash<QString, QString> outputNames(const QString& selectList)
{
    static const QRegularExpression named(
        QStringLiteral("^(.*\\S)\\s+as\\s+") + kNamePattern + QLatin1Char('$'),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression unnamed(
        QStringLiteral("^(.*[\\w)'\"\\]])\\s+") + kNamePattern + QLatin1Char('$'),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QStringList notNames = {
        QStringLiteral("end"),   QStringLiteral("null"),    QStringLiteral("true"),  QStringLiteral("false"),
        QStringLiteral("and"),   QStringLiteral("or"),      QStringLiteral("not"),   QStringLiteral("is"),
        QStringLiteral("in"),    QStringLiteral("like"),    QStringLiteral("ilike"), QStringLiteral("between"),
        QStringLiteral("then"),  QStringLiteral("else"),    QStringLiteral("when"),  QStringLiteral("case"),
        QStringLiteral("as"),    QStringLiteral("from"),    QStringLiteral("all"),   QStringLiteral("distinct"),
        QStringLiteral("asc"),   QStringLiteral("desc"),    QStringLiteral("collate"), QStringLiteral("escape"),
        QStringLiteral("over"),  QStringLiteral("unknown"), QStringLiteral("similar"), QStringLiteral("to")};
    QHash<QString, QString> out;
    for (const QString& raw : splitAtCommas(selectList)) {
        const QString item = withoutComments(raw);
        QRegularExpressionMatch m = named.match(item);
        if (!m.hasMatch()) {
            m = unnamed.match(item);
            if (!m.hasMatch() || notNames.contains(m.captured(2).toLower()))
                continue;
        }
        out.insert(nameKey(m.captured(2)), m.captured(1).trimmed());
    }
    return out;
}

enum class JoinKind { First, Comma, Inner, Left, Right, Full };

JoinKind joinKind(const QString& separator)
{
    if (separator.contains(QLatin1Char(',')) || separator.contains(QLatin1String("cross")))
        return JoinKind::Comma;
    if (separator.contains(QLatin1String("left")))
        return JoinKind::Left;
    if (separator.contains(QLatin1String("right")))
        return JoinKind::Right;
    if (separator.contains(QLatin1String("full")))
        return JoinKind::Full;
    return JoinKind::Inner;
}

// `text` (simplified) with what stands in parentheses made '#', so that
// only its top level is searched.
QString masked(const QString& text)
{
    QString mask = text;
    int depth = 0;
    for (QChar& c : mask) {
        if (c == QLatin1Char(')') && depth > 0)
            --depth;
        if (depth > 0)
            c = QLatin1Char('#');
        if (c == QLatin1Char('('))
            ++depth;
    }
    return mask;
}

// Whether a select list sums its rows up (an aggregate outside a
// sub-query): the result is then one row, or one per group.
bool aggregates(const QString& selectList)
{
    static const QStringList names = {
        QStringLiteral("count"),     QStringLiteral("sum"),      QStringLiteral("avg"),
        QStringLiteral("total"),     QStringLiteral("group_concat"), QStringLiteral("string_agg"),
        QStringLiteral("array_agg"), QStringLiteral("bool_and"), QStringLiteral("bool_or"),
        QStringLiteral("every"),     QStringLiteral("stddev"),   QStringLiteral("variance"),
        QStringLiteral("json_agg"),  QStringLiteral("json_group_array")};
    const QString s = simplify(selectList);
    static const QRegularExpression call(QStringLiteral("\\b([a-z_]+)\\s*\\("));
    QRegularExpressionMatchIterator it = call.globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Within a sub-query it sums up the sub-query's rows.
        int depth = 0;
        bool inner = false;
        for (int i = int(m.capturedStart()) - 1; i >= 0 && !inner; --i) {
            if (s.at(i) == QLatin1Char(')'))
                ++depth;
            else if (s.at(i) == QLatin1Char('(') && depth > 0)
                --depth;
            else if (s.at(i) == QLatin1Char('('))
                inner = s.mid(i + 1).trimmed().startsWith(QLatin1String("select"));
        }
        if (inner)
            continue;
        const QString name = m.captured(1);
        if (names.contains(name))
            return true;
        if (name == QLatin1String("min") || name == QLatin1String("max")) {
            // One argument: an aggregate; several: the smaller or larger of them.
            int commas = 0;
            depth = 0;
            for (int i = int(m.capturedEnd()); i < int(s.size()) && depth >= 0; ++i) {
                const QChar c = s.at(i);
                if (c == QLatin1Char('('))
                    ++depth;
                else if (c == QLatin1Char(')'))
                    --depth;
                else if (c == QLatin1Char(',') && depth == 0)
                    ++commas;
            }
            if (commas == 0)
                return true;
        }
    }
    return false;
}

// Whether the call whose "(" stands at `open` has more than one argument.
bool severalArguments(const QString& text, int open)
{
    int depth = 0;
    for (int i = open; i < int(text.size()); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return false;
        else if (c == QLatin1Char(',') && depth == 1)
            return true;
    }
    return false;
}

// A table of a FROM clause: its name, the name it goes by, how it is joined.
struct FromItem {
    QString table, name;
    JoinKind join = JoinKind::First;
    bool nullable = false;   // an outer join may give its columns as NULL
};

// Functions that give one value for one row in every statement, on both
// engines: of the row's values alone, not of the clock, chance, a sequence,
// the other rows or the settings of the session. MIN and MAX count only with
// several arguments (with one they sum rows up).
bool givesOneValuePerRow(const QString& function)
{
    static const QSet<QString> known = {
        QStringLiteral("abs"),     QStringLiteral("cast"),      QStringLiteral("coalesce"),  QStringLiteral("nullif"),
        QStringLiteral("ifnull"),  QStringLiteral("iif"),       QStringLiteral("greatest"),  QStringLiteral("least"),
        QStringLiteral("min"),     QStringLiteral("max"),       QStringLiteral("lower"),     QStringLiteral("upper"),
        QStringLiteral("length"),  QStringLiteral("char_length"), QStringLiteral("octet_length"),
        QStringLiteral("substr"),  QStringLiteral("substring"), QStringLiteral("trim"),      QStringLiteral("ltrim"),
        QStringLiteral("rtrim"),   QStringLiteral("btrim"),     QStringLiteral("replace"),   QStringLiteral("instr"),
        QStringLiteral("strpos"),  QStringLiteral("lpad"),      QStringLiteral("rpad"),      QStringLiteral("round"),
        QStringLiteral("trunc"),   QStringLiteral("floor"),     QStringLiteral("ceil"),      QStringLiteral("ceiling"),
        QStringLiteral("sign"),    QStringLiteral("mod"),       QStringLiteral("hex"),       QStringLiteral("unicode"),
        QStringLiteral("typeof")};
    return known.contains(function);
}

// Text that PostgreSQL reads as a moment of the clock when it is read as a
// date or a time ('now', 'today', ...): a different value in each statement.
bool readsTheClock(const QString& literal)
{
    static const QRegularExpression clock(QStringLiteral("^\\s*(now|today|tomorrow|yesterday)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return clock.match(literal).hasMatch();
}

// Whether a key is built only from columns of the tables in FROM (by a
// name the engine reads as that column), literals, operators and functions
// that give one value for one row (givesOneValuePerRow): then each row's
// value is a value of that row alone, the same in every statement, which
// the engine gives back and compares again exactly. Anything else is not:
// other functions (the clock, chance, aggregates, window functions),
// parameters, sub-queries, a row of values written "(a, b)", names the
// tables do not describe (an output name inside an expression, which the
// engines read differently) and keys without any column (a position written
// "(1)").
bool plainKey(const QString& expr, const std::vector<FromItem>& items, const QHash<QString, QString>& names,
              const Described& described)
{
    static const QStringList keywords = {
        QStringLiteral("case"),    QStringLiteral("when"),   QStringLiteral("then"),    QStringLiteral("else"),
        QStringLiteral("end"),     QStringLiteral("and"),    QStringLiteral("or"),      QStringLiteral("not"),
        QStringLiteral("is"),      QStringLiteral("null"),   QStringLiteral("in"),      QStringLiteral("like"),
        QStringLiteral("ilike"),   QStringLiteral("glob"),   QStringLiteral("between"), QStringLiteral("escape"),
        QStringLiteral("true"),    QStringLiteral("false"),  QStringLiteral("distinct"), QStringLiteral("from"),
        QStringLiteral("isnull"),  QStringLiteral("notnull"), QStringLiteral("date"),   QStringLiteral("timestamp")};
    const int n = int(expr.size());
    int columns = 0;
    bool typeName = false;   // words after CAST's AS, "::" or COLLATE name a type or collation
    // Per open parenthesis: whether it holds a list (a call's arguments, a
    // type's size, IN's values) rather than grouping one value.
    std::vector<bool> lists;
    bool listNext = false;
    for (int i = 0; i < n;) {
        const QChar c = expr.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            const int start = ++i;
            while (i < n && !(expr.at(i) == QLatin1Char('\'') && !(i + 1 < n && expr.at(i + 1) == QLatin1Char('\''))))
                i += expr.at(i) == QLatin1Char('\'') ? 2 : 1;
            if (readsTheClock(expr.mid(start, i - start)))
                return false;
            ++i;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && expr.at(i + 1).isDigit())) {
            while (i < n && (expr.at(i).isLetterOrNumber() || expr.at(i) == QLatin1Char('.')
                             || ((expr.at(i) == QLatin1Char('+') || expr.at(i) == QLatin1Char('-')) && i > 0
                                 && (expr.at(i - 1) == QLatin1Char('e') || expr.at(i - 1) == QLatin1Char('E')))))
                ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && expr.at(i + 1) == QLatin1Char(':')) {
            i += 2;
            typeName = true;
        } else if (c == QLatin1Char('?') || c == QLatin1Char('$') || c == QLatin1Char(':') || c == QLatin1Char('@')
                   || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            // Parameters, and quoted names (compared otherwise by each engine).
            return false;
        } else if (c == QLatin1Char('(')) {
            lists.push_back(listNext);
            listNext = false;
            typeName = false;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (!lists.empty())
                lists.pop_back();
            typeName = false;
            ++i;
        } else if (c == QLatin1Char(',')) {
            // Values side by side in parentheses of their own: a row of
            // values, which neither engine can take back as a place.
            if (lists.empty() || !lists.back())
                return false;
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = i;
            while (i < n && (expr.at(i).isLetterOrNumber() || expr.at(i) == QLatin1Char('_') || expr.at(i) == QLatin1Char('.')))
                ++i;
            const QString word = expr.mid(start, i - start).toLower();
            int next = i;
            while (next < n && expr.at(next).isSpace())
                ++next;
            const bool call = next < n && expr.at(next) == QLatin1Char('(');
            if (word == QLatin1String("as") || word == QLatin1String("collate")) {
                typeName = true;
                continue;
            }
            if (typeName) {
                // A type may be two words ("double precision") or take a size.
                listNext = call;
                typeName = !call && next < n && (expr.at(next).isLetter());
                continue;
            }
            // A keyword (but DATE and TIMESTAMP before "(", which are calls).
            if (keywords.contains(word) && !(call && (word == QLatin1String("date") || word == QLatin1String("timestamp")))) {
                listNext = call && word == QLatin1String("in");
                continue;
            }
            if (call) {
                if (!givesOneValuePerRow(word))
                    return false;
                if ((word == QLatin1String("min") || word == QLatin1String("max")) && !severalArguments(expr, next))
                    return false;   // one argument: an aggregate; several: the smaller or larger of them
                listNext = true;
                continue;
            }
            // A column: "name.column" of a table in FROM, or a column one of
            // them has, which no output column is named like.
            const int dot = int(word.lastIndexOf(QLatin1Char('.')));
            if (dot >= 0) {
                const QString qualifier = word.left(dot);
                const QString column = word.mid(dot + 1);
                bool found = false;
                for (const FromItem& it : items)
                    found = found || ((it.name.toLower() == qualifier || it.table == qualifier) && described(it.table, column));
                if (!found)
                    return false;
            } else {
                if (names.contains(word))
                    return false;
                bool found = false;
                for (const FromItem& it : items)
                    found = found || described(it.table, word);
                if (!found)
                    return false;
            }
            ++columns;
        } else {
            typeName = false;
            ++i;
        }
    }
    return columns > 0;
}

// A SELECT cut at its clauses (original text, without comments).
struct Clauses {
    QString body;         // the statement without a closing ';'
    QString selectList;   // between SELECT and FROM
    QString keysText;     // after ORDER BY, "" when none
    bool ordered = false;
};

// Cuts a SELECT that can be read in a total order at its clauses into `o`'s
// parts; false for anything that cannot (see ListOrder).
bool parseClauses(const QString& sql, ListOrder& o, Clauses& c)
{
    std::vector<TopWord> words;
    if (!topWords(sql, words) || words.size() < 3 || words.front().word != QLatin1String("select"))
        return false;
    if (words[1].word == QLatin1String("distinct") || words[1].word == QLatin1String("top"))
        return false;
    static const QStringList refused = {QStringLiteral("group"), QStringLiteral("having"),
                                        QStringLiteral("union"), QStringLiteral("except"),
                                        QStringLiteral("intersect"), QStringLiteral("limit"),
                                        QStringLiteral("offset"), QStringLiteral("fetch"),
                                        QStringLiteral("for"), QStringLiteral("into"),
                                        QStringLiteral("window")};
    int fromAt = -1, whereAt = -1, orderAt = -1;
    for (int i = 0; i < int(words.size()); ++i) {
        const QString& w = words[size_t(i)].word;
        if (refused.contains(w))
            return false;
        if (w == QLatin1String("from") && fromAt < 0)
            fromAt = i;
        else if (w == QLatin1String("where") && fromAt >= 0 && whereAt < 0 && orderAt < 0)
            whereAt = i;
        else if (w == QLatin1String("order") && fromAt >= 0 && orderAt < 0 && i + 1 < int(words.size())
                 && words[size_t(i) + 1].word == QLatin1String("by"))
            orderAt = i;
    }
    // A window function's values depend on which rows the statement reads.
    static const QRegularExpression window(QStringLiteral("\\bover\\b"));
    if (window.match(simplify(sql)).hasMatch())
        return false;
    if (fromAt < 0)
        return false;
    c.selectList = sql.mid(words.front().end, words[size_t(fromAt)].start - words.front().end);
    if (aggregates(c.selectList))
        return false;
    c.body = sql;
    int end = int(c.body.size());
    while (end > 0 && (c.body.at(end - 1).isSpace() || c.body.at(end - 1) == QLatin1Char(';')))
        --end;
    c.body.truncate(end);
    const int fromStart = words[size_t(fromAt)].start;
    const int fromEnd = whereAt >= 0 ? words[size_t(whereAt)].start
                                     : (orderAt >= 0 ? words[size_t(orderAt)].start : int(c.body.size()));
    o.select = c.body.left(fromStart);
    o.from = c.body.mid(fromStart, fromEnd - fromStart);
    if (whereAt >= 0) {
        const int condEnd = orderAt >= 0 ? words[size_t(orderAt)].start : int(c.body.size());
        o.where = c.body.mid(words[size_t(whereAt)].end, condEnd - words[size_t(whereAt)].end);
    }
    c.ordered = orderAt >= 0;
    if (c.ordered)
        c.keysText = c.body.mid(words[size_t(orderAt) + 1].end);
    return true;
}

// The tables of a FROM clause, each with the name it goes by and how it is
// joined; false when an item is not a described table.
bool fromItems(const QString& from, const Described& described, std::vector<FromItem>& items)
{
    const QString text = simplify(from).mid(5);   // without "from "
    const QString mask = masked(text);
    auto add = [&](int at, int to, JoinKind join) {
        const QString m = mask.mid(at, to - at).trimmed();
        const QStringList parts = m.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        FromItem it;
        it.join = join;
        if (parts.isEmpty() || parts.first().startsWith(QLatin1Char('(')))
            return false;
        it.table = cleanName(parts.first());
        if (!isIdentifier(it.table) || !described(it.table, QStringLiteral("id")))
            return false;
        it.name = parts.first();
        int next = 1;
        if (next < parts.size() && parts.at(next) == QLatin1String("as"))
            ++next;
        static const QStringList notAliases = {QStringLiteral("on"), QStringLiteral("using"), QStringLiteral("natural"),
                                               QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("full"),
                                               QStringLiteral("inner"), QStringLiteral("cross"), QStringLiteral("join")};
        if (next < parts.size() && !notAliases.contains(parts.at(next)))
            it.name = parts.at(next);
        it.name.remove(QLatin1Char('"'));
        items.push_back(it);
        return true;
    };
    int at = 0;
    JoinKind join = JoinKind::First;
    QRegularExpressionMatchIterator it = fromItemSeparator().globalMatch(mask);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!add(at, int(m.capturedStart()), join))
            return false;
        join = joinKind(m.captured(0));
        at = int(m.capturedEnd());
    }
    if (!add(at, int(mask.size()), join))
        return false;
    // An outer join may give a table's columns as NULL.
    for (size_t i = 0; i < items.size(); ++i) {
        FromItem& item = items[i];
        if (item.join == JoinKind::Left || item.join == JoinKind::Full)
            item.nullable = true;
        if (item.join == JoinKind::Right || item.join == JoinKind::Full) {
            for (size_t j = 0; j < i; ++j)
                items[j].nullable = true;
        }
    }
    return true;
}

// The keys written after ORDER BY (a name of an output column stands for
// its expression), when each is a plain value of the rows (plainKey).
std::optional<QList<OrderKey>> writtenKeys(const Clauses& c, const std::vector<FromItem>& items, const Described& described)
{
    const QHash<QString, QString> names = outputNames(c.selectList);
    QList<OrderKey> written;
    if (!c.ordered)
        return written;
    for (const QString& part : splitAtCommas(c.keysText)) {
        OrderKey k = parseKey(part);
        if (k.expr.isEmpty())
            return std::nullopt;
        const auto alias = names.constFind(nameKey(k.expr));
        if (alias != names.constEnd())
            k.expr = alias.value();
        // Only keys the engine compares as plain values of the rows can say
        // where a row stands: anything else is read whole.
        if (!plainKey(k.expr, items, names, described))
            return std::nullopt;
        written << k;
    }
    return written;
}

QString idOf(const FromItem& item)
{
    return item.name + QStringLiteral(".id");
}

// Whether two expressions name the same value ("id" alone is the one
// table's id).
bool sameExpr(const QString& a, const QString& b, const std::vector<FromItem>& items)
{
    auto norm = [&](const QString& e) {
        const QString x = bare(e);
        return items.size() == 1 && x == QLatin1String("id") ? bare(idOf(items.front())) : x;
    };
    return norm(a) == norm(b);
}

// Closes the order with every table's id, in the direction of the last key
// (a key that is a table's id already is not written twice): o.keys,
// o.orderBy and o.ordered.
void closeWithIds(ListOrder& o, const Clauses& c, const QList<OrderKey>& written, const std::vector<FromItem>& items)
{
    const bool desc = !written.isEmpty() && written.last().desc;
    QStringList added;
    o.keys = written;
    for (const FromItem& it : items) {
        const QString id = idOf(it);
        bool known = false;
        for (OrderKey& k : o.keys) {
            if (sameExpr(k.expr, id, items)) {
                k.nullable = it.nullable;
                known = true;
            }
        }
        if (known)
            continue;
        added << id;
        OrderKey k;
        k.expr = id;
        k.desc = desc;
        k.nullable = it.nullable;
        o.keys << k;
    }
    const QString direction = desc ? QStringLiteral(" desc") : QString();
    const QString ids = added.join(direction + QStringLiteral(", ")) + direction;
    o.orderBy = c.keysText;
    if (!added.isEmpty()) {
        // The line break keeps a trailing "--" comment from swallowing the keys.
        o.orderBy = c.keysText.isEmpty() ? ids : c.keysText + QStringLiteral("\n, ") + ids;
    }
    o.ordered = c.ordered ? (added.isEmpty() ? c.body : c.body + QStringLiteral("\n, ") + ids)
                          : c.body + QStringLiteral("\nORDER BY ") + o.orderBy;
}

// The extra columns: each key's value, then the id of each table, which
// together name a row.
void extraColumns(ListOrder& o, const std::vector<FromItem>& items)
{
    auto column = [&](const QString& expr) {
        for (int i = 0; i < o.hidden.size(); ++i) {
            if (sameExpr(o.hidden[i], expr, items))
                return i;
        }
        o.hidden << expr;
        return int(o.hidden.size()) - 1;
    };
    for (const OrderKey& k : o.keys)
        o.keyColumn << column(k.expr);
    for (const FromItem& it : items) {
        const int c = column(idOf(it));
        if (!o.identityColumn.contains(c))
            o.identityColumn << c;
    }
    for (const QString& h : o.hidden) {
        bool id = false;
        for (const FromItem& it : items)
            id = id || sameExpr(h, idOf(it), items);
        o.hiddenIsId << id;
    }
}

} // namespace

ListOrder listOrder(const QString& statement, const Described& described)
{
    // The statement is taken apart without its comments: the parts are put
    // together again in other ways, and a mark in a comment is no parameter.
    ListOrder o;
    Clauses c;
    std::vector<FromItem> items;
    if (!parseClauses(withoutComments(statement), o, c) || !fromItems(o.from, described, items))
        return ListOrder{};
    const std::optional<QList<OrderKey>> written = writtenKeys(c, items, described);
    if (!written)
        return ListOrder{};
    closeWithIds(o, c, *written, items);
    extraColumns(o, items);
    o.total = true;
    return o;
}

QString totalOrder(const QString& sql, const Described& described)
{
    const ListOrder o = listOrder(sql, described);
    return o.total ? o.ordered : QString();
}

QString keyedStatement(const ListOrder& o, const QString& condition, int limit, bool keysAsText)
{
    QStringList extra;
    for (int i = 0; i < o.hidden.size(); ++i) {
        const QString value = keysAsText && !o.hiddenIsId.value(i) ? QStringLiteral("CAST((%1) AS text)").arg(o.hidden[i])
                                                                   : o.hidden[i];
        extra << QStringLiteral("%1 AS lc_k%2").arg(value).arg(i);
    }
    QString sql = o.select + QStringLiteral("\n, ") + extra.join(QStringLiteral(", ")) + QLatin1Char('\n') + o.from;
    if (!o.where.isEmpty() && !condition.isEmpty())
        sql += QStringLiteral(" WHERE (") + o.where + QStringLiteral("\n) AND (") + condition + QLatin1Char(')');
    else if (!o.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + o.where;
    else if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral("\nORDER BY ") + o.orderBy;
    if (limit > 0)
        sql += QStringLiteral("\nLIMIT ") + QString::number(limit);
    return sql;
}

namespace {

// A place in a list's order (the key values of the row read last) and the
// conditions on the rows after it.
class Place {
public:
    Place(const ListOrder& o, const QVariantList& position, bool nullsFirstAscending)
        : m_o(o), m_position(position), m_nullsFirstAscending(nullsFirstAscending)
    {
    }

    // The rows after the place on the same side of the first key's NULLs.
    std::optional<Seek> thisSide() const { return sameWay() ? std::optional<Seek>(asRow()) : keyByKey(); }

    // Key i's NULLs or other values beyond the place's side of them.
    std::optional<Seek> otherSide(int i) const
    {
        if (isNull(i)) {
            if (nullsBefore(i))
                return Seek{expr(i) + QStringLiteral(" IS NOT NULL"), {}};
        } else if (m_o.keys[i].nullable && !nullsBefore(i)) {
            return Seek{expr(i) + QStringLiteral(" IS NULL"), {}};
        }
        return std::nullopt;
    }

private:
    int count() const { return int(m_o.keys.size()); }
    bool isNull(int i) const { return !m_position[i].isValid() || m_position[i].isNull(); }
    // Whether the key's NULLs come before its other values.
    bool nullsBefore(int i) const
    {
        const OrderKey& k = m_o.keys[i];
        if (k.nulls != OrderKey::Nulls::Default)
            return k.nulls == OrderKey::Nulls::First;
        return m_nullsFirstAscending ? !k.desc : k.desc;
    }
    QString expr(int i) const { return QLatin1Char('(') + m_o.keys[i].expr + QLatin1Char(')'); }
    void equal(int i, Seek& s) const
    {
        if (isNull(i)) {
            s.condition += expr(i) + QStringLiteral(" IS NULL");
        } else {
            s.condition += expr(i) + QStringLiteral(" = ?");
            s.params << m_position[i];
        }
    }
    Seek beyond(int i) const
    {
        return Seek{expr(i) + (m_o.keys[i].desc ? QStringLiteral(" < ?") : QStringLiteral(" > ?")), {m_position[i]}};
    }
    // Key i's values after the place's, on the same side of its NULLs.
    std::optional<Seek> after(int i) const
    {
        if (isNull(i))
            return std::nullopt;
        return beyond(i);
    }
    // The rows whose keys from `from` to i - 1 are the place's and key i
    // comes after.
    std::optional<Seek> tie(int i, int from) const
    {
        QList<Seek> alternatives;
        if (auto a = after(i))
            alternatives << *a;
        if (auto b = otherSide(i))
            alternatives << *b;
        if (alternatives.isEmpty())
            return std::nullopt;
        Seek s;
        for (int j = from; j < i; ++j) {
            equal(j, s);
            s.condition += QStringLiteral(" AND ");
        }
        if (alternatives.size() == 1) {
            s.condition += alternatives.first().condition;
            s.params << alternatives.first().params;
        } else {
            s.condition += QLatin1Char('(') + alternatives[0].condition + QStringLiteral(" OR ") + alternatives[1].condition
                + QLatin1Char(')');
            s.params << alternatives[0].params << alternatives[1].params;
        }
        return s;
    }
    // Every key goes the way of the first, the place holds no NULL and no
    // key after the first can be NULL.
    bool sameWay() const
    {
        bool same = count() > 1;
        for (int i = 0; i < count() && same; ++i)
            same = !isNull(i) && m_o.keys[i].desc == m_o.keys[0].desc && (i == 0 || !m_o.keys[i].nullable);
        return same;
    }
    // The keys compared as a row with the place's. The first key is also
    // bounded on its own, so that an index on it starts at the place when the
    // keys come from several tables (the row of them is then compared only
    // after the join). Rows whose first key is NULL compare as NULL: they are
    // left to the other side, as they are below.
    Seek asRow() const
    {
        QStringList keys, marks;
        for (int i = 0; i < count(); ++i) {
            keys << expr(i);
            marks << QStringLiteral("?");
        }
        const bool desc = m_o.keys[0].desc;
        return Seek{expr(0) + (desc ? QStringLiteral(" <= ? AND (") : QStringLiteral(" >= ? AND ("))
                        + keys.join(QStringLiteral(", ")) + (desc ? QStringLiteral(") < (") : QStringLiteral(") > ("))
                        + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                    QVariantList{m_position[0]} + m_position};
    }
    // Key by key: the rest of the last row's tie, the rest of each shorter
    // tie, then the first key beyond the place, as alternatives of one
    // condition (the rows they give are next to each other in the order),
    // the first key bounded where the place is, so that an index on it
    // starts there. The ties leave the first key's equality to the bound:
    // a row before the place's first key passes as beyond it anyway. So
    // the bound is the one condition on the first key, and a planner
    // estimates the rows it leaves as about those it bounds (with the
    // equality in each tie too it multiplies the two, takes the rest for a
    // few rows and reads every row after the place to sort them).
    std::optional<Seek> keyByKey() const
    {
        QList<Seek> rest;
        for (int i = count() - 1; i >= 1; --i) {
            if (auto t = tie(i, 1))
                rest << *t;
        }
        if (auto a = after(0))
            rest << *a;
        if (rest.isEmpty())
            return std::nullopt;
        if (rest.size() == 1 && !isNull(0) && rest.first().condition == beyond(0).condition)
            return rest.first();
        Seek s;
        if (isNull(0)) {
            s.condition = expr(0) + QStringLiteral(" IS NULL AND (");
        } else {
            s.condition = expr(0) + (m_o.keys[0].desc ? QStringLiteral(" <= ? AND (") : QStringLiteral(" >= ? AND ("));
            s.params << m_position[0];
        }
        for (int i = 0; i < rest.size(); ++i) {
            if (i > 0)
                s.condition += QStringLiteral(" OR ");
            s.condition += QLatin1Char('(') + rest[i].condition + QLatin1Char(')');
            s.params << rest[i].params;
        }
        s.condition += QLatin1Char(')');
        return s;
    }

    const ListOrder& m_o;
    const QVariantList& m_position;
    bool m_nullsFirstAscending;
};

} // namespace

QList<Seek> seekAfter(const ListOrder& o, const QVariantList& position, bool nullsFirstAscending)
{
    if (position.isEmpty() || position.size() != o.keys.size())
        return {Seek{}};
    const Place place(o, position, nullsFirstAscending);
    const Seek none{QString(), {}, true};
    return {place.thisSide().value_or(none), place.otherSide(0).value_or(none)};
}

} // namespace lc::sqltext
