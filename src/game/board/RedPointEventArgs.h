#pragma once

#include <cstdint>

#include "framework/event/GameEventArgs.h"

namespace tavrik {

// Which reminder dot is meant.
enum class RedPointEvent : std::int32_t {
    OnLineReward = 0,  // the current online reward is ready
    SignReward = 1,    // today's sign-in reward can be collected
};

// A reminder dot must be shown or hidden.
class RedPointEventArgs : public fw::GameEvent<RedPointEventArgs> {
public:
    RedPointEventArgs(RedPointEvent pointEvent, bool show)
        : redPointEvent(pointEvent), isShow(show) {}

    RedPointEvent redPointEvent;
    bool isShow;
};

}  // namespace tavrik
