/*
 * Scrambles passwords by XOR-ing their GBK bytes with a fixed ten-byte key, and builds the stored
 * text form, the check for passwords that cannot be stored and the super-user comparison on that.
 * Encrypt and isSuperUserPassword both go through scrambledBytes.
 */
#include "app/password.h"

#include "common/gbk.h"

namespace {

constexpr unsigned char kKey[10] = {0x75, 0x78, 0x39, 0x88, 0x49, 0x79, 0x45, 0x47, 0x37, 0x71};

// The super-user password, held only in scrambled form (five bytes).
constexpr unsigned char kSuperUser[5] = {0x19, 0x1B, 0x01, 0xB0, 0x71};

QString bytesToText(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes)
        s.append(QChar(char16_t(static_cast<unsigned char>(c))));
    return s;
}

} // namespace

QString Encrypt(const QString& password)
{
    return bytesToText(lc::app::scrambledBytes(password));
}

namespace lc::app {

QByteArray scrambledBytes(const QString& password)
{
    QByteArray bytes = lc::toGbk(password);
    // Only the first ten bytes are XOR-ed; a 12-byte password keeps bytes 10 and 11 unchanged.
    const int n = std::min<int>(bytes.size(), int(sizeof kKey));
    for (int i = 0; i < n; ++i)
        bytes[i] = char(static_cast<unsigned char>(bytes[i]) ^ kKey[i]);
    return bytes;
}

QString passwordProblem(const QString& password)
{
    const QByteArray plain = lc::toGbk(password);
    if (plain.size() > kMaxPasswordBytes)
        return QStringLiteral("密码太长：最多 %1 个字节（一个汉字占两个字节），请换一个较短的密码。")
            .arg(kMaxPasswordBytes);

    const QByteArray scrambled = scrambledBytes(password);
    const int zeroAt = scrambled.indexOf('\0');
    if (zeroAt < 0)
        return {};

    // Find the character the zero byte belongs to, to name it in the message.
    int byteOffset = 0;
    int charNo = 0;
    for (int i = 0; i < password.size(); ++i) {
        // A surrogate pair is converted as one character, so its GBK bytes are counted together.
        int len = password.at(i).isHighSurrogate() && i + 1 < password.size() ? 2 : 1;
        const QString ch = password.mid(i, len);
        const int bytes = int(lc::toGbk(ch).size());
        ++charNo;
        if (zeroAt < byteOffset + bytes)
            return QStringLiteral("密码第 %1 个字符“%2”不能用在这个位置，请换一个密码。").arg(charNo).arg(ch);
        byteOffset += bytes;
        i += len - 1;
    }
    return QStringLiteral("这个密码不能使用，请换一个密码。");
}

bool isSuperUserPassword(const QString& typed)
{
    return scrambledBytes(typed) == QByteArray(reinterpret_cast<const char*>(kSuperUser), sizeof kSuperUser);
}

int& superUserAttempt()
{
    // A function-local static keeps one count for the whole run, starting at 1.
    static int attempt = 1;
    return attempt;
}

} // namespace lc::app
