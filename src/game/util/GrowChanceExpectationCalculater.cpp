/*
 * Computes the expected number of tries by summing, for each try, its number times the probability
 * that it is the first to succeed. For a first chance of 0.5, growth 0.5 and maximum 1 the sum is
 * 1 * 0.5 + 2 * (1 * 0.5) = 1.5.
 */
#include "game/util/GrowChanceExpectationCalculater.h"

#include <optional>
#include <stdexcept>

#include "framework/log/Log.h"
#include "game/util/Decimal.h"

namespace tavrik {

namespace {

std::optional<Decimal> ParseRate(const std::string& text, const char* field) {
    std::optional<Decimal> value = Decimal::Parse(text);
    if (!value) {
        fw::Log::Warning(std::string("GrowChanceExpectationCalculater: ") + field + " '" + text +
                         "' is not a decimal number");
    }
    return value;
}

}  // namespace

void GrowChanceExpectationCalculater::CalculateExpectation() {
    const std::optional<Decimal> growRate = ParseRate(SGrowRate, "SGrowRate");
    const std::optional<Decimal> minRate = ParseRate(SMinRate, "SMinRate");
    const std::optional<Decimal> maxRateText = ParseRate(SMaxRate, "SMaxRate");
    // Checked only after all three texts are parsed, so each unreadable one gets its own warning.
    if (!growRate || !minRate || !maxRateText) {
        return;
    }
    const Decimal one(1);
    const Decimal maxRate = Decimal::Min(*maxRateText, one);

    Decimal expectation;
    try {
        Decimal allFailed = one;  // probability that every try so far failed
        for (int i = 0; i < MaxCaculateTimes; ++i) {
            // The floor of 0 is applied last, so a negative maximum also gives 0.
            const Decimal chance =
                Decimal::Max(Decimal::Min(*minRate + *growRate * Decimal(i), maxRate), Decimal());
            expectation += Decimal(i + 1) * (chance * allFailed);
            if (chance >= one) {
                break;
            }
            allFailed *= one - chance;
            // Besides a product that is exactly zero, rounding at the 18th place can bring a tiny
            // one to zero.
            if (allFailed == Decimal()) {
                break;  // no later try can add anything
            }
        }
    } catch (const std::overflow_error& e) {
        fw::Log::Warning(std::string("GrowChanceExpectationCalculater: ") + e.what());
        return;
    }

    SExpectation = expectation.ToString();
    fw::Log::Info("期望次数:" + SExpectation);
    // Must come before the division below, which would throw std::domain_error outside the try
    // block.
    if (expectation == Decimal()) {
        // No try can succeed within MaxCaculateTimes: there is no inverse to show.
        fw::Log::Warning("GrowChanceExpectationCalculater: no try succeeds, 期望概率 undefined");
        return;
    }
    fw::Log::Info("期望概率:" + (one / expectation).ToString());
}

}  // namespace tavrik
