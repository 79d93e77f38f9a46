#pragma once

#include <QString>

namespace lc {

// The general number form used wherever a float is shown as text: at most 15
// significant digits, no grouping, no trailing zeros, '.' as the decimal
// point ("2.5", "100", "0.3" for 0.1 + 0.2, "-1.25"). Numbers of 10^15 and
// more, or below 10^-4, use the exponent form with a capital E, no plus sign
// and no leading zeros in the exponent ("1E20", "1.5E-7", "-1.23E25").
// Infinities and NaN give "INF", "-INF" and "NAN".
QString formatGeneral(double v);

// Fixed-point text with exactly `decimals` digits after the point and no
// grouping ("0.00" style; decimals <= 0 gives a whole number, more than 100
// is taken as 100). The value is
// first taken to 15 significant digits and then rounded half away from zero,
// so amounts round as written in decimal: 1.005 -> "1.01", 2.675 -> "2.68".
// Never "-0.00": a value that rounds to zero loses its sign.
QString formatFixed(double v, int decimals);

} // namespace lc
