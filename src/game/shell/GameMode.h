#pragma once

#include <cstdint>

namespace tavrik {

// The kinds of game-mode shell the battle phase can run. Only PassLevel is ever started.
enum class GameMode : std::int32_t {
    PassLevel = 0,
    Survival = 1,
};

}  // namespace tavrik
