#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "framework/scene/Node.h"
#include "framework/tween/TweenHandle.h"
#include "game/ui/UGuiForm.h"

namespace fw {
class Button;
}

namespace tavrik {

// The garden's guide for a first visit: a dark overlay with the current target lifted above it
// (its own draw layer one above the guide's), a bouncing finger with a short tip, and a wait for
// the player to press that very button (which also does the button's own work) before the next
// target. For the garden (type 2) the last target ends the guide on any touch. It counts as seen
// as soon as it opens.
//
// User data: a std::vector<std::any> of two elements, the guide type (int) and the targets
// (std::vector<fw::NodeRef>, in order). Layout children: "First" (the welcome banner of the first
// steps) and "Fingle" with its children "Fingle" (the finger picture) and "Text" (the tip).
class GardenGuideForm : public UGuiForm {
public:
    // Canvas pixels the finger bounces down and seconds of one way.
    static constexpr float BounceDistance = 50.f;
    static constexpr float BounceSeconds = 0.5f;

    static void Register();

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnUpdate(const fw::FrameTime& time) override;
    void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;

    void SetGuide();
    void SetTop(fw::Node& target);

    int GuideType() const { return m_GuideType; }
    fw::Node* CurTransform() const { return m_CurTransform.Get(); }
    // Targets still waiting (none once the guide is over).
    std::optional<std::size_t> Remaining() const {
        return m_GuideStack ? std::optional<std::size_t>(m_GuideStack->size()) : std::nullopt;
    }
    // The tip shown with the current target.
    std::string CurrentTip() const;

private:
    // Takes the guide's layer, listener and touch away from the current target.
    void ReleaseTarget();
    void Finish();
    // Keeps the finger on the current target and the target's layer above the guide.
    void FollowTarget();

    std::optional<std::deque<fw::NodeRef>> m_GuideStack;
    fw::NodeRef m_CurTransform;
    fw::Button* m_CurGuideButton = nullptr;
    int m_GuideListener = 0;
    // The target's own draw layer as it was: none (the guide added one) or its settings.
    bool m_AddedCanvas = false;
    bool m_HadOverride = false;
    int m_OldOrder = 0;
    int m_GuideType = 0;
    std::array<std::string, 3> m_Tips;
    fw::TweenHandle CurTween;
    bool Init = false;
};

}  // namespace tavrik
