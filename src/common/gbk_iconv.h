#pragma once

// The iconv based GBK converter that gbk.cpp falls back to when Qt is built
// without a GBK codec. Declared here so that tests can run it directly.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace lc::detail {

// True when the C library can convert between UTF-16 and GBK.
bool iconvGbkAvailable();

// Same contract as toGbk/fromGbk ('?' for characters GBK lacks, U+FFFD for
// bytes that are not GBK). Return a null value when iconv is unavailable.
QByteArray iconvToGbk(QStringView s);
QString iconvFromGbk(QByteArrayView bytes);

} // namespace lc::detail
