#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"

namespace fw {

// Fired (queued) when an entity could not be shown: its template is missing or wrong, or its
// logic could not be created. Nothing of the entity remains.
class ShowEntityFailureEventArgs : public GameEvent<ShowEntityFailureEventArgs> {
public:
    ShowEntityFailureEventArgs(int entityId, std::string assetName, std::string groupName,
                               std::string errorMessage, std::any userData)
        : m_EntityId(entityId),
          m_EntityAssetName(std::move(assetName)),
          m_EntityGroupName(std::move(groupName)),
          m_ErrorMessage(std::move(errorMessage)),
          m_UserData(std::move(userData)) {}

    int EntityId() const { return m_EntityId; }
    const std::string& EntityAssetName() const { return m_EntityAssetName; }
    const std::string& EntityGroupName() const { return m_EntityGroupName; }
    const std::string& ErrorMessage() const { return m_ErrorMessage; }
    const std::any& UserData() const { return m_UserData; }

private:
    int m_EntityId;
    std::string m_EntityAssetName;
    std::string m_EntityGroupName;
    std::string m_ErrorMessage;
    std::any m_UserData;
};

}  // namespace fw
