#include "common/gbk.h"
#include "common/gbk_iconv.h"

#include <gtest/gtest.h>

namespace {

QString u(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Mixed text: ASCII, Chinese, Latin letters GBK has (é) and lacks (ß is not in
// GBK), the euro sign (one byte in GBK), full-width forms, a character outside
// the BMP and a private-use character.
const char16_t kMixed[] = u"价格 ¥12.5 €é ß ＡＢ 😀 \uE000 完成";

TEST(Gbk, LengthTable)
{
    const struct {
        QString text;
        int bytes;
    } cases[] = {
        {QString(), 0},
        {u(u"abc"), 3},
        {u(u"壹元"), 4},
        {u(u"a壹b"), 4},
        {u(u"€"), 1},
        {u(u"é"), 2},
        {u(u"😀"), 1},         // no GBK character: '?'
        {QString(QChar(0xD83D)), 1}, // a stray surrogate half: '?'
    };
    for (const auto& c : cases)
        EXPECT_EQ(lc::gbkLength(c.text), c.bytes) << c.text.toStdString();
}

// The length must agree with the encoder for every character, including those
// the fast paths decide without asking it.
TEST(Gbk, LengthMatchesEncoderForWholeBmp)
{
    QString all;
    for (char32_t c = 1; c < 0x10000; ++c)
        if (!QChar::isSurrogate(c))
            all += QChar(c);
    EXPECT_EQ(lc::gbkLength(all), lc::toGbk(all).size());

    QString cjk;
    for (char16_t c = 0x4E00; c <= 0x9FA5; ++c)
        cjk += QChar(c);
    const QByteArray bytes = lc::toGbk(cjk);
    EXPECT_EQ(bytes.size(), 2 * cjk.size());
    EXPECT_FALSE(bytes.contains('?'));

    const QString odd = u(kMixed) + QChar(0xDC00) + QChar(0xD83D) + u'x' + QChar(0xD83D);
    EXPECT_EQ(lc::gbkLength(odd), lc::toGbk(odd).size());
}

TEST(Gbk, TruncateTable)
{
    const struct {
        QString text;
        int maxBytes;
        QString expected;
    } cases[] = {
        {u(u"abc"), 2, u(u"ab")},
        {u(u"壹元"), 3, u(u"壹")},
        {u(u"壹元"), 4, u(u"壹元")},
        {u(u"a壹"), 2, u(u"a")},
        {u(u"壹"), 1, QString()},
        {u(u"abc"), 0, QString()},
        {u(u"abc"), -1, QString()},
        {u(u"a😀b"), 2, u(u"a😀")}, // the pair stays whole
        {u(u"ab😀"), 2, u(u"ab")},  // and is never cut in half
    };
    for (const auto& c : cases)
        EXPECT_EQ(lc::gbkTruncate(c.text, c.maxBytes), c.expected)
            << c.text.toStdString() << " to " << c.maxBytes;
}

// Every limit gives the longest prefix that fits, and a text that fits comes
// back without a copy.
TEST(Gbk, TruncateKeepsLongestFittingPrefix)
{
    const QString s = u(kMixed);
    const int total = lc::gbkLength(s);
    for (int limit = 0; limit <= total + 1; ++limit) {
        const QString t = lc::gbkTruncate(s, limit);
        ASSERT_TRUE(s.startsWith(t));
        EXPECT_LE(lc::toGbk(t).size(), limit);
        if (t.size() < s.size()) {
            const qsizetype next = s[t.size()].isHighSurrogate() ? 2 : 1;
            EXPECT_GT(lc::gbkLength(s.left(t.size() + next)), limit) << "limit " << limit;
        }
    }
    EXPECT_TRUE(lc::gbkTruncate(s, total).isSharedWith(s));
    const QString ascii = QString::fromLatin1("plain text");
    EXPECT_TRUE(lc::gbkTruncate(ascii, 10).isSharedWith(ascii));
}

TEST(Gbk, Conversion)
{
    EXPECT_EQ(lc::toGbk(u(u"壹元")).toHex(), "d2bcd4aa");
    EXPECT_EQ(lc::toGbk(u(u"a€")).toHex(), "6180");
    EXPECT_EQ(lc::toGbk(u(u"a😀b")), "a?b");
    EXPECT_EQ(lc::toGbk(u(u"a") + QChar(0xD83D)), "a?");

    const QString text = u(u"价格 12.5 元 完成 é €");
    EXPECT_EQ(lc::fromGbk(lc::toGbk(text)), text);
    EXPECT_EQ(lc::fromGbk(QByteArray::fromHex("d2bcd4aa")), u(u"壹元"));
    // a lead byte without its trail byte at the end
    EXPECT_EQ(lc::fromGbk(QByteArray::fromHex("41d2")), u(u"A\uFFFD"));
    EXPECT_TRUE(lc::toGbk(QString()).isEmpty());
    EXPECT_TRUE(lc::fromGbk(QByteArray()).isEmpty());
}

// The iconv fallback gives the same bytes and text as the converter in use
// (they differ only on the private-use area, which iconv leaves out).
TEST(Gbk, IconvFallbackAgrees)
{
    if (!lc::detail::iconvGbkAvailable())
        GTEST_SKIP() << "iconv has no GBK converter";
    const QString text = u(u"价格 ¥12.5 €é ß ＡＢ 😀 完成") + QChar(0xD83D) + u'x' + QChar(0xDC00);
    const QByteArray bytes = lc::toGbk(text);
    EXPECT_EQ(lc::detail::iconvToGbk(text), bytes);
    EXPECT_EQ(lc::detail::iconvFromGbk(bytes), lc::fromGbk(bytes));
    EXPECT_EQ(lc::detail::iconvFromGbk(QByteArray::fromHex("41d2")), u(u"A\uFFFD"));
}

} // namespace
