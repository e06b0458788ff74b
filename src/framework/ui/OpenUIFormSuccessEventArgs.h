#pragma once

#include <any>
#include <string>

#include "framework/event/GameEventArgs.h"
#include "framework/scene/Node.h"
#include "framework/ui/UIFormLogic.h"

namespace fw {

// Fired (queued) when a form has opened: after its OnOpen and its group's refresh.
class OpenUIFormSuccessEventArgs : public GameEvent<OpenUIFormSuccessEventArgs> {
public:
    OpenUIFormSuccessEventArgs(UIFormLogic& form, float duration, std::any userData)
        : m_SerialId(form.SerialId()),
          m_AssetName(form.UIFormAssetName()),
          m_Duration(duration),
          m_UserData(std::move(userData)),
          m_Node(form.GetNode()),
          m_Logic(&form) {}

    int SerialId() const { return m_SerialId; }
    const std::string& UIFormAssetName() const { return m_AssetName; }
    // Seconds of real time from the request to the end of OnOpen.
    float Duration() const { return m_Duration; }
    const std::any& UserData() const { return m_UserData; }
    // The form, or null when it was closed (or destroyed) before this event was delivered.
    UIFormLogic* UIForm() const {
        Node* node = m_Node.Get();
        if (!node) {
            return nullptr;
        }
        auto* logic = node->GetComponent<UIFormLogic>();
        return logic == m_Logic && logic->Available() && logic->SerialId() == m_SerialId ? logic
                                                                                         : nullptr;
    }

private:
    int m_SerialId;
    std::string m_AssetName;
    float m_Duration;
    std::any m_UserData;
    NodeRef m_Node;
    const UIFormLogic* m_Logic;
};

}  // namespace fw
