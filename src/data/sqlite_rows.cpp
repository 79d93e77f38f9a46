// Large reads on SQLite straight through the engine's own interface, on the
// connection the driver holds: the values as the driver gives them, text
// left in UTF-8 where the caller packs it itself.
#include "data/database_p.h"

#include <QSqlDriver>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace lc {

namespace {

// The engine's connection under an SQLite connection of the driver (null
// for another driver).
sqlite3* engineConnection(const QSqlDatabase& conn)
{
    const QVariant handle = conn.driver() ? conn.driver()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

// Whether a bound value is NULL to the driver: a null variant, or a null
// text or byte array.
bool nullParameter(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    default:
        return false;
    }
}

// Binds the parameters as the driver binds them (as toStorage turns them).
// False for a kind of value not bound here (the driver reads the statement
// then).
bool bindAsDriver(sqlite3_stmt* stmt, const QVariantList& params)
{
    if (sqlite3_bind_parameter_count(stmt) != params.size())
        return false;
    for (int i = 0; i < params.size(); ++i) {
        const int at = i + 1;
        const char* name = sqlite3_bind_parameter_name(stmt, at);
        if (name && name[0] != '?')
            return false;   // named parameters: left to the driver
        const QVariant v = toStorage(params.at(i));
        int rc = SQLITE_OK;
        if (nullParameter(v)) {
            rc = sqlite3_bind_null(stmt, at);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt, at, v.toInt());
                break;
            case QMetaType::UInt:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt, at, v.toDouble());
                break;
            case QMetaType::QString: {
                const QString& s = *static_cast<const QString*>(v.constData());
                rc = sqlite3_bind_text16(stmt, at, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
                rc = sqlite3_bind_blob(stmt, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                return false;
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// A continuation byte of UTF-8.
inline bool follows(unsigned char c)
{
    return (c & 0xc0) == 0x80;
}

} // namespace

// Text as the engine holds it, looked at for packing: whether it is well
// formed UTF-8 (each character in its shortest form, no surrogates, nothing
// above U+10FFFF) without U+FFFE or U+FFFF, which the engine turns into
// U+FFFD when it gives the text in UTF-16. Text that is, decodes here to
// exactly what the engine gives the driver.
bool wellFormedUtf8(const unsigned char* s, quint32 n, Utf8Text& t)
{
    t.data = reinterpret_cast<const char*>(s);
    t.bytes = n;
    quint32 i = 0;
    // Plain ASCII, the most of what lists hold, a word at a time.
    while (i + 8 <= n) {
        quint64 w;
        std::memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080ULL)
            break;
        i += 8;
    }
    while (i < n && s[i] < 0x80)
        ++i;
    quint32 units = i;
    bool latin1 = true;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            ++units;
        } else if (c >= 0xc2 && c <= 0xdf) {
            if (i + 1 >= n || !follows(s[i + 1]))
                return false;
            latin1 = latin1 && c <= 0xc3;
            i += 2;
            ++units;
        } else if (c >= 0xe0 && c <= 0xef) {
            if (i + 2 >= n || !follows(s[i + 1]) || !follows(s[i + 2]))
                return false;
            const unsigned char d = s[i + 1];
            if ((c == 0xe0 && d < 0xa0) || (c == 0xed && d > 0x9f))
                return false;   // overlong, surrogate
            if (c == 0xef && d == 0xbf && s[i + 2] >= 0xbe)
                return false;   // U+FFFE, U+FFFF
            latin1 = false;
            i += 3;
            ++units;
        } else if (c >= 0xf0 && c <= 0xf4) {
            if (i + 3 >= n || !follows(s[i + 1]) || !follows(s[i + 2]) || !follows(s[i + 3]))
                return false;
            const unsigned char d = s[i + 1];
            if ((c == 0xf0 && d < 0x90) || (c == 0xf4 && d > 0x8f))
                return false;   // overlong, beyond U+10FFFF
            latin1 = false;
            i += 4;
            units += 2;
        } else {
            return false;
        }
    }
    t.units = units;
    t.latin1 = latin1;
    return true;
}

namespace {

// The driver's value of column `c` of the row the statement stands on, of
// the engine's `type`.
QVariant driverValue(sqlite3_stmt* stmt, int c, int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, c));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                   sqlite3_column_bytes(stmt, c)));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default: {
        const auto* s = sqlite3_column_text(stmt, c);
        Utf8Text t;
        if (s && wellFormedUtf8(s, quint32(sqlite3_column_bytes(stmt, c)), t))
            return QVariant(utf8ToString(t));
        // Text the engine mends on the way to UTF-16: as it gives it.
        return QVariant(QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(stmt, c)),
                                sqlite3_column_bytes16(stmt, c) / qsizetype(sizeof(QChar))));
    }
    }
}

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

} // namespace

