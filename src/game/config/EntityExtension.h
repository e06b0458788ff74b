#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/entity/EntityLogic.h"
#include "game/config/EntityData.h"

namespace tavrik {

class Entity;

// Shows and hides game entities (level, fruits, merge effects) through the registry's entity
// component. The asset of an entity comes from its "EntityInfo" row (the data's TypeId) as
// AssetUtility::GetEntityAsset(row.AssetName); its user data is the shared data pointer, which
// the logic keeps (see Entity). The generated ids come from EntityExtensionBase.
//
// Entity groups: "Level" (the level), "Player" (fruits), "Effect" (merge effects).
class EntityExtension : public EntityExtensionBase {
public:
    static constexpr const char* LevelGroupName = "Level";
    static constexpr const char* FruitGroupName = "Player";
    static constexpr const char* EffectGroupName = "Effect";

    // Asks the entity component to show entity data->Id() with logicType, the row's asset, the
    // group and priority; returns data->Id(). Without data: the warning "Data is invalid." and
    // 0. Without a row for data->TypeId(): the warning "Can not load entity id '{0}' from data
    // table." and 0. Without an entity component: a warning and 0. The entity component's own
    // errors (an id already shown, an unknown group) reach the caller.
    static std::int32_t ShowEntity(const fw::EntityLogicType& logicType,
                                   std::string_view entityGroup, std::int32_t priority,
                                   std::shared_ptr<EntityData> data);
    // The merge-effect logic in "Effect", the fruit logic in "Player", the level logic in
    // "Level", each with priority 0.
    static std::int32_t ShowMergeEffectEntity(std::shared_ptr<EntityData> data);
    // Builds the fruits and merge effects of a game ahead of it (fw::EntityComponent::
    // PrepareEntities), so that no play frame builds one from its template: tops up what the
    // last game used, the fruits of the sesame mode when sesame, else of the watermelon mode.
    // At most budget instances in this call (negative: all); true when nothing is missing.
    static bool PrepareBoard(bool sesame, int budget = -1);
    static std::int32_t ShowFruitEntity(std::shared_ptr<EntityData> data);
    static std::int32_t ShowLevelEntity(std::shared_ptr<EntityData> data);

    // The game entity logic shown under that id, or null.
    static Entity* GetGameEntity(std::int32_t entityId);
    // Hides the entity: detached first when its data names a parent entity, moved back under
    // its group first when its data names a parent node.
    static void HideEntity(Entity& entity);
    // Detaches the entity from its parent entity, then hides it; a loading one is cancelled.
    // Nothing when it is neither.
    static void DetachAndHideEntity(std::int32_t entityId);
    // Loading: hidden by id. Shown: moved back under its entity group's node, then hidden.
    // Otherwise nothing.
    static void HideChangeParentEntity(std::int32_t entityId);
    // Hides the entity when it is shown or loading; otherwise nothing.
    static void ForceHideEntity(std::int32_t entityId);
    // Attaches the entity under the owner entity (or its node at parentTransformPath).
    static void AttachEntity(Entity& entity, std::int32_t ownerId,
                             std::string_view parentTransformPath = {}, std::any userData = {});
};

}  // namespace tavrik
