// Password scrambling, the passwords user management refuses, and the
// super-user password.
#include "app/password.h"

#include <gtest/gtest.h>

namespace {

QString chars(std::initializer_list<int> codes, const QString& tail = {})
{
    QString s;
    for (int c : codes)
        s.append(QChar(char16_t(c)));
    return s + tail;
}

TEST(Encrypt, ScramblesTheFirstTenBytesAndKeepsTheRest)
{
    struct Case {
        QString plain;
        QString scrambled;
    } cases[] = {
        {"", ""},
        {"a", chars({0x14})},
        // More than ten characters: from the eleventh on they are stored unchanged.
        {"abcdefghijklm", chars({0x14, 0x1A, 0x5A, 0xEC, 0x2C, 0x1F, 0x22, 0x2F, 0x5E, 0x1B}, "klm")},
        // Chinese text is scrambled in its GBK bytes (岚 = E1 B0, 川 = B4 A8).
        {QStringLiteral("岚川"), chars({0xE1 ^ 0x75, 0xB0 ^ 0x78, 0xB4 ^ 0x39, 0xA8 ^ 0x88})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encrypt(c.plain), c.scrambled) << c.plain.toStdString();
        // One character per byte, so the stored text has the byte length.
        EXPECT_EQ(Encrypt(c.plain).size(), lc::app::scrambledBytes(c.plain).size());
    }
}

TEST(Encrypt, PasswordsThatCannotBeStoredAreNamed)
{
    struct Case {
        QString password;
        QString problemContains;   // "" = accepted
    } cases[] = {
        {"abc8", ""},
        {"abcdefghijklmnopqrst", ""},                      // 20 bytes: the most that fits
        {QStringLiteral("岚川岚川岚川岚川岚川"), ""},       // ten Chinese characters = 20 bytes
        {"abcdefghijklmnopqrstu", QStringLiteral("最多 20 个字节")},
        {QStringLiteral("岚川岚川岚川岚川岚川岚"), QStringLiteral("最多 20 个字节")},
        // A character equal to its key byte would scramble to a zero byte.
        {"user1", QStringLiteral("密码第 1 个字符“u”")},
        {"abcdefE", QStringLiteral("密码第 7 个字符“E”")},
        {"abcdefghiq", QStringLiteral("密码第 10 个字符“q”")},
        {"abcdefghijq", ""},                               // the eleventh byte is not scrambled
        {QStringLiteral("岚亪"), QStringLiteral("密码第 2 个字符“亪”")},   // 亪 = 81 88: the fourth byte
    };
    for (const Case& c : cases) {
        const QString problem = lc::app::passwordProblem(c.password);
        if (c.problemContains.isEmpty())
            EXPECT_TRUE(problem.isEmpty()) << c.password.toStdString() << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(c.problemContains))
                << c.password.toStdString() << ": " << problem.toStdString();
    }
}

TEST(Encrypt, SuperUserPassword)
{
    EXPECT_TRUE(lc::app::isSuperUserPassword("lc888"));
    for (const char* wrong : {"", "lc88", "lc8888", "LC888", "lc889"})
        EXPECT_FALSE(lc::app::isSuperUserPassword(wrong)) << wrong;
}

} // namespace
