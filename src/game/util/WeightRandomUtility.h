#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "game/util/ListPool.h"

namespace tavrik {

// Weighted random choice from the game's seeded engine. Every form returns the index of the
// chosen entry, or -1 for no choice (empty list, all weights 0, or a float draw equal to the
// sum); callers must treat -1 as no choice. Negative or non-finite weights throw
// std::invalid_argument.
class WeightRandomUtility {
public:
    // Draws an integer r in [0, sum) and returns the entry it falls in.
    static int WeightRandom(std::span<const int> weights);
    // Draws a float r in [0, sum] and returns the entry it falls in.
    static int WeightRandom(std::span<const float> weights);
    // The int or float form (by what weightOf returns) over weightOf(item) of every item.
    template <class T, class WeightOf>
    requires std::invocable<WeightOf&, const T&>
    static int WeightRandom(const std::vector<T>& list, WeightOf weightOf);

    // The entry an integer draw r selects: the first whose running total exceeds r; -1 when none
    // does.
    static int Select(std::span<const int> weights, std::int64_t r);
    // The entry a float draw r selects, the same way; -1 when r is at or above the sum.
    static int Select(std::span<const float> weights, float r);
};

template <class T, class WeightOf>
requires std::invocable<WeightOf&, const T&>
int WeightRandomUtility::WeightRandom(const std::vector<T>& list, WeightOf weightOf) {
    using Result = std::invoke_result_t<WeightOf&, const T&>;
    static_assert(std::is_arithmetic_v<Result>, "WeightRandom: the weight must be a number");
    using Weight = std::conditional_t<std::is_floating_point_v<Result>, float, int>;
    typename ListPool<Weight>::Scoped weights;
    weights->reserve(list.size());
    for (const T& item : list) {
        weights->push_back(static_cast<Weight>(weightOf(item)));
    }
    return WeightRandom(std::span<const Weight>(*weights));
}

}  // namespace tavrik
