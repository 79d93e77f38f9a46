#include "common/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct MoneyCase {
    double amount;
    const char* expected;
};

TEST(MoneyToChineseCapitals, Table)
{
    const MoneyCase cases[] = {
        {0, "零元整"},
        {0.004, "零元整"},
        {0.05, "零元伍分"},
        {0.5, "零元伍角"},
        {0.995, "壹元整"},
        {1.05, "壹元零伍分"},
        {1.5, "壹元伍角"},
        {1.23, "壹元贰角叁分"},
        {101, "壹佰零壹元整"},
        {10010, "壹万零壹拾元整"},
        {101000, "壹拾万壹仟元整"},
        {1200000, "壹佰贰拾万元整"},
        {100000000, "壹亿元整"},
        {100001000, "壹亿壹仟元整"},
        {100010000, "壹亿零壹万元整"},
        {1000000001, "壹拾亿零壹元整"},
        {-3.5, "负叁元伍角"},
        {-0.001, "负零元整"},
        {1234567.89, "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
        // the largest whole parts that still have 15 digits
        {123456789012345, "壹佰贰拾叁万肆仟伍佰陆拾柒亿捌仟玖佰零壹万贰仟叁佰肆拾伍元整"},
        {999999999999999, "玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元整"},
        // from 10^15 on the whole part is in exponent form and rejected
        {1e15, "输入含非数字字符!元整"},
        {-2e20, "负输入含非数字字符!元整"},
        // no number at all: an error text, never a crash
        {std::numeric_limits<double>::infinity(), "输入含非数字字符!元整"},
        {std::nan(""), "输入含非数字字符!元整"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lc::MoneyToChineseCapitals(c.amount).toStdString(), c.expected)
            << "amount " << c.amount;
}

struct DigitsCase {
    const char* digits;
    const char* expected;
};

TEST(DigitsToChineseCapitals, Table)
{
    const DigitsCase cases[] = {
        {"", "零"},
        {"007", "零柒"},
        {"1 2", "壹佰贰"}, // the blank keeps its place
        {"000", "零"},
        {"100000000000000000000000", "壹仟万亿亿"},           // 24 digits: the limit
        {"1000000000000000000000000", "数值过大!"},           // 25 digits
        {"12a", "输入含非数字字符!"},
        {"-1", "输入含非数字字符!"},
        {"1.5", "输入含非数字字符!"},
        {"1E15", "输入含非数字字符!"},
        // the limit counts GBK bytes: twelve Chinese characters are 24 bytes,
        // thirteen are 26
        {"壹贰叁肆伍陆柒捌玖拾佰仟", "输入含非数字字符!"},
        {"壹贰叁肆伍陆柒捌玖拾佰仟万", "数值过大!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lc::DigitsToChineseCapitals(QString::fromUtf8(c.digits)).toStdString(),
                  c.expected)
            << "digits \"" << c.digits << '"';
}

} // namespace
