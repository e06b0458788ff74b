#pragma once

#include <any>
#include <string>

#include "framework/app/FrameTime.h"
#include "framework/ui/UiEventReceiver.h"

namespace fw {

class UIComponent;
class UIGroup;

// The behaviour of one UI form (a screen or a pop-up): a component on the form's root node
// that the UI component drives. Closed instances are kept and reused, so OnInit runs once per
// instance and OnOpen / OnClose on every opening and closing. The UI component calls, for an
// opening: OnInit (new instances only), OnOpen, then OnDepthChanged and the cover and pause
// changes of the group's refresh; every frame while not paused: OnUpdate; when another form of
// the group opens above it: OnCover (and OnPause when that form pauses covered forms); when it
// comes back to the top: OnReveal / OnResume; for a closing: OnClose, the group's refresh, and
// OnRecycle when the instance goes back to the pool at the next recycle point. Exceptions
// thrown by these operations are caught and logged as errors.
//
// Also the handler table the layout's controls call by name (AddAction and friends).
class UIFormLogic : public UiEventReceiver {
public:
    // Entities and forms are updated by their components, never by the scene's walk.
    static constexpr bool kSceneUpdate = false;

    // Where the form is in its life.
    enum class Status { New, Open, Closed };

    // The serial id of the current (or last) opening.
    int SerialId() const { return m_SerialId; }
    // The logical asset path of its layout.
    const std::string& UIFormAssetName() const { return m_AssetName; }
    UIGroup* GetUIGroup() const { return m_Group; }
    // Position in its group counted from the bottom (0 = lowest form).
    int DepthInUIGroup() const { return m_DepthInGroup; }
    bool PauseCoveredUIForm() const { return m_PauseCovered; }
    bool Available() const { return m_Status == Status::Open; }
    Status GetStatus() const { return m_Status; }
    bool IsPaused() const { return m_Paused; }
    bool IsCovered() const { return m_Covered; }
    // The node's active flag while open.
    bool Visible() const;
    void SetVisible(bool visible) { InternalSetVisible(visible); }
    // The UI component showing it; null once that is gone.
    UIComponent* Owner() const { return m_Owner; }

    virtual void OnInit(const std::any& userData);
    virtual void OnRecycle();
    virtual void OnOpen(const std::any& userData);
    virtual void OnClose(bool isShutdown, const std::any& userData);
    // Paused forms are hidden and not updated; resumed ones show again.
    virtual void OnPause();
    virtual void OnResume();
    virtual void OnCover();
    virtual void OnReveal();
    virtual void OnRefocus(const std::any& userData);
    // Once a frame while open and not paused (deltaTime is game time).
    virtual void OnUpdate(const FrameTime& time);
    // The form's place changed: the group's depth, and its index from the bottom.
    virtual void OnDepthChanged(int uiGroupDepth, int depthInUIGroup);
    // Shows or hides the form's node.
    virtual void InternalSetVisible(bool visible);

private:
    friend class UIComponent;
    friend class UIGroup;
    void Update(const FrameTime&) final {}
    void OnDetach() final;

    UIComponent* m_Owner = nullptr;
    UIGroup* m_Group = nullptr;
    std::string m_AssetName;
    int m_SerialId = 0;
    int m_DepthInGroup = 0;
    bool m_PauseCovered = false;
    bool m_Paused = false;
    bool m_Covered = false;
    Status m_Status = Status::New;
};

}  // namespace fw
