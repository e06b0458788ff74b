#pragma once

#include <cstdint>

#include "framework/entity/EntityComponent.h"
#include "framework/entity/EntityLogic.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

// Names one show of an entity by its id and show serial, so code that outlives the entity (a
// timer, a tween's callback, a list of fruits) never touches it once it was hidden: Get() is
// null from then on, also when its pooled instance is shown again under another id or serial.
// Looks the entity up through the registry's entity component.
template <typename T>
class EntityRef {
public:
    EntityRef() = default;
    explicit EntityRef(const T* entity)
        : m_Id(entity ? entity->Id() : 0), m_Serial(entity ? entity->ShowSerial() : 0) {}

    // The entity while this show of it lasts, else null.
    T* Get() const {
        fw::EntityComponent* entities = GameEntryBase::Entity();
        if (m_Id == 0 || entities == nullptr) {
            return nullptr;
        }
        T* entity = entities->GetEntity<T>(m_Id);
        return entity != nullptr && entity->ShowSerial() == m_Serial && entity->Available()
                   ? entity
                   : nullptr;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // The entity id it names (0 for none), alive or not.
    int Id() const { return m_Id; }
    bool IsSet() const { return m_Id != 0; }
    bool operator==(const EntityRef& other) const {
        return m_Id == other.m_Id && m_Serial == other.m_Serial;
    }

private:
    int m_Id = 0;
    std::int64_t m_Serial = 0;
};

}  // namespace tavrik
