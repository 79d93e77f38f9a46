/*
 * Table-driven checks of the two number formatters. formatGeneral is expected to give at most 15
 * significant digits and trim trailing zeros, switching to an "E" exponent at 1e15 and above or
 * below 1e-4. formatFixed is expected to round halves away from zero as the decimal text reads and
 * never to print "-0". Both print INF or NAN for values that are not finite.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// 0.1 + 0.2 printing "0.3" and 1/3 stopping at fifteen 3s both follow from the 15-digit limit,
// which hides the binary error of the double.
TEST(FormatGeneral, Table)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {2.5, "2.5"},
        {100, "100"},
        {0.1 + 0.2, "0.3"},
        {-1.25, "-1.25"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.6, "123456789012346"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {-1.23e25, "-1.23E25"},
        {1e100, "1E100"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lc::formatGeneral(c.value).toStdString(), c.expected) << "value " << c.value;
}

// The rounding cases work only if the formatter rounds the decimal text: 1.005 is stored as
// 1.00499999..., so plain binary rounding would give "1.00".
TEST(FormatFixed, Table)
{
    const struct {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {0, 2, "0.00"},
        {2.5, 2, "2.50"},
        {12345678.9, 2, "12345678.90"},
        {0.1 + 0.2, 4, "0.3000"},
        // halves round away from zero as written in decimal, although the
        // nearest doubles lie just below (1.00499999...) or above
        {1.005, 2, "1.01"},
        {2.675, 2, "2.68"},
        {0.125, 2, "0.13"},
        {-1.005, 2, "-1.01"},
        {0.33335, 4, "0.3334"},
        {9.995, 2, "10.00"},
        {0.005, 2, "0.01"},
        {0.004, 2, "0.00"},
        {-0.001, 2, "0.00"}, // no "-0.00"
        {1e-20, 2, "0.00"},
        {1234.5, 0, "1235"},
        {123.456, -1, "123"},
        {1e20, 2, "100000000000000000000.00"},
        {std::nan(""), 2, "NAN"},
    };
    // A negative decimals value (-1) is expected to act like 0.
    for (const auto& c : cases)
        EXPECT_EQ(lc::formatFixed(c.value, c.decimals).toStdString(), c.expected)
            << "value " << c.value << ", decimals " << c.decimals;
}

} // namespace
