#include "common/number_format.h"

#include <QByteArray>

#include <cmath>

namespace lc {

namespace {

QString formatNonFinite(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace

QString formatGeneral(double v)
{
    if (!std::isfinite(v))
        return formatNonFinite(v);
    if (v == 0)
        return QStringLiteral("0"); // also for -0
    // %g with 15 digits picks the same forms: fixed while the decimal
    // exponent is in [-4, 15), exponent form otherwise; trailing zeros go.
    QByteArray t = QByteArray::number(v, 'g', 15);
    const qsizetype e = t.indexOf('e');
    if (e < 0)
        return QString::fromLatin1(t);
    // "1e+20" -> "1E20", "1.5e-07" -> "1.5E-7"
    QByteArray out = t.left(e);
    out += 'E';
    qsizetype i = e + 1;
    if (t[i] == '-')
        out += '-';
    if (t[i] == '-' || t[i] == '+')
        ++i;
    while (i < t.size() - 1 && t[i] == '0')
        ++i;
    out += t.mid(i);
    return QString::fromLatin1(out);
}

QString formatFixed(double v, int decimals)
{
    if (!std::isfinite(v))
        return formatNonFinite(v);
    decimals = qBound(0, decimals, 100);

    // 15 significant digits d0.d1...d14 and the decimal exponent E, so that
    // |v| = d0d1...d14 * 10^(E - 14).
    const QByteArray sci = QByteArray::number(std::fabs(v), 'e', 14);
    const qsizetype ePos = sci.indexOf('e');
    QByteArray digits = sci.left(1) + sci.mid(2, ePos - 2);
    const int exponent = sci.mid(ePos + 1).toInt();

    // n := round(|v| * 10^decimals), as a digit string.
    QByteArray n;
    const int shift = exponent - 14 + decimals; // power of ten on `digits`
    if (shift >= 0) {
        n = digits + QByteArray(shift, '0');
    } else {
        const int drop = -shift;
        const qsizetype keep = digits.size() - drop;
        if (keep < 0) {
            n = "0";
        } else {
            n = digits.left(keep);
            if (digits[keep] >= '5') {
                // add one, carrying to the left
                qsizetype i = n.size() - 1;
                while (i >= 0 && n[i] == '9') {
                    n[i] = '0';
                    --i;
                }
                if (i >= 0)
                    n[i] = static_cast<char>(n[i] + 1);
                else
                    n.prepend('1');
            }
            if (n.isEmpty())
                n = "0";
        }
    }

    // Strip leading zeros, then pad so there is a digit before the point.
    qsizetype firstNonZero = 0;
    while (firstNonZero < n.size() - 1 && n[firstNonZero] == '0')
        ++firstNonZero;
    n = n.mid(firstNonZero);
    const bool isZero = n == "0";
    if (n.size() < decimals + 1)
        n.prepend(QByteArray(decimals + 1 - n.size(), '0'));
    if (decimals > 0)
        n.insert(n.size() - decimals, '.');
    if (v < 0 && !isZero)
        n.prepend('-');
    return QString::fromLatin1(n);
}

} // namespace lc
