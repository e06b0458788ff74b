/*
 * Turns the registry's nullable component pointers into references for the board. Every accessor
 * asks the registry again on each call and passes the result through one shared check, so nothing
 * is cached here and an absent component throws at the point of use.
 */
#include "game/board/BoardRegistry.h"

#include <stdexcept>
#include <string>

#include "framework/app/TimerComponent.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/entity/EntityComponent.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {
// The name only feeds the message: a null timer gives "The board needs the registry's timer
// component."
template <typename T>
T& Require(T* component, const char* name) {
    if (component == nullptr) {
        throw std::logic_error(std::string("The board needs the registry's ") + name + ".");
    }
    return *component;
}
}  // namespace

const GMConfigComponent& BoardRegistry::Config() {
    return Require(GameEntryBase::GmConfig(), "configuration (GmConfig)");
}

fw::EventComponent& BoardRegistry::Event() {
    return Require(GameEntryBase::Event(), "event component");
}

fw::TimerComponent& BoardRegistry::Timer() {
    return Require(GameEntryBase::Timer(), "timer component");
}

fw::DataNodeComponent& BoardRegistry::DataNode() {
    return Require(GameEntryBase::DataNode(), "data node");
}

fw::EntityComponent& BoardRegistry::Entities() {
    return Require(GameEntryBase::Entity(), "entity component");
}

}  // namespace tavrik
