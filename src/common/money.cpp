#include "common/money.h"

#include "common/gbk.h"
#include "common/number_format.h"

#include <cmath>

namespace lc {

namespace {

constexpr char16_t kDigits[] = u"零壹贰叁肆伍陆柒捌玖";

// Place unit of the digit at position p counted from the right (0 = units).
char16_t placeUnit(int p)
{
    if (p == 0)
        return 0;
    if (p % 8 == 0)
        return u'亿';
    if (p % 4 == 0)
        return u'万';
    static constexpr char16_t kInGroup[] = {u'拾', u'佰', u'仟'};
    return kInGroup[p % 4 - 1];
}

constexpr int kMaxDigits = 24;

} // namespace

QString DigitsToChineseCapitals(const QString& digits)
{
    const int n = gbkLength(digits);
    if (n > kMaxDigits)
        return QStringLiteral("数值过大!");

    QString result;
    bool pendingZero = false;
    bool groupHasDigit = false;
    // Every character before the first non-digit is one byte, so the position
    // from the right follows the character index.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int p = n - 1 - static_cast<int>(i);
        const char16_t c = digits[i].unicode();
        if (c == u' ')
            continue;
        if (c < u'0' || c > u'9')
            return QStringLiteral("输入含非数字字符!");
        const int d = c - u'0';
        if (d != 0) {
            if (pendingZero)
                result += QChar(kDigits[0]);
            result += QChar(kDigits[d]);
            if (const char16_t unit = placeUnit(p))
                result += QChar(unit);
            groupHasDigit = true;
        } else if (const char16_t unit = placeUnit(p);
                   unit && (p % 8 == 0 || (p % 8 == 4 && groupHasDigit))) {
            // A zero still writes 亿 at its place, and 万 when its group of
            // four had a digit.
            result += QChar(unit);
        }
        if (p % 8 == 0)
            groupHasDigit = false;
        pendingZero = d == 0 && p % 4 != 0;
    }
    if (result.isEmpty())
        return QString(QChar(kDigits[0]));
    return result;
}

QString MoneyToChineseCapitals(double amount)
{
    QString sign;
    if (amount < 0) {
        amount = -amount;
        sign = QStringLiteral("负");
    }

    // Round to the fen by adding half a fen and cutting off the rest.
    double whole = 0;
    const double frac = std::modf(amount + 0.005, &whole);
    int jiao = 0;
    int fen = 0;
    if (std::isfinite(frac)) {
        // The products round separately; keep both digits in range.
        jiao = qBound(0, static_cast<int>(frac * 10), 9);
        fen = qBound(0, static_cast<int>(frac * 100) - 10 * jiao, 9);
    }

    QString tail;
    if (jiao == 0 && fen == 0) {
        tail = QStringLiteral("整");
    } else {
        tail = QChar(kDigits[jiao]);
        if (jiao != 0)
            tail += QStringLiteral("角");
        if (whole == 0 && jiao == 0)
            tail.clear();
        if (fen != 0) {
            tail += QChar(kDigits[fen]);
            tail += QStringLiteral("分");
        }
    }

    // 15 significant digits: from 10^15 on this is the exponent form, which
    // the digit conversion rejects.
    return sign + DigitsToChineseCapitals(formatGeneral(whole)) + QStringLiteral("元") + tail;
}

} // namespace lc
