#pragma once
// Readable Qt values in GoogleTest failure messages. Without these, gtest
// prints a QString as a list of QChar objects and a QVariant as raw bytes.
//
// The overloads live in the global namespace, where the Qt classes are:
// gtest calls PrintTo unqualified, and argument-dependent lookup finds them
// there (also for the elements of a QStringList or QVariantList).
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QString>
#include <QTime>
#include <QVariant>
#include <ostream>
#include <string>

// QString as UTF-8 in double quotes.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toUtf8().constData() << '"';
}

// Bytes in double quotes: printable ASCII as it is, the rest as \xNN.
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : b) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        }
    }
    *os << out << '"';
}

inline void PrintTo(const QDate& d, std::ostream* os)
{
    if (d.isValid())
        *os << d.toString(Qt::ISODate).toStdString();
    else
        *os << "QDate(invalid)";
}

// QVariant(type, value); a NULL value as QVariant(type, NULL).
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    if (!v.isValid()) {
        *os << "QVariant(Invalid)";
        return;
    }
    *os << "QVariant(" << v.metaType().name() << ", ";
    if (v.isNull()) {
        *os << "NULL";
    } else {
        switch (v.metaType().id()) {
        case QMetaType::QString:
            PrintTo(v.toString(), os);
            break;
        case QMetaType::QByteArray:
            PrintTo(v.toByteArray(), os);
            break;
        case QMetaType::QDate:
            PrintTo(v.toDate(), os);
            break;
        case QMetaType::QDateTime:
            *os << v.toDateTime().toString(Qt::ISODateWithMs).toStdString();
            break;
        case QMetaType::QTime:
            *os << v.toTime().toString(Qt::ISODateWithMs).toStdString();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            *os << QString::number(v.toDouble(), 'g', 17).toStdString();
            break;
        default:
            if (v.canConvert<QString>()) {
                *os << v.toString().toStdString();
            } else {
                // Whatever Qt's debug stream makes of it.
                QString text;
                QDebug(&text).nospace() << v;
                *os << text.toStdString();
            }
        }
    }
    *os << ')';
}
