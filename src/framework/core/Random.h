#pragma once

#include <cstdint>
#include <random>

namespace fw {

// The one seeded random engine all game randomness draws from, so a run replays exactly with the
// same --seed. Reseed() resets it between tests.
class Random {
public:
    static std::mt19937_64& Engine();
    static void Reseed(std::uint64_t seed);
    static std::uint64_t Seed();

    // Uniform int in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Uniform double in [0, 1).
    static double Value01();
};

}  // namespace fw
