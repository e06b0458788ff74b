#pragma once

#include "framework/core/Signal.h"
#include "framework/ui/UiEventReceiver.h"
#include "framework/ui/UiPointerHandler.h"
#include "framework/ui/UiRect.h"

namespace fw {

// What happens when the content is dragged past its ends.
enum class ScrollMovement {
    Unrestricted,  // anywhere
    Elastic,       // past the ends with growing resistance, springing back on release
    Clamped,       // never past the ends
};

// A dragged view over content larger than it: the content node (a child of the viewport,
// which is usually clipped by a RectMask) follows the finger along the enabled axes, keeps
// moving after release with inertia (velocity multiplied by decelerationRate each second) and
// springs back inside its ends (elasticity: seconds the spring takes, roughly). Runs on real
// time, like the finger. Listeners: onValueChanged (normalised position, 0..1 per axis, 0 at
// the left and bottom end) and the drag signals (canvas point), then the bound handlers.
class ScrollView : public Component, public UiPointerHandler {
public:
    Signal<Vec2> onValueChanged;
    Signal<Vec2> onBeginDrag;
    Signal<Vec2> onDrag;
    Signal<Vec2> onEndDrag;

    Node* Content() const { return m_Content.Get(); }
    void SetContent(Node* content) { m_Content = NodeRef(content); }
    // The visible area; the scroll view's own node when none is set.
    Node* Viewport() const;
    void SetViewport(Node* viewport) { m_Viewport = NodeRef(viewport); }
    bool Horizontal() const { return m_Horizontal; }
    void SetHorizontal(bool on) { m_Horizontal = on; }
    bool Vertical() const { return m_Vertical; }
    void SetVertical(bool on) { m_Vertical = on; }
    ScrollMovement MovementType() const { return m_Movement; }
    void SetMovementType(ScrollMovement movement) { m_Movement = movement; }
    float Elasticity() const { return m_Elasticity; }  // seconds
    void SetElasticity(float seconds) { m_Elasticity = seconds; }
    bool Inertia() const { return m_Inertia; }
    void SetInertia(bool on) { m_Inertia = on; }
    float DecelerationRate() const { return m_DecelerationRate; }  // fraction kept per second
    void SetDecelerationRate(float rate) { m_DecelerationRate = rate; }
    Vec2 Velocity() const { return m_Velocity; }  // canvas pixels per second
    void SetVelocity(Vec2 v) { m_Velocity = v; }
    void StopMovement() { m_Velocity = {}; }
    bool IsDragging() const { return m_Dragging; }

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    // The content's bounds and the view's, in the viewport's space.
    UiRect ContentBounds() const;
    UiRect ViewBounds() const;

    struct Bindings {
        UiHandlerBinding valueChanged;
        UiHandlerBinding beginDrag;
        UiHandlerBinding drag;
        UiHandlerBinding endDrag;
    };
    Bindings& GetBindings() { return m_Bindings; }

    void OnAttach() override;
    void OnDisable() override;
    void Update(const FrameTime& time) override;
    bool HandlesDrag() const override { return Enabled() && m_Content; }
    void OnBeginDrag(Vec2 canvas) override;
    void OnDrag(Vec2 canvas, Vec2 delta) override;
    void OnEndDrag(Vec2 canvas) override;

private:
    Vec2 ToViewport(Vec2 canvas) const;
    Vec2 ContentPosition() const;
    void SetContentPosition(Vec2 p);
    // How far the content must move to be back inside its ends after moving by delta.
    Vec2 CalculateOffset(Vec2 delta) const;
    void NotifyIfMoved();

    NodeRef m_Content;
    NodeRef m_Viewport;
    bool m_Horizontal = false;
    bool m_Vertical = true;
    ScrollMovement m_Movement = ScrollMovement::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    Vec2 m_Velocity;
    bool m_Dragging = false;
    Vec2 m_PointerStart;  // viewport space
    Vec2 m_ContentStart;  // anchored position
    Vec2 m_PrevPosition;  // last position listeners heard of
    bool m_HasPrev = false;
    Vec2 m_LastUpdatePosition;  // position at the previous Update (drag velocity)
    Bindings m_Bindings;
};

}  // namespace fw
