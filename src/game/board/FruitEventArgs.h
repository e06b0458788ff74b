#pragma once

#include <cstdint>

#include "framework/event/GameEventArgs.h"

namespace tavrik {

// A step in the life of a fruit, or of the fruit waiting to be dropped.
enum class FruitEvent : std::int32_t {
    Create = 0,
    Drop = 1,          // the steering finger was lifted: the waiting fruit falls
    CompleteDrop = 2,  // the waiting fruit has just been dropped
    JudgeGrow = 3,     // a fruit first touched something on the ground layer
    Grow = 4,          // the grow offer was paid for
    CancelGrow = 5,    // the grow offer was declined or its fruit removed
    ChangeFruit = 6,   // a fruit-bag entry was picked ("ChangeFruitID" holds the kind)
};

// A fruit event; who fires and who handles each value is listed with FruitEvent.
class FruitEventArgs : public fw::GameEvent<FruitEventArgs> {
public:
    explicit FruitEventArgs(FruitEvent event) : fruitEvent(event) {}

    FruitEvent fruitEvent;
};

}  // namespace tavrik
