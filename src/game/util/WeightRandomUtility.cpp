/*
 * Picks an index with probability proportional to its weight. WeightRandom sums the weights, draws
 * a number within that sum and hands it to Select, which subtracts weights in order until the rest
 * turns negative. Both steps validate the weights through the sum helpers, so a bad weight throws
 * before any draw.
 */
#include "game/util/WeightRandomUtility.h"

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

#include "framework/core/Random.h"

namespace tavrik {

namespace {

std::int64_t IntSum(std::span<const int> weights) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] < 0) {
            throw std::invalid_argument("WeightRandom: weight " + std::to_string(i) +
                                        " is negative (" + std::to_string(weights[i]) + ")");
        }
        sum += weights[i];
    }
    return sum;
}

// Summed in double: a float running total would drift, and a draw below the true sum could then
// fall past the last entry.
double FloatSum(std::span<const float> weights) {
    double sum = 0.0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // The finiteness test is needed besides the sign test, because NaN < 0 is false.
        if (!std::isfinite(weights[i]) || weights[i] < 0.f) {
            throw std::invalid_argument("WeightRandom: weight " + std::to_string(i) +
                                        " is negative or not finite");
        }
        sum += weights[i];
    }
    return sum;
}

}  // namespace

int WeightRandomUtility::WeightRandom(std::span<const int> weights) {
    const std::int64_t sum = IntSum(weights);
    // The distribution requires its lower bound not to exceed sum - 1, so a zero sum must return
    // first.
    if (sum <= 0) {
        return -1;
    }
    std::uniform_int_distribution<std::int64_t> draw(0, sum - 1);
    return Select(weights, draw(fw::Random::Engine()));
}

int WeightRandomUtility::WeightRandom(std::span<const float> weights) {
    const double sum = FloatSum(weights);
    return Select(weights, fw::Random::Range(0.f, static_cast<float>(sum)));
}

int WeightRandomUtility::Select(std::span<const int> weights, std::int64_t r) {
    // Called only for its check; the sum is dropped.
    IntSum(weights);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        r -= weights[i];
        // With weights {2, 0, 3}, r of 0 or 1 gives index 0 and 2 to 4 gives index 2; the strict
        // comparison keeps the zero weight from being chosen. r must not be negative, or entry 0
        // wins whatever its weight.
        if (r < 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int WeightRandomUtility::Select(std::span<const float> weights, float r) {
    FloatSum(weights);
    double rest = r;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        rest -= weights[i];
        if (rest < 0.0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace tavrik
