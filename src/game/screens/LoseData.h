#pragma once

#include <cstdint>

namespace tavrik {

// The user data of the revive offer and of the result screen: the score of the game just lost.
// The revive offer hands the same object on to the result screen.
struct LoseData {
    explicit LoseData(std::int32_t score) : Score(score) {}

    std::int32_t Score = 0;  // points
};

}  // namespace tavrik
