#pragma once

#include <utility>

#include "framework/event/EventComponent.h"

namespace fw {
class DataNodeComponent;
class EntityComponent;
class TimerComponent;
}  // namespace fw

namespace tavrik {

class GMConfigComponent;

// The registry's components the board cannot run without, checked in one place. Each throws
// std::logic_error naming the component when the registry does not hold it (a start-up fault).
class BoardRegistry {
public:
    static const GMConfigComponent& Config();
    static fw::EventComponent& Event();
    static fw::TimerComponent& Timer();
    static fw::DataNodeComponent& DataNode();
    static fw::EntityComponent& Entities();

    // Queues a game event from sender.
    template <typename E, typename... Args>
    static void Fire(const void* sender, Args&&... args) {
        Event().Fire<E>(sender, std::forward<Args>(args)...);
    }
};

}  // namespace tavrik
