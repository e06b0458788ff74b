/*
 * Checks the expected number of tries when the success chance grows after each failure up to a
 * maximum. Inputs and result are decimal texts, so results can be compared digit by digit. Make
 * fills a calculator, CalculateExpectation writes SExpectation and logs it with its inverse, and
 * LogCapture reads those log lines back.
 */
#include "game/util/GrowChanceExpectationCalculater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace tavrik {
namespace {

// The three rates are texts in the order growth, minimum, maximum, which is not the order of size;
// times caps how many tries are summed.
GrowChanceExpectationCalculater Make(std::string grow, std::string min, std::string max,
                                     int times = 1000) {
    GrowChanceExpectationCalculater calc;
    calc.SGrowRate = std::move(grow);
    calc.SMinRate = std::move(min);
    calc.SMaxRate = std::move(max);
    calc.MaxCaculateTimes = times;
    return calc;
}

TEST(GrowChanceExpectationCalculater, ExpectedTriesAreExact) {
    struct Case {
        std::string grow, min, max;
        int times;
        std::string expectation;
    };
    // Each try adds its number times the chance that it is the first success. Growth 0.1 from 0.1
    // cut after three tries gives 1*0.1 + 2*0.9*0.2 + 3*0.9*0.8*0.3 = 1.108. In the last case the
    // raw chance grows from -1, so the first three tries count as 0 and the sum is 4*0.5 + 5*0.5 =
    // 4.5.
    const std::vector<Case> cases = {
        {"0", "1", "1", 1000, "1"},
        {"0.5", "0.5", "1", 1000, "1.5"},
        {"0.5", "0.5", "5", 1000, "1.5"},  // a maximum above 1 counts as 1
        // 0.1 + 0.1 * 9 reaches exactly 1, so the series stops at the tenth try.
        {"0.1", "0.1", "1", 1000, "3.66021568"},
        {"0.1", "0.1", "1", 3, "1.108"},  // cut after three tries
        {"0", "0.5", "0.5", 4, "1.625"},
        {"0.5", "-1", "1", 1000, "4.5"},  // negative chances count as 0
    };
    for (const Case& c : cases) {
        GrowChanceExpectationCalculater calc = Make(c.grow, c.min, c.max, c.times);
        calc.CalculateExpectation();
        EXPECT_EQ(calc.SExpectation, c.expectation)
            << c.grow << " " << c.min << " " << c.max << " x" << c.times;
    }
}

TEST(GrowChanceExpectationCalculater, LogsTheExpectationAndItsInverse) {
    fwtest::LogCapture log;
    GrowChanceExpectationCalculater calc = Make("0.5", "0.5", "1");
    calc.CalculateExpectation();
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "期望次数:1.5"), 1);
    // The inverse is 1 / 1.5, rounded at the 18th decimal place.
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "期望概率:0.666666666666666667"), 1);
}

TEST(GrowChanceExpectationCalculater, StopsOnTextsThatAreNotDecimals) {
    fwtest::LogCapture log;
    GrowChanceExpectationCalculater calc = Make("0.1", "abc", "1");
    // A marker value, to show that a failed parse leaves the old result alone.
    calc.SExpectation = "previous";
    calc.CalculateExpectation();
    EXPECT_EQ(calc.SExpectation, "previous");
    EXPECT_EQ(log.Count(fw::LogLevel::Info), 0);
    EXPECT_EQ(log.Count(fw::LogLevel::Warning), 1);
}

TEST(GrowChanceExpectationCalculater, NoSuccessfulTryDoesNotDivideByZero) {
    fwtest::LogCapture log;
    // With no growth from 0 all 1000 tries fail. The expectation 0 is still logged, but a warning
    // takes the place of its inverse.
    GrowChanceExpectationCalculater calc = Make("0", "0", "1");
    calc.CalculateExpectation();
    EXPECT_EQ(calc.SExpectation, "0");
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "期望次数:0"), 1);
    EXPECT_EQ(log.Count(fw::LogLevel::Warning), 1);

    // With zero tries allowed the sum is empty, which also gives 0.
    GrowChanceExpectationCalculater none = Make("0.1", "0.1", "1", 0);
    none.CalculateExpectation();
    EXPECT_EQ(none.SExpectation, "0");
}

}  // namespace
}  // namespace tavrik
