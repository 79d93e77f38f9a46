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

// A value as the driver reads it from the server's text.
QVariant sentValue(SentKind k, const char* text, int length)
{
    const QByteArray bytes = QByteArray::fromRawData(text, length);
    switch (k) {
    case SentKind::Bool:
        return QVariant(text[0] == 't');
    case SentKind::Int:
        return QVariant(bytes.toInt());
    case SentKind::LongLong:
        // The driver gives a number that is not negative as unsigned.
        if (text[0] == '-')
            return QVariant(bytes.toLongLong());
        return QVariant(bytes.toULongLong());
    case SentKind::Double: {
        bool ok = false;
        const double d = bytes.toDouble(&ok);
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
        return QVariant(QDate::fromString(QString::fromLatin1(bytes), Qt::ISODate));
    default:
        return QVariant(QString::fromUtf8(bytes));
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
                    const std::function<void()>& row)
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

    // Ends the statement on the server and reads what it still sends, so
    // that the connection is free for the next one.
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

    bool used = true;
    guardedStatement(db, [&] {
        if (!PQsendQueryParams(pg, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0)
            || !PQsetSingleRowMode(pg)) {
            const QSqlError e = sentError(pg, nullptr);
            drain(false);
            throw statementFailure(conn, e, sql);
        }
        std::vector<SentKind> kinds;
        std::optional<QSqlError> failed;
        try {
            while (PGresult* r = PQgetResult(pg)) {
                const auto clear = qScopeGuard([r] { PQclear(r); });
                const ExecStatusType status = PQresultStatus(r);
                if (status == PGRES_SINGLE_TUPLE) {
                    const int width = PQnfields(r);
                    if (kinds.empty()) {
                        for (int c = 0; c < width; ++c)
                            kinds.push_back(sentKind(PQftype(r, c)));
                        if (std::find(kinds.begin(), kinds.end(), SentKind::Other) != kinds.end()) {
                            used = false;
                            drain(true);
                            return;
                        }
                    }
                    values.clear();
                    for (int c = 0; c < width; ++c) {
                        if (PQgetisnull(r, 0, c))
                            values.emplace_back(metaTypeOf(kinds[size_t(c)]));
                        else
                            values.push_back(sentValue(kinds[size_t(c)], PQgetvalue(r, 0, c), PQgetlength(r, 0, c)));
                    }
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
