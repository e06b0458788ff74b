#pragma once

#include <vector>

#include "framework/core/Vector.h"
#include "framework/physics/ColliderRef.h"
#include "framework/physics/ContactListener.h"
#include "framework/render/Color.h"
#include "framework/routine/Routine.h"
#include "framework/scene/Node.h"

namespace fw {
class BoxCollider2D;
class SpriteRenderer;
}  // namespace fw

namespace tavrik {

// The line that ends a game: a trigger zone above the drawn line that times how long landed
// (ground-layer) fruits have stayed in it without a break. While they stay, the line blinks
// and a warning loops; after `StayLineLoseTime` it fires GameState::OpenReborn and plays the
// loss sound. The ladder raises it with an animation in which the line breaks into its
// segments, which fall away and reassemble higher up.
//
// Lives on the level's child "RedLine" beside its SpriteRenderer (the line) and BoxCollider2D
// (the zone). Children it uses: "Lines" (inactive holder of the segment sprites, in order) and,
// optionally, "Zone" (a tint drawn whenever the line is, blinking with it).
class RedLine : public fw::Component, public fw::ContactListener {
public:
    // The loss timer may run (set by the level controller).
    bool canCountTime = false;
    // The loss is suppressed while set; the time keeps growing meanwhile.
    bool IsWuDi = false;

    // Seconds landed fruits have been in the zone without a break.
    float StayTime() const { return stayTime; }
    // Ground-layer colliders now in the zone.
    const std::vector<fw::ColliderRef>& InRedLineCollider2Ds() const { return m_Inside; }
    // The drawn line; the level controller decides whether it is drawn.
    fw::SpriteRenderer* GetSpriteRenderer() const { return spriteRenderer; }
    fw::BoxCollider2D* GetBoxCollider() const { return m_BoxCollider2D; }
    // The raise animation runs.
    bool IsAnimationShowing() const { return isAnimationShowing; }
    // Serial id of the looping warning sound, -1 for none.
    int TouchRedLineSoundId() const { return m_TouchRedLineSoundId; }
    // The segment sprites of the raise animation, in child order.
    const std::vector<fw::SpriteRenderer*>& LineSegments() const { return linesSpriteRenderer; }

    // Starts the raise animation that moves the line up by moveY world units (ignored while one
    // runs).
    void AniamtionLineDropMove(float moveY);

    void OnEnable() override;
    void OnDisable() override;
    void Update(const fw::FrameTime& time) override;
    void OnTriggerEnter2D(fw::ColliderRef other) override;
    void OnTriggerStay2D(fw::ColliderRef other) override;
    void OnTriggerExit2D(fw::ColliderRef other) override;

private:
    // First enable: the components and segments of the finished tree.
    void Init();
    // Unless the raise runs: warning off, line white and opaque, time back to 0.
    void ResetCount();
    void StopWarningSound();
    void SyncZone();
    fw::Routine Raise(float moveY);
    fw::Routine Fall(std::vector<fw::NodeRef> segments, float wait);

    bool m_Initialised = false;
    float stayTime = 0.f;   // seconds
    float flashTime = 0.f;  // seconds since the last blink toggle
    std::vector<fw::ColliderRef> m_Inside;
    fw::SpriteRenderer* spriteRenderer = nullptr;
    fw::SpriteRenderer* m_Zone = nullptr;
    float m_ZoneAlpha = 1.f;  // the tint's own alpha at full line alpha
    fw::BoxCollider2D* m_BoxCollider2D = nullptr;
    fw::Node* LinesParent = nullptr;
    std::vector<fw::SpriteRenderer*> linesSpriteRenderer;
    std::vector<fw::Vec3> LinesInitPosition;  // local positions of the segments at start
    bool isAnimationShowing = false;
    bool m_WasDrawn = true;  // the line was drawn when the raise began
    fw::Color m_RaiseColor;  // the line's colour when the raise began
    int m_TouchRedLineSoundId = -1;
};

}  // namespace tavrik
