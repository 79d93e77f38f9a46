#include "common/gbk.h"
#include "common/gbk_iconv.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <iconv.h>

namespace lc {

namespace {

constexpr char kGbkName[] = "GBK";
constexpr char16_t kReplacement = 0xFFFD;

// ---------------------------------------------------------------------------
// Converter selection: Qt's own (ICU) when it knows GBK, iconv otherwise.

bool qtHasGbk()
{
    static const bool ok =
        QStringEncoder(kGbkName).isValid() && QStringDecoder(kGbkName).isValid();
    return ok;
}

// Building an ICU converter is costly, so every thread keeps one pair.
struct ThreadConverters {
    QStringEncoder encoder{kGbkName, QStringConverter::Flag::Stateless};
    QStringDecoder decoder{kGbkName, QStringConverter::Flag::Stateless};
};

ThreadConverters& converters()
{
    thread_local ThreadConverters c;
    return c;
}

bool isAscii(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool isAscii(QByteArrayView b)
{
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QByteArray encode(QStringView s)
{
    if (isAscii(s))
        return s.toLatin1();
    if (!qtHasGbk()) {
        QByteArray out = detail::iconvToGbk(s);
        if (out.isNull()) // no converter at all: keep the text readable
            out = s.toUtf8();
        return out;
    }
    // Qt's stateless encoder silently drops a high surrogate at the very end
    // (it waits for the low half); write it as '?' like any other stray half.
    const bool danglingHigh = s.back().isHighSurrogate();
    QByteArray out = converters().encoder.encode(danglingHigh ? s.chopped(1) : s);
    if (danglingHigh)
        out.append('?');
    return out;
}

// True when the last byte of `b` is a GBK lead byte without its trail byte.
bool endsInLeadByte(QByteArrayView b)
{
    qsizetype i = 0;
    const qsizetype n = b.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c >= 0x81 && c <= 0xFE) {
            if (i + 1 == n)
                return true;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

QString decode(QByteArrayView b)
{
    if (isAscii(b))
        return QString::fromLatin1(b);
    if (!qtHasGbk()) {
        QString out = detail::iconvFromGbk(b);
        if (out.isNull())
            out = QString::fromLocal8Bit(b);
        return out;
    }
    // Like the encoder, Qt's stateless decoder drops an incomplete last
    // character; show it as a replacement character instead.
    const bool dangling = endsInLeadByte(b);
    QString out = converters().decoder.decode(dangling ? b.chopped(1) : b);
    if (dangling)
        out.append(QChar(kReplacement));
    return out;
}

// ---------------------------------------------------------------------------
// Byte length of one character.
//
// ASCII is one byte and the CJK unified ideographs U+4E00..U+9FA5 are all in
// GBK at two bytes; every other BMP code unit is asked of the encoder once and
// remembered (the euro sign, for example, is the single byte 0x80, and
// characters GBK lacks become a one-byte '?').

std::atomic<quint8> g_unitLength[0x10000]; // 0 = not known yet, else bytes + 1

int lookupUnitLength(char16_t c)
{
    quint8 v = g_unitLength[c].load(std::memory_order_relaxed);
    if (v == 0) {
        if (QChar::isSurrogate(c)) {
            v = 2; // a stray surrogate half is written as '?'
        } else {
            const char16_t one[1] = {c};
            v = static_cast<quint8>(encode(QStringView(one, 1)).size() + 1);
        }
        g_unitLength[c].store(v, std::memory_order_relaxed);
    }
    return v - 1;
}

// Bytes taken by the character starting at s[i]; `units` receives the number
// of UTF-16 code units it spans (2 for a surrogate pair).
inline int charLength(const QChar* s, qsizetype i, qsizetype n, qsizetype& units)
{
    const char16_t c = s[i].unicode();
    units = 1;
    if (c < 0x80)
        return 1;
    if (c >= 0x4E00 && c <= 0x9FA5)
        return 2;
    if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
        units = 2;
        return 1; // GBK has nothing outside the BMP: written as '?'
    }
    return lookupUnitLength(c);
}

} // namespace

int gbkLength(const QString& s)
{
    const QChar* d = s.constData();
    const qsizetype n = s.size();
    qsizetype total = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < n; i += units)
        total += charLength(d, i, n, units);
    return static_cast<int>(qMin<qsizetype>(total, std::numeric_limits<int>::max()));
}

QString gbkTruncate(const QString& s, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    // No character takes more than two bytes per UTF-16 code unit.
    if (s.size() <= maxBytes / 2)
        return s;
    const QChar* d = s.constData();
    const qsizetype n = s.size();
    qsizetype used = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < n; i += units) {
        used += charLength(d, i, n, units);
        if (used > maxBytes)
            return s.left(i);
    }
    return s;
}

QByteArray toGbk(const QString& s)
{
    if (s.isEmpty())
        return QByteArray();
    return encode(s);
}

QString fromGbk(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    return decode(bytes);
}

// ---------------------------------------------------------------------------
// iconv fallback.

namespace detail {

namespace {

const char* utf16Name()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

} // namespace

bool iconvGbkAvailable()
{
    return Iconv(kGbkName, utf16Name()).ok() && Iconv(utf16Name(), kGbkName).ok();
}

QByteArray iconvToGbk(QStringView s)
{
    Iconv cv(kGbkName, utf16Name());
    if (!cv.ok())
        return QByteArray();
    // At most two bytes per code unit; '?' replacements take one.
    QByteArray out(s.size() * 2 + 1, Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(s.utf16()));
    size_t inLeft = static_cast<size_t>(s.size()) * 2;
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cv.get(), &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG || dstLeft == 0)
            break; // cannot happen with the size reserved above
        // Not encodable or a stray surrogate half: write '?' and skip it
        // (a whole surrogate pair at once).
        *dst++ = '?';
        --dstLeft;
        const auto* u = reinterpret_cast<const char16_t*>(in);
        const size_t skip =
            (inLeft >= 4 && QChar::isHighSurrogate(u[0]) && QChar::isLowSurrogate(u[1])) ? 4 : 2;
        in += skip;
        inLeft -= qMin(skip, inLeft);
    }
    iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
    out.truncate(dst - out.data());
    return out;
}

QString iconvFromGbk(QByteArrayView bytes)
{
    Iconv cv(utf16Name(), kGbkName);
    if (!cv.ok())
        return QString();
    // Every GBK character, one byte or two, is one UTF-16 code unit.
    QString out(bytes.size(), Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* dst = reinterpret_cast<char*>(out.data());
    size_t dstLeft = static_cast<size_t>(out.size()) * 2;
    while (inLeft > 0) {
        if (iconv(cv.get(), &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG || dstLeft < 2)
            break;
        // A byte that starts no GBK character, or a lead byte cut off at the
        // end: one replacement character, then go on after that byte.
        const char16_t r = kReplacement;
        memcpy(dst, &r, 2);
        dst += 2;
        dstLeft -= 2;
        ++in;
        --inLeft;
    }
    out.truncate((dst - reinterpret_cast<char*>(out.data())) / 2);
    return out;
}

} // namespace detail

} // namespace lc
