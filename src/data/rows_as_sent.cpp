// Large reads on PostgreSQL through the client library itself, row by row
// as the server sends them, their values as the driver gives them.
#include "data/database_p.h"
#include "data/sql_text.h"

#include <QDate>
#include <QLocale>
#include <QScopeGuard>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <charconv>
#include <optional>
#include <libpq-fe.h>

namespace lc {

namespace {

// How a column's text is read, by the driver's rule for its type.
enum class SentKind { Bool, Int, LongLong, Double, Date, Text, Other };

// The server's numbers of the column types the driver reads in a way of its
// own (its catalogue pg_type; fixed since long).
namespace oid {
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kRegproc = 24;
constexpr Oid kXid = 28;
constexpr Oid kCid = 29;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kAbstime = 702;
constexpr Oid kReltime = 703;
constexpr Oid kDate = 1082;
constexpr Oid kTime = 1083;
constexpr Oid kTimestamp = 1114;
constexpr Oid kTimestampTz = 1184;
constexpr Oid kTimeTz = 1266;
constexpr Oid kNumeric = 1700;
} // namespace oid

SentKind sentKind(Oid type)
{
    switch (type) {
    case oid::kBool:
        return SentKind::Bool;
    case oid::kInt8:
        return SentKind::LongLong;
    case oid::kInt2:
    case oid::kInt4:
        return SentKind::Int;
    case oid::kFloat4:
    case oid::kFloat8:
    case oid::kNumeric:
        return SentKind::Double;
    case oid::kDate:
        return SentKind::Date;
    case oid::kRegproc: case oid::kXid: case oid::kCid:   // numbers to the driver
    case oid::kAbstime: case oid::kReltime:
    case oid::kTime: case oid::kTimeTz: case oid::kTimestamp: case oid::kTimestampTz:
    case oid::kBytea:
        return SentKind::Other;
    default:
        return SentKind::Text;              // the driver gives the text as it is
    }
}

QMetaType metaTypeOf(SentKind k)
{
    switch (k) {
    case SentKind::Bool:
        return QMetaType::fromType<bool>();
    case SentKind::Int:
        return QMetaType::fromType<int>();
    case SentKind::LongLong:
        return QMetaType::fromType<qlonglong>();
    case SentKind::Double:
        return QMetaType::fromType<double>();
    case SentKind::Date:
        return QMetaType::fromType<QDate>();
    default:
        return QMetaType::fromType<QString>();
    }
}

// Digits of a whole number as the server writes it (an optional sign, then
// digits): its value, or nothing for any other text.
template <typename T>
std::optional<T> wholeNumber(const char* text, int length)
{
    T v{};
    const auto [end, ec] = std::from_chars(text, text + length, v);
    if (ec != std::errc() || end != text + length)
        return std::nullopt;
    return v;
}

// A date as the server writes it by default (YYYY-MM-DD); other dates (BC,
// years past 9999, infinity) go through the driver's own parsing.
QDate plainDate(const char* t, int length)
{
    auto digits = [t](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    if (length == 10 && t[4] == '-' && t[7] == '-') {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y > 0 && m >= 0 && d >= 0)
            return QDate(y, m, d);
    }
    return QDate::fromString(QString::fromLatin1(t, length), Qt::ISODate);
}

// A value as the driver reads it from the server's text.
QVariant sentValue(SentKind k, const char* text, int length)
{
    switch (k) {
    case SentKind::Bool:
        return QVariant(text[0] == 't');
    case SentKind::Int:
        if (const auto v = wholeNumber<int>(text, length))
            return QVariant(*v);
        return QVariant(QByteArray::fromRawData(text, length).toInt());
    case SentKind::LongLong:
        // The driver gives a number that is not negative as unsigned.
        if (text[0] == '-') {
            if (const auto v = wholeNumber<qlonglong>(text, length))
                return QVariant(*v);
            return QVariant(QByteArray::fromRawData(text, length).toLongLong());
        }
        if (const auto v = wholeNumber<qulonglong>(text, length))
            return QVariant(*v);
        return QVariant(QByteArray::fromRawData(text, length).toULongLong());
    case SentKind::Double: {
        bool ok = false;
        const double d = QByteArray::fromRawData(text, length).toDouble(&ok);
        if (ok)
            return QVariant(d);
        if (qstricmp(text, "NaN") == 0)
            return QVariant(qQNaN());
        if (qstricmp(text, "Infinity") == 0)
            return QVariant(qInf());
        if (qstricmp(text, "-Infinity") == 0)
            return QVariant(-qInf());
        return QVariant();
    }
    case SentKind::Date:
        return QVariant(plainDate(text, length));
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// A parameter as text the server reads it from (null for NULL).
std::optional<QByteArray> parameterText(const QVariant& raw)
{
    const QVariant v = toStorage(raw);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Float:
        return QByteArray::number(double(v.toFloat()), 'g', QLocale::FloatingPointShortest);
    default:
        return v.toString().toUtf8();
    }
}

QSqlError sentError(PGconn* pg, const PGresult* r)
{
    const QString message = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(pg)).trimmed();
    const QString code = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    return QSqlError(QStringLiteral("Unable to create query"), message, QSqlError::StatementError, code);
}

// How the columns of a result are read; false where one of them is read by
// the driver in a way of its own.
bool kindsOf(const PGresult* r, std::vector<SentKind>& kinds)
{
    kinds.clear();
    for (int c = 0; c < PQnfields(r); ++c)
        kinds.push_back(sentKind(PQftype(r, c)));
    return std::find(kinds.begin(), kinds.end(), SentKind::Other) == kinds.end();
}

// Row `i` of a result into `values`, the text of the columns `raw` wants
// left in UTF-8 there (a null QVariant in `values`).
void takeRow(const PGresult* r, int i, const std::vector<SentKind>& kinds, std::vector<QVariant>& values, RawText* raw)
{
    const int width = int(kinds.size());
    values.resize(size_t(width));
    for (int c = 0; c < width; ++c) {
        const SentKind k = kinds[size_t(c)];
        if (PQgetisnull(r, i, c)) {
            if (raw)
                raw->utf8[size_t(c)].data = nullptr;
            values[size_t(c)] = QVariant(metaTypeOf(k));
            continue;
        }
        const char* text = PQgetvalue(r, i, c);
        const int length = PQgetlength(r, i, c);
        if (raw) {
            Utf8Text& t = raw->utf8[size_t(c)];
            t.data = nullptr;
            if (k == SentKind::Text && raw->wanted[size_t(c)]
                && wellFormedUtf8(reinterpret_cast<const unsigned char*>(text), quint32(length), t)) {
                values[size_t(c)] = QVariant();
                continue;
            }
            t.data = nullptr;
        }
        values[size_t(c)] = sentValue(k, text, length);
    }
}

} // namespace

bool rowsCanBeSent(const QSqlRecord& record)
{
    for (int i = 0; i < record.count(); ++i) {
        switch (record.field(i).metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::QDate:
        case QMetaType::QString:
            break;
        default:
            return false;
        }
    }
    return true;
}

bool readRowsAsSent(Database& db, const QString& sql, const QVariantList& params, std::vector<QVariant>& values,
                    RawText* raw, const std::function<void()>& row)
{
    if (db.driver() != Driver::PostgreSQL)
        return false;
    for (const QVariant& p : params) {
        const int type = p.metaType().id();
        if (type == QMetaType::QByteArray || type == QMetaType::QDateTime || type == QMetaType::QTime)
            return false;   // bound as the driver binds them instead
    }
    db.ensureConnected();
    const QSqlDatabase conn = db.connection();
    PGconn* pg = clientConnection(conn);
    if (!pg || PQstatus(pg) != CONNECTION_OK)
        return false;

    const QByteArray text = sqltext::numberedPlaceholders(sql).toUtf8();
    std::vector<std::optional<QByteArray>> bound;
    std::vector<const char*> pointers;
    bound.reserve(size_t(params.size()));
    for (const QVariant& p : params)
        bound.push_back(parameterText(p));
    for (const auto& b : bound)
        pointers.push_back(b ? b->constData() : nullptr);

    // Ends what the server still works on and reads what it still sends, so
    // that the connection is free for the next statement.
    auto drain = [pg](bool cancel) {
        if (cancel) {
            if (PGcancel* c = PQgetCancel(pg)) {
                char why[256];
                PQcancel(c, why, int(sizeof why));
                PQfreeCancel(c);
            }
        }
        while (PGresult* r = PQgetResult(pg))
            PQclear(r);
    };
    std::vector<SentKind> kinds;
    // The columns are known: false when the driver reads one otherwise.
    auto know = [&](const PGresult* r) {
        if (!kindsOf(r, kinds))
            return false;
        if (raw) {
            raw->utf8.assign(kinds.size(), Utf8Text());
            raw->wanted.resize(kinds.size(), 0);
        }
        return true;
    };

    bool used = true;
    guardedStatement(db, [&] {
        if (!PQsendQueryParams(pg, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0)
            || !PQsetSingleRowMode(pg)) {
            const QSqlError e = sentError(pg, nullptr);
            drain(false);
            throw statementFailure(conn, e, sql);
        }
        bool first = true;
        std::optional<QSqlError> failed;
        try {
            while (PGresult* r = PQgetResult(pg)) {
                const auto clear = qScopeGuard([r] { PQclear(r); });
                const ExecStatusType status = PQresultStatus(r);
                if (status == PGRES_SINGLE_TUPLE) {
                    if (first && !know(r)) {
                        used = false;
                        drain(true);
                        return;
                    }
                    first = false;
                    takeRow(r, 0, kinds, values, raw);
                    row();
                } else if (status != PGRES_TUPLES_OK && !failed) {
                    failed = sentError(pg, r);
                }
            }
        } catch (...) {
            drain(true);
            throw;
        }
        if (failed)
            throw statementFailure(conn, *failed, sql);
        if (PQstatus(pg) != CONNECTION_OK)
            throw statementFailure(conn, sentError(pg, nullptr), sql);
    });
    return used;
}

} // namespace lc
