/*
 * Draws every value from one shared engine, created on first use from the current seed.
 */
#include "framework/core/Random.h"

namespace fw {

namespace {
std::uint64_t g_seed = 20261223u;
}

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 engine(g_seed);
    return engine;
}

void Random::Reseed(std::uint64_t seed) {
    g_seed = seed;
    Engine().seed(seed);
}

std::uint64_t Random::Seed() { return g_seed; }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        // An empty range returns without drawing, so it does not advance the engine's sequence.
        return minInclusive;
    }
    // The distribution includes both ends, hence the minus one: Range(0, 3) yields 0, 1 or 2.
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(Engine());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) {
        return minInclusive;
    }
    std::uniform_real_distribution<float> dist(minInclusive, maxInclusive);
    return dist(Engine());
}

double Random::Value01() {
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    return dist(Engine());
}

}  // namespace fw
