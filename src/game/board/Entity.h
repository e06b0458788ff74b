#pragma once

#include <any>
#include <memory>

#include "framework/entity/EntityLogic.h"
#include "game/config/EntityData.h"

namespace fw {
class Animation;
}

namespace tavrik {

// The game's base of entity logic (level, fruit, merge effect). Entities are shown with a
// std::shared_ptr<EntityData> (or of a type derived from it, handed over as the base pointer)
// as their user data, through EntityExtension. On every show it keeps that data, names the node
// "[Entity {id}]" and puts it at the data's local position and rotation. Derived logics call
// Entity::OnShow first and stop when GetEntityData() is null afterwards.
class Entity : public fw::EntityLogic {
public:
    // The data of the current show; null when the show's user data was not an EntityData.
    EntityData* GetEntityData() const { return m_EntityData.get(); }
    const std::shared_ptr<EntityData>& EntityDataPtr() const { return m_EntityData; }
    // The node's animation component, found when the instance was first created; may be null.
    fw::Animation* CachedAnimation() const { return m_Animation; }

protected:
    void OnInit(const std::any& userData) override;
    // Logs the error "Entity data is invalid." (and sets nothing from it) when the user data is
    // not a non-null std::shared_ptr<EntityData>.
    void OnShow(const std::any& userData) override;

private:
    std::shared_ptr<EntityData> m_EntityData;
    fw::Animation* m_Animation = nullptr;
};

}  // namespace tavrik
