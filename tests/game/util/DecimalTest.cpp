/*
 * Pins down a decimal number type with 18 fraction digits: what it parses and prints, how it
 * rounds, and when it throws. Most checks compare printed text, because that shows the exact
 * digits kept. Results that need more than 18 places round to the nearest one, with ties going to
 * the even last digit. Values of 1e20 fit, while 2e20 is reported as overflow.
 */
#include "game/util/Decimal.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// Unwraps the optional that Parse returns. A mistyped number in a test throws with its text
// instead of dereferencing an empty optional.
Decimal D(const char* text) {
    const std::optional<Decimal> d = Decimal::Parse(text);
    if (!d) {
        throw std::invalid_argument(std::string("bad decimal in test: ") + text);
    }
    return *d;
}

TEST(Decimal, ParsesAndPrintsExactly) {
    // Printing drops trailing zeros, adds a leading zero and has no negative zero. In the entry
    // ending in 250001 the digits after the tie lift it above one half, so it rounds up to 3 where
    // the exact tie stays at 2.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "0"},
        {"1", "1"},
        {"-0.25", "-0.25"},
        {" +3.50 ", "3.5"},
        {".5", "0.5"},
        {"7.", "7"},
        {"-0", "0"},
        {"0.000000000000000001", "0.000000000000000001"},
        {"0.0000000000000000015", "0.000000000000000002"},  // half to even: up
        {"0.0000000000000000025", "0.000000000000000002"},  // half to even: down
        {"0.00000000000000000250001", "0.000000000000000003"},
        {"123456789012345678901", "123456789012345678901"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(D(in.c_str()).ToString(), out) << in;
    }
    // Exponents, commas and hex are refused, and so is the last entry, which is well formed but
    // too large.
    for (const char* bad :
         {"", ".", "-", "1e5", "1,5", "abc", "1.2.3", "0x10", "999999999999999999999"}) {
        EXPECT_FALSE(Decimal::Parse(bad)) << bad;
    }
}

TEST(Decimal, TenthsAddUpExactly) {
    // The same loop with double ends just below 1, because 0.1 has no exact binary form.
    Decimal sum;
    for (int i = 0; i < 10; ++i) {
        sum += D("0.1");
    }
    EXPECT_EQ(sum, Decimal(1));
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    EXPECT_EQ(D("0.1") * Decimal(9) + D("0.1"), Decimal(1));
}

TEST(Decimal, ArithmeticRoundsHalfToEvenAtTheLastPlace) {
    EXPECT_EQ((D("1.5") * D("-2.5")).ToString(), "-3.75");
    EXPECT_EQ((D("0.9") * D("0.8") * D("0.7")).ToString(), "0.504");
    // Half of one last place is a tie between 0 and 1 and goes to the even 0; in the next check
    // 1.5 last places go to the even 2.
    EXPECT_EQ((D("0.000000000000000001") * D("0.5")).ToString(), "0");
    EXPECT_EQ((D("0.000000000000000003") * D("0.5")).ToString(), "0.000000000000000002");
    EXPECT_EQ((Decimal(1) / Decimal(3)).ToString(), "0.333333333333333333");
    EXPECT_EQ((Decimal(2) / Decimal(3)).ToString(), "0.666666666666666667");
    EXPECT_EQ((Decimal(-1) / D("0.25")).ToString(), "-4");
    // Counted in last places the operands are 1e29 and 1e26. Their product of 1e55 is beyond 128
    // bits although the final 1e19 fits.
    EXPECT_EQ((D("100000000000") * D("100000000")).ToString(), "10000000000000000000");
    EXPECT_LT(D("-0.1"), Decimal());
    EXPECT_EQ(Decimal::Min(D("0.3"), D("0.2")), D("0.2"));
}

TEST(Decimal, OverflowAndDivisionByZeroThrow) {
    const Decimal big = D("100000000000000000000");
    EXPECT_THROW(big * big, std::overflow_error);
    EXPECT_THROW(big + big, std::overflow_error);
    EXPECT_THROW(-big - big, std::overflow_error);
    EXPECT_THROW(Decimal(1) / Decimal(), std::domain_error);
    // The quotient would be 1e38, so dividing by a tiny value overflows just as multiplying does.
    EXPECT_THROW(big / D("0.000000000000000001"), std::overflow_error);
}

}  // namespace
}  // namespace tavrik
