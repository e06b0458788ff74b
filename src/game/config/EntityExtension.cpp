/*
 * Turns spawn records into requests to the entity component and later takes the entities down
 * again. The typed show calls fix the logic and group and pass through ShowEntity, which finds the
 * row for the record's type id and derives the asset from it. PrepareBoard stocks spares under
 * asset names built the same way, so that later shows can use them. HideEntity chooses its route
 * from the record the entity holds, since one placed under another parent has to leave it first.
 */
#include "game/config/EntityExtension.h"

#include <algorithm>
#include <limits>
#include <string>

#include "framework/data/DataTableComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/log/Log.h"
#include "game/board/Entity.h"
#include "game/board/FruitEntity.h"
#include "game/board/LevelEntity.h"
#include "game/board/MergeEffectEntity.h"
#include "game/config/AssetUtility.h"
#include "game/config/GMEntityInfo.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// Null covers a missing component, a missing table and an unknown id alike, so callers cannot tell
// these apart.
const GMEntityInfo* Row(std::int32_t typeId) {
    if (fw::DataTableComponent* tables = GameEntryBase::DataTable()) {
        if (auto* table = tables->GetDataTable<GMEntityInfo>()) {
            return table->GetDataRow(typeId);
        }
    }
    return nullptr;
}

// Of each kind, how many a played game builds at most, smallest kind first: the small ones are
// dropped and merged again and again; the pool keeps too few of each between their shows.
constexpr int kPreparedFruits[] = {48, 48, 48, 48, 48, 48, 48, 32, 16, 8, 8};
constexpr int kPreparedEffects = 16;
// Used here just to find the asset to prepare. A merge effect is shown with the type id in its own
// record, so the spares help only if that id leads to the same asset.
constexpr std::int32_t kMergeEffectTypeId = 2001;

// Builds up to budget more spares of an entity type, to count in all; false while some are
// missing.
bool Prepare(fw::EntityComponent& entities, std::int32_t typeId, const char* group, int count,
             int& budget) {
    const GMEntityInfo* row = Row(typeId);
    fw::EntityGroup* entityGroup = entities.GetEntityGroup(group);
    if (row == nullptr || entityGroup == nullptr) {
        return true;  // nothing that could be shown
    }
    const std::string asset = AssetUtility::GetEntityAsset(row->AssetName());
    const int have = static_cast<int>(entityGroup->SpareCount(asset));
    // The target is a total, not a number to add: with count 48, 40 spares and a budget of 5 it is
    // min(48, 45) = 45. Clamping the budget to count first keeps the sum from overflowing when the
    // budget is the int maximum.
    const int want = std::min(count, have + std::clamp(budget, 0, count));
    const int built = entities.PrepareEntities(asset, group, want);
    // budget is a reference shared by all kinds of one PrepareBoard call, so what is built here is
    // no longer available to the kinds that follow.
    budget -= built;
    // A template that cannot be built counts as done: the show reports it.
    return have + built >= count || (want > have && built == 0);
}

}  // namespace

bool EntityExtension::PrepareBoard(bool sesame, int budget) {
    fw::EntityComponent* entities = GameEntryBase::Entity();
    if (entities == nullptr) {
        return true;
    }
    if (budget < 0) {
        // No limit is expressed as the largest int, which lets the same subtraction serve both
        // cases.
        budget = std::numeric_limits<int>::max();
    }
    bool done = true;
    // Watermelon fruits grow from 1 to 11, sesame fruits from 111 down to 101.
    std::int32_t kind = 0;
    for (int count : kPreparedFruits) {
        // The first count belongs to fruit 1 or 111 and the eleventh, with kind 10, to fruit 11 or
        // 101. The order of kPreparedFruits therefore has to follow the fruit sizes.
        const std::int32_t fruitId = sesame ? 111 - kind : 1 + kind;
        // Prepare stands left of && so that it runs for every kind, even after an earlier one was
        // left incomplete. Swapped, the first shortfall would skip the rest. The final return
        // keeps the same order for the effects.
        done = Prepare(*entities, fruitId, FruitGroupName, count, budget) && done;
        ++kind;
    }
    return Prepare(*entities, kMergeEffectTypeId, EffectGroupName, kPreparedEffects, budget) &&
           done;
}

