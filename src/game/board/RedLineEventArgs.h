#pragma once

#include <cstdint>

#include "framework/event/GameEventArgs.h"

namespace tavrik {

// An order to the red line. Only Rise is ever fired (by the ladder).
enum class RedLineEvent : std::int32_t {
    Rise = 0,
    Flash = 1,
    Show = 2,
    Hide = 3,
};

// An order to the red line, handled by the level controller.
class RedLineEventArgs : public fw::GameEvent<RedLineEventArgs> {
public:
    explicit RedLineEventArgs(RedLineEvent event) : redLineEvent(event) {}

    RedLineEvent redLineEvent;
};

}  // namespace tavrik
