#pragma once

#include <QString>

namespace lc {

// An amount in Chinese capital numerals with the currency units, as printed on
// vouchers, delivery notes and receipts: 1234567.89 ->
// "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分", 101 -> "壹佰零壹元整",
// -3.5 -> "负叁元伍角". Rounds to the fen (half up). From 10^15 on the whole
// part cannot be written and "输入含非数字字符!" stands in its place.
QString MoneyToChineseCapitals(double amount);

// A string of decimal digits in capital numerals with the place units
// ("101000" -> "壹拾万壹仟"). Blanks are skipped but keep their place; the
// result of an empty string is "零". Never fails: more than 24 characters
// (counted in GBK bytes) give "数值过大!", any other character than a digit or
// a blank gives "输入含非数字字符!".
QString DigitsToChineseCapitals(const QString& digits);

} // namespace lc
