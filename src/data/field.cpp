/*
 * Converts between the values a dataset stores and what its fields read, write and show. Values
 * being written go through valueForColumn, which parses typed text strictly and throws a
 * ValueError quoting the input (or NumberRefused) on anything a column cannot hold. normalizeValue
 * coerces stored values leniently and returns the raw value when it cannot convert it. Field's
 * accessors read the current record's cell through the owner's Impl and convert it with
 * displayText, parseDate, parseDateTime and the number parsers. setValue writes into the edit
 * buffer, marks the column assigned and the record modified, and invalidates the calculated
 * values.
 */
#include "data/field.h"

#include "common/gbk.h"
#include "common/plain_text.h"
#include "common/number_format.h"
#include "data/dataset_p.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

namespace lc {

namespace {

QDate parseDate(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return {};
    // "yyyy-MM-dd" (and what follows, when a time is attached) first: that is
    // how dates are stored, and it is read for every date of every row shown.
    if (s.size() >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
        // Returns -1 on any non-digit, so one sign check covers all three parts.
        auto digits = [&s](int from, int count) {
            int v = 0;
            for (int i = from; i < from + count; ++i) {
                const char16_t c = s.at(i).unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                v = v * 10 + (c - u'0');
            }
            return v;
        };
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        // Character 10 must end the text or be a space or 'T'; a month of 13 still returns here,
        // as an invalid QDate, without trying the pattern below.
        if (y >= 0 && m >= 0 && d >= 0 && (s.size() == 10 || s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')))
            return QDate(y, m, d);   // invalid when the day does not exist
    }
    // Accepts '/' or '.' as separators and one-digit months and days, with anything after a space
    // or 'T' ignored.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T].*)?$"));
    const QRegularExpressionMatch m = re.match(s);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

QDateTime parseDateTimeText(const QString& s);

QDateTime parseDateTime(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return {};
    // Making a local date-time asks the C library for the time zone every
    // time; stored values repeat (lines of one note share their time), so
    // the texts read last are remembered.
    thread_local QHash<QString, QDateTime> recent;
    // An invalid result is cached too, so text that fails to parse is not parsed again.
    const auto it = recent.constFind(s);
    if (it != recent.constEnd())
        return it.value();
    QDateTime dt = parseDateTimeText(s);
    // The whole cache is dropped at 256 entries rather than evicting one entry at a time; being
    // thread_local, it needs no lock.
    if (recent.size() >= 256)
        recent.clear();
    recent.insert(s, dt);
    return dt;
}

QDateTime parseDateTimeText(const QString& s)
{
    // The stored form "yyyy-MM-dd hh:mm:ss" without the general parser.
    if (s.size() == 19 && s.at(13) == QLatin1Char(':') && s.at(16) == QLatin1Char(':')) {
        const QDate d = parseDate(s);
        bool okH = false, okM = false, okS = false;
        const int h = QStringView(s).mid(11, 2).toInt(&okH);
        const int m = QStringView(s).mid(14, 2).toInt(&okM);
        const int sec = QStringView(s).mid(17, 2).toInt(&okS);
        if (d.isValid() && okH && okM && okS)
            return QDateTime(d, QTime(h, m, sec));
    }
    // The seconds are optional and a fraction is matched but discarded; text with only a date
    // gives midnight.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\.\\d+)?)?$"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch()) {
        // Text the pattern misses is left to Qt's ISO parser, which may still give an invalid
        // QDateTime.
        const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        return dt;
    }
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return {};
    const QTime t = m.captured(4).isEmpty()
        ? QTime(0, 0)
        : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!t.isValid())
        return {};
    return QDateTime(d, t);
}

// Bool is not a number here; callers that accept it test for it separately.
bool isNumberType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// The refusals of values a field cannot hold, as the user reads them: the
// one place where they are worded. A long text is quoted by its beginning.
ValueError refusal(const char* form, const QString& typed)
{
    // A 40-character entry is quoted as its first 30 characters plus an ellipsis.
    constexpr int kQuoted = 30;
    const QString shown = typed.size() > kQuoted ? typed.left(kQuoted) + QStringLiteral("…") : typed;
    return ValueError(QString::fromUtf8(form).arg(shown));
}

ValueError notANumber(const QString& typed)
{
    return refusal("“%1”不是有效的数字", typed);
}

ValueError notAnInteger(const QString& typed)
{
    return refusal("“%1”不是有效的整数", typed);
}

ValueError integerOutOfRange(const QString& typed)
{
    return refusal("“%1”超出了整数的范围", typed);
}

ValueError notADate(const QString& typed)
{
    return refusal("“%1”不是有效的日期", typed);
}

ValueError notADateTime(const QString& typed)
{
    return refusal("“%1”不是有效的日期和时间", typed);
}

// Text as a finite number; nullopt for anything else (empty text included).
std::optional<double> readFloat(const QString& s)
{
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Text as a number, the way every field reads and writes it: blanks around
// it are ignored, empty text is no number (nullopt), anything else that is
// not a whole / finite number is refused. "inf" and "nan" are refused too:
// typed into a quantity they must give the refusal, never reach the database.
std::optional<qlonglong> parseInteger(const QString& text)
{
    // Only whitespace gives nullopt; "1.5" and "1e3" fail toLongLong and are refused as not
    // integers, while a long run of digits is refused as out of range.
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = s.toLongLong(&ok);
    if (ok)
        return n;
    // Digits only, but too many for any whole number.
    static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
    if (digits.match(s).hasMatch())
        throw integerOutOfRange(s);
    throw notAnInteger(s);
}

std::optional<double> parseFloat(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    const std::optional<double> d = readFloat(s);
    // Non-empty text that is not a finite number throws rather than returning nullopt.
    if (!d)
        throw notANumber(s);
    return d;
}


// An empty optional becomes an invalid QVariant, which every caller treats as null.
template <typename T>
QVariant orNull(const std::optional<T>& v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

} // namespace

// Bool is stored as a whole number; any type not listed is stored as text.
ColumnType columnTypeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return ColumnType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ColumnType::Float;
    case QMetaType::QDate:
        return ColumnType::Date;
    case QMetaType::QDateTime:
        return ColumnType::DateTime;
    default:
        return ColumnType::Text;
    }
}

// Never throws: each branch either converts the value or returns it unchanged, and null stays
// null.
QVariant normalizeValue(const QVariant& raw, ColumnType type)
{
    if (isNullValue(raw))
        return {};
    const int id = raw.metaType().id();
    switch (type) {
    case ColumnType::Integer:
        if (id == QMetaType::LongLong)
            return raw;
        // llround rounds half away from zero: 2.5 gives 3, -2.5 gives -3.
        if (id == QMetaType::Double || id == QMetaType::Float)
            return qlonglong(std::llround(raw.toDouble()));
        if (isNumberType(id) || id == QMetaType::Bool)
            return raw.toLongLong();
        {
            // Text such as "7.6" fails toLongLong, then reads as the double 7.6 and is stored as
            // 8.
            const QString s = raw.toString().trimmed();
            bool ok = false;
            const qlonglong n = s.toLongLong(&ok);
            if (ok)
                return n;
            const double d = s.toDouble(&ok);
            if (ok)
                return qlonglong(std::llround(d));
        }
        return raw;
    case ColumnType::Float:
        if (id == QMetaType::Double)
            return raw;
        if (isNumberType(id))
            return raw.toDouble();
        {
            bool ok = false;
            const double d = raw.toString().trimmed().toDouble(&ok);
            if (ok)
                return d;
        }
        return raw;
    case ColumnType::Text:
    case ColumnType::Memo:
        if (id == QMetaType::QString)
            return raw;
        // Numbers and dates in a text column take the same form displayText shows them in.
        if (id == QMetaType::Double || id == QMetaType::Float)
            return formatGeneral(raw.toDouble());
        if (id == QMetaType::QDate || id == QMetaType::QDateTime)
            return displayText(raw);
        return raw.toString();
    case ColumnType::Date:
        if (id == QMetaType::QDate)
            return raw;
        if (id == QMetaType::QDateTime)
            return raw.toDateTime().date();
        {
            const QDate d = parseDate(raw.toString());
            if (d.isValid())
                return d;
        }
        return raw;
    case ColumnType::DateTime:
        if (id == QMetaType::QDateTime)
            return raw;
        // A date given to a date-time column becomes that date at midnight.
        if (id == QMetaType::QDate)
            return QDateTime(raw.toDate(), QTime(0, 0));
        {
            const QDateTime dt = parseDateTime(raw.toString());
            if (dt.isValid())
                return dt;
        }
        return raw;
    }
    return raw;
}

QString displayText(const QVariant& v)
{
    if (isNullValue(v))
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return formatGeneral(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        // A date-time at exactly midnight is a date: shown without its time.
        const QDateTime dt = v.toDateTime();
        // This makes a date-time at midnight and the plain date display the same text.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // A null value equals only another null value.
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an && bn;
    const int ta = a.metaType().id(), tb = b.metaType().id();
    if (isNumberType(ta) && isNumberType(tb)) {
        // Whole-number types on both sides compare as 64-bit integers; a float on either side
        // makes it a double comparison, so int 3 equals double 3.0.
        if (ta != QMetaType::Double && ta != QMetaType::Float && tb != QMetaType::Double && tb != QMetaType::Float)
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    if (ta == QMetaType::QDate && tb == QMetaType::QDate)
        return a.toDate() == b.toDate();
    if (ta == QMetaType::QDateTime && tb == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    // Mixed types compare by display text: the string "3" equals the integer 3, and a QDate equals
    // a QDateTime at midnight of that day.
    return displayText(a) == displayText(b);
}

// ---------------------------------------------------------------- Field

Field::Field(Dataset* owner, const QString& name, FieldKind kind, ColumnType type, int size)
    : m_owner(owner), m_name(name), m_kind(kind), m_type(type), m_size(size)
{
}

QVariant Field::value() const
{
    Dataset::Impl* d = m_owner->d.get();
    const int r = d->currentRecord();
    // With no current record, or one past the loaded rows, the value is null.
    if (r < 0 || size_t(r) >= d->rows.size())
        return {};
    return d->cell(this, r);
}

QVariant Field::oldValue() const
{
    Dataset::Impl* d = m_owner->d.get();
    // Reads the stored row at cur, not the edit buffer; calculated fields, unbound columns and a
    // row being inserted have no stored value, so the result is null.
    if (m_kind != FieldKind::Data || m_column < 0 || d->cur < 0 || size_t(d->cur) >= d->rows.size()
        || m_owner->state() == DatasetState::Insert)
        return {};
    return normalizeValue(d->rows[size_t(d->cur)].v[size_t(m_column)], m_type);
}

bool Field::isNull() const
{
    return isNullValue(value());
}

QString Field::asString() const
{
    return displayText(value());
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (isNullValue(v))
        return 0;
    if (isNumberType(v.metaType().id()))
        return v.toDouble();
    // value_or only covers blank text; non-numeric text makes parseFloat throw a ValueError
    // instead of giving 0.
    return parseFloat(displayText(v)).value_or(0);
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (isNullValue(v))
        return 0;
    const int id = v.metaType().id();
    // A stored 2.5 reads as 3; text goes through parseInteger, which throws for "abc" or "1.5".
    if (id == QMetaType::Double || id == QMetaType::Float)
        return std::llround(v.toDouble());
    if (isNumberType(id))
        return v.toLongLong();
    return parseInteger(displayText(v)).value_or(0);
}

int Field::asInteger() const
{
    return int(asLargeInt());
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (isNullValue(v))
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return parseDate(v.toString());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (isNullValue(v))
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return parseDateTime(v.toString());
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (isNullValue(v))
        return false;
    if (isNumberType(v.metaType().id()) || v.metaType().id() == QMetaType::Bool)
        return v.toDouble() != 0;
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes");
}

namespace {

// Whole-number columns are 32-bit on both databases (INTEGER).
bool fitsInteger(double d)
{
    // Compared before rounding (half away from zero, as the value is stored).
    return std::isfinite(d) && d > double(std::numeric_limits<qint32>::min()) - 0.5
        && d < double(std::numeric_limits<qint32>::max()) + 0.5;
}

} // namespace

QString numberTooLargeText()
{
    return QStringLiteral("数量或金额太大，超出可以保存的范围");
}

QString tooManyDigitsText()
{
    return QStringLiteral("有效数字太多，最多 15 位");
}

QString typedNumberRefusal(const QString& text, double value)
{
    // An empty result means the number is accepted; non-finite or over-limit values are refused as
    // too large before any digits are counted.
    if (!std::isfinite(value) || std::abs(value) >= kTypedNumberLimit)
        return numberTooLargeText();
    // The digits of the mantissa, without the leading zeros and those that
    // end them ("0.0012300" has three).
    qsizetype first = -1, last = -1, count = 0;
    // Signs, the decimal point and blanks are skipped without being counted; digits after an
    // exponent are not counted at all.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('e') || c == QLatin1Char('E'))
            break;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        if (c != QLatin1Char('0')) {
            if (first < 0)
                first = count;
            last = count;
        }
        ++count;
    }
    // Only the span from the first to the last non-zero digit counts: "1000000" has one
    // significant digit, "0.0012300" has three.
    if (first >= 0 && last - first + 1 > kTypedNumberDigits)
        return tooManyDigitsText();
    return {};
}

std::optional<double> readTypedNumber(const QString& text)
{
    // Blank text gives nullopt, non-numeric text throws from parseFloat, and a number that is too
    // large or too precise throws NumberRefused.
    const std::optional<double> d = parseFloat(text);
    if (d) {
        const QString refusal = typedNumberRefusal(text.trimmed(), *d);
        if (!refusal.isEmpty())
            throw NumberRefused(refusal);
    }
    return d;
}

std::optional<double> parseNumber(const QString& text)
{
    const QString s = text.trimmed();
    // Unlike readTypedNumber, non-numeric text gives nullopt here; only the size and digit
    // refusals can still throw.
    if (!readFloat(s))
        return std::nullopt;
    return readTypedNumber(s);
}

QVariant valueForColumn(const QVariant& v, ColumnType type, int size)
{
    // Null stays null for every column type; strings, byte arrays and single characters count as
    // typed text below.
    if (isNullValue(v))
        return {};
    const int id = v.metaType().id();
    const bool text = id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
    switch (type) {
    case ColumnType::Integer: {
        // "3.0" is refused as not an integer even though it is whole; 3000000000 parses as 64-bit
        // but fails the 32-bit range check.
        if (text) {
            const std::optional<qlonglong> n = parseInteger(v.toString());
            if (n && !fitsInteger(double(*n)))
                throw integerOutOfRange(v.toString().trimmed());
            return orNull(n);
        }
        // A number from code must fit the column too: NaN, infinities and
        // values beyond 32 bits are refused, never wrapped or cut.
        if (isNumberType(id) && !fitsInteger(v.toDouble())) {
            if (!std::isfinite(v.toDouble()))
                throw notAnInteger(v.toString());
            throw integerOutOfRange(v.toString());
        }
        return normalizeValue(v, type);
    }
    case ColumnType::Float: {
        // Typed text gets the size and digit limits; a number from code is only checked for being
        // finite.
        if (text)
            return orNull(readTypedNumber(v.toString()));
        // An infinite or NaN number from code is refused like the same text:
        // neither database keeps it as a quantity or an amount.
        if (isNumberType(id) && !std::isfinite(v.toDouble()))
            throw notANumber(v.toString());
        return normalizeValue(v, type);
    }
    case ColumnType::Text:
    case ColumnType::Memo: {
        // A pasted NUL or other control character is dropped before the
        // width is measured: PostgreSQL would refuse the save, SQLite keep
        // it unseen. Tabs and line breaks stay: a memo shows them.
        QString s = withoutControls(text ? v.toString() : displayText(v), LineBreaks::Keep);
        if (type == ColumnType::Text && size > 0)
            s = gbkTruncate(s, size);
        return s;
    }
    case ColumnType::Date: {
        // Non-text values are coerced leniently; blank text is null, and other text that is not a
        // date throws.
        if (!text)
            return normalizeValue(v, type);
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        const QDate d = parseDate(s);
        if (!d.isValid())
            throw notADate(s);
        return d;
    }
    case ColumnType::DateTime: {
        if (!text)
            return normalizeValue(v, type);
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        const QDateTime dt = parseDateTime(s);
        if (!dt.isValid())
            throw notADateTime(s);
        return dt;
    }
    }
    return v;
}

void Field::setValue(const QVariant& v)
{
    Dataset::Impl* d = m_owner->d.get();
    // During a calculation a calculated field writes into the row being calculated, bypassing the
    // read-only and edit-state checks below.
    if (m_kind == FieldKind::Calculated && d->inCalc) {
        d->buffer(d->calcRow)[size_t(m_column)] = valueForColumn(v, m_type, m_size);
        return;
    }
    if (isReadOnly())
        throw DataError(QStringLiteral("Field '%1' cannot be modified").arg(m_name));
    if (m_column < 0)
        throw DataError(QStringLiteral("Field '%1' not found").arg(m_name));
    if (!m_owner->isEditing())
        throw DataError(QStringLiteral("Dataset not in edit or insert mode"));
    // The value is converted before anything is stored, so a refused value leaves the buffer and
    // the flags unchanged.
    const QVariant nv = valueForColumn(v, m_type, m_size);
    d->editBuf[size_t(m_column)] = nv;
    d->assigned[size_t(m_column)] = 1;
    d->modified = true;
    // Cleared so that calculated fields are worked out again from the edited values.
    d->editCalcValid = false;
    if (!d->quiet())
        emit m_owner->recordChanged(const_cast<Field*>(this));
}

void Field::setAsString(const QString& s)
{
    // Passed on as a string, so it gets the strict parsing of typed text rather than the lenient
    // coercion used for stored values.
    setValue(s);
}

} // namespace lc
