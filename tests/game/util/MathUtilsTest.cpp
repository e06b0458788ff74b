/*
 * Covers number formatting for display: digit grouping, unit suffixes, exponent forms, random
 * ranges, extremes and cents. Two formatting families are checked: GetFormattedData cuts whole
 * groups of three digits without rounding, while DoubleToUnit scales the value and rounds it to
 * decimals. Both replace dropped thousands by a unit letter, but only the first goes on to letter
 * pairs. Bad input is mostly reported by exceptions, with NaN as the answer in one of the parsers.
 */
#include "game/util/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/Random.h"

namespace tavrik {
namespace {

struct FormattedCase {
    std::string value;
    int digit;
    std::string expected;
};

TEST(MathUtils, GetFormattedDataGroupsAndPicksTheUnit) {
    // A one and thirty zeros, eleven groups of three. Keeping one group drops ten, which is the
    // first count past the nine single-letter units.
    const std::string digits31 = "1" + std::string(30, '0');
    // The digit is the number of leading groups kept, and the unit stands for the number dropped:
    // 1234567 with digit 2 keeps 1,234 and drops one group, hence K. Letter pairs count up from
    // the tenth dropped group, so 108 zeros drop 36 groups, and 36 - 10 = 26 is one full round of
    // the second letter: "ba".
    const std::vector<FormattedCase> cases = {
        {"999", 1, "999"},
        {"1000", 1, "1K"},
        {"1234567", 1, "1M"},
        {"1234567", 2, "1,234K"},
        {"1234567", 3, "1,234"},  // no dropped group left: no unit, later groups still cut
        {"123456", 1, "123K"},
        {"1" + std::string(27, '0'), 1, "1S"},  // the last of the nine units
        {digits31, 1, "1aa"},                   // then letter pairs
        {digits31 + "0", 1, "10aa"},
        {"1" + std::string(33, '0'), 1, "1ab"},
        {"1" + std::string(108, '0'), 1, "1ba"},
        {"1.5E+08", 1, "150M"},  // exponent forms are expanded first, in either letter case
        {"1.5e+08", 2, "150,000K"},
        {"-1234567", 1, "-1M"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MathUtils::GetFormattedData(c.value, c.digit, ","), c.expected)
            << c.value << " digit " << c.digit;
    }
    EXPECT_EQ(MathUtils::GetFormattedData("1234567", 2, "."), "1.234K");
    // A double gives the same grouping as its text. The next value is large enough to have an
    // exponent in its text form.
    EXPECT_EQ(MathUtils::GetFormattedData(1234567.0, 2, ","), "1,234K");
    EXPECT_EQ(MathUtils::GetFormattedData(1.5e20, 1, ","), "150E");
}

TEST(MathUtils, GetFormattedDataRejectsWhatItCannotGroup) {
    EXPECT_THROW(MathUtils::GetFormattedData("1234", 0, ","), std::invalid_argument);
    EXPECT_THROW(MathUtils::GetFormattedData("12a4", 1, ","), std::invalid_argument);
    EXPECT_THROW(MathUtils::GetFormattedData("1234", 1, ""), std::invalid_argument);
    // 2100 zeros mean 700 dropped groups, but nine units and 26 * 26 letter pairs name only 685.
    EXPECT_THROW(MathUtils::GetFormattedData("1" + std::string(2100, '0'), 1, ","),
                 std::out_of_range);
}

TEST(MathUtils, ScientificNotationByStringWritesPlainIntegerDigits) {
    // The fraction is cut, not rounded: 12.7 gives 12, and 2.5E-03 gives 0.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1.5E+08", "150000000"},
        {"1E+30", "1" + std::string(30, '0')},
        {"1.2345E+02", "123"},  // more fraction digits than the exponent: integer part
        {"-2.5E+03", "-2500"},
        {"2.5E-03", "0"},
        {"12.7", "12"},
        {"42", "42"},
        {".5", ".5"},  // empty integer part: the text itself
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(MathUtils::ScientificNotationByString(in), out) << in;
    }
    EXPECT_THROW(MathUtils::ScientificNotationByString("1.5E+x"), std::invalid_argument);
}

TEST(MathUtils, InvariantTextMatchesTheShortestRoundTripForm) {
    // Plain digits are used up to 1e14 and down to 0.0001; 1e15 and 1e-5 switch to an exponent
    // with a sign and at least two digits.
    const std::vector<std::pair<double, std::string>> cases = {
        {1.5e8, "150000000"}, {1e14, "100000000000000"},
        {1e15, "1E+15"},      {1.5e20, "1.5E+20"},
        {1e100, "1E+100"},    {0.0001, "0.0001"},
        {1e-5, "1E-05"},      {-2.5, "-2.5"},
        {0.1, "0.1"},         {0.0, "0"},
        {123.456, "123.456"}, {1234567.0, "1234567"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(MathUtils::ToInvariantString(value), text);
    }
    EXPECT_EQ(MathUtils::ScientificNotation(1e30), "1" + std::string(30, '0'));
    EXPECT_EQ(MathUtils::ScientificNotation(123.9), "123");
}

TEST(MathUtils, UnitTextsReadBack) {
    // Given a string_view, ScientificNotation reads text into a number; given a double, as above,
    // it writes text.
    EXPECT_DOUBLE_EQ(MathUtils::ScientificNotation(std::string_view("2.5K")), 2500.0);
    EXPECT_DOUBLE_EQ(MathUtils::ScientificNotation(std::string_view("12")), 12.0);
    EXPECT_DOUBLE_EQ(MathUtils::ScientificNotation(std::string_view("3B")), 3e9);
    // An unknown unit or a missing number gives NaN here, while UnitToDouble throws for the same
    // "2.5X".
    EXPECT_TRUE(std::isnan(MathUtils::ScientificNotation(std::string_view("2.5X"))));
    EXPECT_TRUE(std::isnan(MathUtils::ScientificNotation(std::string_view("K"))));

    EXPECT_DOUBLE_EQ(MathUtils::UnitToDouble("7M"), 7000000.0);
    EXPECT_DOUBLE_EQ(MathUtils::UnitToDouble("3.5"), 3.5);
    EXPECT_THROW(MathUtils::UnitToDouble("2.5X"), std::invalid_argument);
}

TEST(MathUtils, DoubleToUnitShortensWithTheRequestedDecimals) {
    struct Case {
        double value;
        int digit;
        std::string expected;
    };
    // The unit is chosen before rounding: 999999999 is 999.999999 million, which rounds to
    // 1000.00M and does not move up to the next unit. 1500 gets a unit with 3 decimals but stays
    // plain with 5.
    const std::vector<Case> cases = {
        {1234, 2, "1.23K"},    {5000000, 1, "5M"}, {999, 1, "999"},
        {12345.6, 1, "12.3K"}, {1500, 5, "1500"},  {1500, 3, "1.500K"},
        {0.5, 2, "0.50"},      {1e27, 1, "1S"},    {999999999, 2, "1000.00M"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MathUtils::DoubleToUnit(c.value, c.digit), c.expected) << c.value;
    }
    EXPECT_EQ(MathUtils::StringToUnit("1234", 2), "1.23K");
    EXPECT_THROW(MathUtils::StringToUnit("abc", 2), std::invalid_argument);
    // 1e27 is still written with the last unit, S; 1e30 is past it and there are no letter pairs
    // here.
    EXPECT_THROW(MathUtils::DoubleToUnit(1e30, 1), std::out_of_range);
    EXPECT_THROW(MathUtils::DoubleToUnit(-1, 1), std::invalid_argument);
}

TEST(MathUtils, GetRandNumberStaysInItsHalfOpenRange) {
    // A fixed seed makes the 200 draws repeatable.
    fw::Random::Reseed(7);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(MathUtils::GetRandNumber(0, 1), 0);
        const int r = MathUtils::GetRandNumber(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LT(r, 4);
    }
    // Equal bounds make the half-open range empty, yet the bound itself is returned; only reversed
    // bounds throw.
    EXPECT_EQ(MathUtils::GetRandNumber(4, 4), 4);
    EXPECT_THROW(MathUtils::GetRandNumber(3, 2), std::invalid_argument);
}

TEST(MathUtils, MinMaxAndCurrency) {
    const std::vector<int> values = {3, -7, 12, 0};
    EXPECT_EQ(MathUtils::GetMaxValue(values), 12);
    EXPECT_EQ(MathUtils::GetMinValue(values, 100), -7);
    EXPECT_THROW(MathUtils::GetMaxValue(std::vector<int>{}), std::invalid_argument);
    // The second argument is no fallback: an empty list throws even when it is given.
    EXPECT_THROW(MathUtils::GetMinValue(std::vector<int>{}, 0), std::invalid_argument);

    EXPECT_DOUBLE_EQ(MathUtils::CentToDollar(1234), 12.34);
    // Trailing zeros are dropped along with a bare decimal point, and amounts under a dollar keep
    // the leading zero, so 5 cents read "0.05".
    const std::vector<std::pair<long long, std::string>> cents = {
        {1234, "12.34"}, {100, "1"}, {1230, "12.3"}, {5, "0.05"}, {0, "0"}, {-1234, "-12.34"}};
    for (const auto& [cent, text] : cents) {
        EXPECT_EQ(MathUtils::CentToDollarString(cent), text) << cent;
    }
}

}  // namespace
}  // namespace tavrik
