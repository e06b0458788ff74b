#pragma once

#include <cstdint>

#include "framework/event/GameEventArgs.h"

namespace tavrik {

// Points to add to the current game's score; fired by a fruit made by a merge or a grow.
class AddScoreEventArgs : public fw::GameEvent<AddScoreEventArgs> {
public:
    explicit AddScoreEventArgs(std::int32_t score) : Score(score) {}

    std::int32_t Score;  // points
};

}  // namespace tavrik
