/*
 * Carries its own copies of what identified an entity at the time of hiding, so a handler that
 * runs later, from the queue, can read them without touching the entity, which may be pooled or
 * shown again by then.
 */
#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired (queued) when a shown entity has been hidden (its OnHide has run).
class HideEntityCompleteEventArgs : public GameEvent<HideEntityCompleteEventArgs> {
public:
    // The strings and user data come in by value and are moved on, so temporaries are not copied.
    HideEntityCompleteEventArgs(int entityId, std::string assetName, std::string groupName,
                                std::any userData)
        : m_EntityId(entityId),
          m_EntityAssetName(std::move(assetName)),
          m_EntityGroupName(std::move(groupName)),
          m_UserData(std::move(userData)) {}

    int EntityId() const { return m_EntityId; }
    const std::string& EntityAssetName() const { return m_EntityAssetName; }
    const std::string& EntityGroupName() const { return m_EntityGroupName; }
    const std::any& UserData() const { return m_UserData; }

private:
    int m_EntityId;
    std::string m_EntityAssetName;
    std::string m_EntityGroupName;
    std::any m_UserData;
};

}  // namespace fw
