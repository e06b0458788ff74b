#pragma once

#include <string>

#include "framework/event/GameEventArgs.h"

namespace tavrik {

// A named on/off switch changes. The only key the game uses is BoolStateKey::IsWuDi.
class BoolStateChangeEventArgs : public fw::GameEvent<BoolStateChangeEventArgs> {
public:
    BoolStateChangeEventArgs(std::string stateKey, bool stateValue)
        : key(std::move(stateKey)), value(stateValue) {}

    std::string key;
    bool value;
};

}  // namespace tavrik
