#pragma once

#include <any>
#include <cstdint>
#include <string>

#include "framework/entity/EntityLogic.h"
#include "framework/event/GameEventArgs.h"
#include "framework/scene/Node.h"

namespace fw {

// Fired (queued) when a shown entity has finished loading and its OnShow has run.
class ShowEntitySuccessEventArgs : public GameEvent<ShowEntitySuccessEventArgs> {
public:
    ShowEntitySuccessEventArgs(EntityLogic& entity, std::string groupName, float duration,
                               std::any userData)
        : m_EntityId(entity.Id()),
          m_EntityAssetName(entity.EntityAssetName()),
          m_EntityGroupName(std::move(groupName)),
          m_Duration(duration),
          m_UserData(std::move(userData)),
          m_Node(entity.GetNode()),
          m_Logic(&entity),
          m_ShowSerial(entity.ShowSerial()) {}

    int EntityId() const { return m_EntityId; }
    const std::string& EntityAssetName() const { return m_EntityAssetName; }
    const std::string& EntityGroupName() const { return m_EntityGroupName; }
    // Seconds of real time from the ShowEntity call to the end of OnShow.
    float Duration() const { return m_Duration; }
    const std::any& UserData() const { return m_UserData; }
    // The entity, or null when it was hidden (or destroyed) before this event was delivered.
    EntityLogic* Entity() const {
        Node* node = m_Node.Get();
        if (!node) {
            return nullptr;
        }
        // Compare before touching: the instance may carry a different logic by now.
        EntityLogic* logic = node->GetComponent<EntityLogic>();
        return logic == m_Logic && logic->ShowSerial() == m_ShowSerial && logic->Available()
                   ? logic
                   : nullptr;
    }

private:
    int m_EntityId;
    std::string m_EntityAssetName;
    std::string m_EntityGroupName;
    float m_Duration;
    std::any m_UserData;
    NodeRef m_Node;
    const EntityLogic* m_Logic;
    std::int64_t m_ShowSerial;
};

}  // namespace fw