std::int32_t EntityExtension::ShowEntity(const fw::EntityLogicType& logicType,
                                         std::string_view entityGroup, std::int32_t priority,
                                         std::shared_ptr<EntityData> data) {
    if (data == nullptr) {
        fw::Log::Warning("Data is invalid.");
        return 0;
    }
    const GMEntityInfo* row = Row(data->TypeId());
    if (row == nullptr) {
        fw::Log::Warning("Can not load entity id '" + std::to_string(data->TypeId()) +
                         "' from data table.");
        return 0;
    }
    fw::EntityComponent* entities = GameEntryBase::Entity();
    if (entities == nullptr) {
        fw::Log::Warning("Can not show entity '" + std::to_string(data->Id()) +
                         "': there is no entity component.");
        return 0;
    }
    // Read before data is moved into the request, because the pointer is empty afterwards and the
    // id is still needed for the return value.
    const std::int32_t id = data->Id();
    // The std::any holds a std::shared_ptr<EntityData>, and a receiver has to cast to exactly that
    // type, even when the record is of a derived class.
    entities->ShowEntity(id, logicType, AssetUtility::GetEntityAsset(row->AssetName()), entityGroup,
                         priority, std::any(std::move(data)));
    return id;
}

std::int32_t EntityExtension::ShowMergeEffectEntity(std::shared_ptr<EntityData> data) {
    return ShowEntity(fw::EntityLogicType::Of<MergeEffectEntity>(), EffectGroupName, 0,
                      std::move(data));
}

std::int32_t EntityExtension::ShowFruitEntity(std::shared_ptr<EntityData> data) {
    return ShowEntity(fw::EntityLogicType::Of<FruitEntity>(), FruitGroupName, 0, std::move(data));
}

std::int32_t EntityExtension::ShowLevelEntity(std::shared_ptr<EntityData> data) {
    return ShowEntity(fw::EntityLogicType::Of<LevelEntity>(), LevelGroupName, 0, std::move(data));
}

Entity* EntityExtension::GetGameEntity(std::int32_t entityId) {
    fw::EntityComponent* entities = GameEntryBase::Entity();
    return entities != nullptr ? entities->GetEntity<Entity>(entityId) : nullptr;
}

void EntityExtension::HideEntity(Entity& entity) {
    const EntityData* data = entity.GetEntityData();
    // A parent entity takes precedence over a parent node when the record names both. A parent
    // node that has been destroyed reads as null, so such an entity takes the plain hide below.
    if (data != nullptr && data->ParentEntityId() != 0) {
        DetachAndHideEntity(entity.Id());
    } else if (data != nullptr && data->ParentTransform() != nullptr) {
        HideChangeParentEntity(entity.Id());
    } else if (fw::EntityComponent* entities = GameEntryBase::Entity()) {
        if (entities->HasEntity(entity.Id())) {
            entities->HideEntity(entity.Id());
        }
    }
}

void EntityExtension::DetachAndHideEntity(std::int32_t entityId) {
    fw::EntityComponent* entities = GameEntryBase::Entity();
    if (entities == nullptr) {
        return;
    }
    // Loading is tested first because an entity still on its way has no attachment to undo; hiding
    // it by id is enough.
    if (entities->IsLoadingEntity(entityId)) {
        entities->HideEntity(entityId);
        return;
    }
    if (entities->HasEntity(entityId)) {
        // Detaching has to come before hiding, while the entity is still shown under this id.
        entities->DetachEntity(entityId);
        entities->HideEntity(entityId);
    }
}

void EntityExtension::HideChangeParentEntity(std::int32_t entityId) {
    fw::EntityComponent* entities = GameEntryBase::Entity();
    if (entities == nullptr) {
        return;
    }
    if (entities->IsLoadingEntity(entityId)) {
        entities->HideEntity(entityId);
        return;
    }
    fw::EntityLogic* entity = entities->GetEntity(entityId);
    if (entity == nullptr) {
        return;
    }
    // Returns the node to its group's root, so the hidden instance no longer hangs under a parent
    // with a lifetime of its own. Without a group or root the move is skipped and the entity is
    // still hidden.
    if (fw::EntityGroup* group = entity->GetEntityGroup(); group && group->Root()) {
        entity->GetNode()->SetParent(group->Root(), true);
    }
    entities->HideEntity(entityId);
}

void EntityExtension::ForceHideEntity(std::int32_t entityId) {
    fw::EntityComponent* entities = GameEntryBase::Entity();
    // Both states are tested so that an id already hidden or never shown is ignored, which lets
    // callers repeat the call.
    if (entities != nullptr &&
        (entities->HasEntity(entityId) || entities->IsLoadingEntity(entityId))) {
        entities->HideEntity(entityId);
    }
}

void EntityExtension::AttachEntity(Entity& entity, std::int32_t ownerId,
                                   std::string_view parentTransformPath, std::any userData) {
    if (fw::EntityComponent* entities = GameEntryBase::Entity()) {
        entities->AttachEntity(entity.Id(), ownerId, parentTransformPath, std::move(userData));
    }
}

}  // namespace tavrik