void utf8ToLatin1(const Utf8Text& t, char* out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(t.data);
    if (t.units == t.bytes) {
        std::memcpy(out, s, t.bytes);
        return;
    }
    for (quint32 i = 0; i < t.bytes;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            *out++ = char(c);
            ++i;
        } else {
            *out++ = char(((c & 0x1f) << 6) | (s[i + 1] & 0x3f));
            i += 2;
        }
    }
}

void utf8ToUtf16(const Utf8Text& t, char* out)
{
    auto put = [&out](char16_t u) {
        std::memcpy(out, &u, sizeof u);
        out += sizeof u;
    };
    const auto* s = reinterpret_cast<const unsigned char*>(t.data);
    for (quint32 i = 0; i < t.bytes;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            put(c);
            ++i;
        } else if (c < 0xe0) {
            put(char16_t(((c & 0x1f) << 6) | (s[i + 1] & 0x3f)));
            i += 2;
        } else if (c < 0xf0) {
            put(char16_t(((c & 0x0f) << 12) | ((s[i + 1] & 0x3f) << 6) | (s[i + 2] & 0x3f)));
            i += 3;
        } else {
            const char32_t u = ((char32_t(c) & 0x07) << 18) | ((char32_t(s[i + 1]) & 0x3f) << 12)
                | ((char32_t(s[i + 2]) & 0x3f) << 6) | (char32_t(s[i + 3]) & 0x3f);
            put(QChar::highSurrogate(u));
            put(QChar::lowSurrogate(u));
            i += 4;
        }
    }
}

QString utf8ToString(const Utf8Text& t)
{
    if (t.units == t.bytes)
        return QString::fromLatin1(t.data, qsizetype(t.bytes));
    QString s(qsizetype(t.units), Qt::Uninitialized);
    utf8ToUtf16(t, reinterpret_cast<char*>(s.data()));
    return s;
}

bool readSqliteRows(Database& db, const QString& sql, const QVariantList& params, std::vector<QVariant>& values,
                    RawText* raw, const std::function<void()>& row)
{
    if (db.driver() != Driver::SQLite)
        return false;
    db.ensureConnected();
    const QSqlDatabase conn = db.connection();
    sqlite3* engine = engineConnection(conn);
    // Numbers the driver is told to give otherwise than as they are stored
    // are left to it.
    if (!engine || conn.driver()->numericalPrecisionPolicy() == QSql::LowPrecisionInt32
        || conn.driver()->numericalPrecisionPolicy() == QSql::LowPrecisionInt64)
        return false;

    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    const int prepareCode = sqlite3_prepare_v2(engine, text.constData(), int(text.size()), &prepared, &tail);
    const std::unique_ptr<sqlite3_stmt, Finalize> stmt(prepared);
    // A failure as the driver words it, with the engine's message and code.
    auto failure = [&](const QString& what, QSqlError::ErrorType type, int code) {
        const QSqlError e(what, QString::fromUtf8(sqlite3_errmsg(engine)), type, QString::number(code));
        return statementFailure(conn, e, sql);
    };
    if (prepareCode != SQLITE_OK)
        throw failure(QStringLiteral("Unable to execute statement"), QSqlError::StatementError, prepareCode);
    // More than one statement, or parameters bound otherwise: the driver's.
    if (!stmt || (tail && !QByteArray(tail).trimmed().isEmpty()) || !bindAsDriver(stmt.get(), params))
        return false;

    const int width = sqlite3_column_count(stmt.get());
    if (raw) {
        raw->utf8.assign(size_t(width), Utf8Text());
        raw->wanted.resize(size_t(width), 0);
    }
    guardedStatement(db, [&] {
        for (;;) {
            const int rc = sqlite3_step(stmt.get());
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                throw failure(QStringLiteral("Unable to fetch row"), QSqlError::ConnectionError, rc);
            values.resize(size_t(width));
            for (int c = 0; c < width; ++c) {
                const int type = sqlite3_column_type(stmt.get(), c);
                if (raw && raw->wanted[size_t(c)]) {
                    Utf8Text& t = raw->utf8[size_t(c)];
                    t.data = nullptr;
                    if (type == SQLITE_TEXT) {
                        const auto* s = sqlite3_column_text(stmt.get(), c);
                        if (s && wellFormedUtf8(s, quint32(sqlite3_column_bytes(stmt.get(), c)), t)) {
                            values[size_t(c)] = QVariant();
                            continue;
                        }
                        t.data = nullptr;
                    }
                }
                values[size_t(c)] = driverValue(stmt.get(), c, type);
            }
            row();
        }
    });
    return true;
}

bool rowsCanBeRead(const Database& db, const QSqlRecord& record)
{
    return db.driver() == Driver::SQLite || rowsCanBeSent(record);
}

bool readRowsDirectly(Database& db, const QString& sql, const QVariantList& params, std::vector<QVariant>& values,
                      RawText* raw, const std::function<void()>& row)
{
    if (db.driver() == Driver::SQLite)
        return readSqliteRows(db, sql, params, values, raw, row);
    return readRowsAsSent(db, sql, params, values, raw, row);
}

} // namespace lc
