#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace tavrik {

// A general-purpose event of the event pool: a numeric id chosen by the sender, a string key and
// a boxed payload. All instances share one event class id; GMNotification routes them by Id.
class GMEventArgs : public fw::GameEvent<GMEventArgs> {
public:
    GMEventArgs(int id, std::string eventType, std::any userData)
        : m_EventIdValue(id), EventType(std::move(eventType)), UserData(std::move(userData)) {}
    // The id given at creation (not the class id).
    int EventIdValue() const { return m_EventIdValue; }

private:
    int m_EventIdValue;

public:
    std::string EventType;
    std::any UserData;
};

}  // namespace tavrik
