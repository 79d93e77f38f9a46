// Qt values in failure messages come out as text (tests/support/qt_printers.h,
// found through test_db.h).
#include "test_db.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

namespace {

// Each case pairs what PrintToString gives for a Qt value with the text expected, including
// invalid dates, an invalid QVariant and a QVariant holding a null QString; bytes that are not
// printable, and the double quote, come out as \x escapes.
TEST(QtPrinters, ValuesPrintAsText)
{
    using ::testing::PrintToString;
    // Every value is printed while the array is built, before any comparison runs.
    const struct {
        std::string printed;
        std::string expected;
    } cases[] = {
        {PrintToString(QStringLiteral("螺丝 M6")), "\"螺丝 M6\""},
        {PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("乙")}), "{ \"a\", \"乙\" }"},
        {PrintToString(QDate(2024, 3, 5)), "2024-03-05"},
        {PrintToString(QDate()), "QDate(invalid)"},
        {PrintToString(QByteArray("a\x01\"")), "\"a\\x01\\x22\""},
        {PrintToString(QVariant()), "QVariant(Invalid)"},
        {PrintToString(QVariant(5)), "QVariant(int, 5)"},
        {PrintToString(QVariant(2.5)), "QVariant(double, 2.5)"},
        {PrintToString(QVariant(QStringLiteral("甲"))), "QVariant(QString, \"甲\")"},
        {PrintToString(QVariant(QMetaType::fromType<QString>())), "QVariant(QString, NULL)"},
        {PrintToString(QVariant(QDate(2024, 3, 5))), "QVariant(QDate, 2024-03-05)"},
    };
    // Both sides are std::string, so a mismatch shows both texts side by side.
    for (const auto& c : cases)
        EXPECT_EQ(c.printed, c.expected);
}

} // namespace
