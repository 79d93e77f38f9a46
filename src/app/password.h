#pragma once
// Password scrambling of the user table, the super-user check and the
// process-wide count of super-user tries.
//
// A password is scrambled byte by byte: its GBK bytes, the first ten XOR-ed
// with a fixed key, the rest unchanged. The scrambled bytes are stored in
// `Staff.user_Pwd` one character per byte (byte b -> the character U+00b),
// so every typed password comes back exactly as it was stored.
#include <QByteArray>
#include <QString>

// The scrambled form of `password` as it is stored and compared: one
// character per scrambled byte. An empty password gives an empty text.
QString Encrypt(const QString& password);

namespace lc::app {

// The scrambled bytes of `password` (GBK bytes, the first ten XOR-ed with the key).
QByteArray scrambledBytes(const QString& password);

// The longest password `user_Pwd` holds, in GBK bytes.
constexpr int kMaxPasswordBytes = 20;

// Why a password cannot be stored, as a message for the user; "" when it can.
// Refused: more than kMaxPasswordBytes bytes, or a character that scrambles
// to a zero byte (the stored text would end there and the user could never
// log in again).
QString passwordProblem(const QString& password);

// True when `typed` is the super-user password.
bool isSuperUserPassword(const QString& typed);

// Super-user tries over the whole run: 1 at start, only ever raised by the
// gate of user management. Tests may set it back.
int& superUserAttempt();

} // namespace lc::app
