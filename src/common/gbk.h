#pragma once

#include <QByteArray>
#include <QString>

namespace lc {

// Text widths in this system are measured as its stored data expects them:
// in bytes of the GBK code page. ASCII takes one byte, a Chinese character two;
// a character that GBK cannot encode is written as '?' and so takes one.

// Number of bytes `s` takes in GBK.
int gbkLength(const QString& s);

// `s` cut to at most `maxBytes` GBK bytes, never in the middle of a character
// (nor between the two halves of a surrogate pair). Returns `s` itself (no
// copy) when it already fits; an empty string when maxBytes <= 0.
QString gbkTruncate(const QString& s, int maxBytes);

// Conversion to and from GBK bytes. Characters GBK lacks become '?';
// undecodable bytes become U+FFFD.
QByteArray toGbk(const QString& s);
QString fromGbk(const QByteArray& bytes);

} // namespace lc
