#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/app/TimerComponent.h"
#include "framework/core/Vector.h"
#include "framework/event/EventComponent.h"
#include "framework/physics/ContactListener.h"
#include "game/board/Entity.h"
#include "game/board/EntityRef.h"
#include "game/board/FruitEntityData.h"

namespace fw {
class Collider2D;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace fw

namespace tavrik {

class FruitEventArgs;

// One fruit on the board. A born fruit waits above the container, follows the steering finger
// ("MousePos") and falls when dropped; a merged fruit falls and collides from the start. When
// two fruits of one kind touch, the upper one slides onto the lower one and both are replaced
// by one fruit of the next kind, which scores, counts towards the player's records and may
// complete a combo. The template of each kind (Fruit_<id>.json) gives the body, the main circle
// collider (tagged "Fruit"), the sprite, a child "HammerTarget" with a trigger circle, and the
// full size as the root's scale; drag and mass come from the kind's "FruitInfo" row.
//
// Fruits never hold each other: partners of a merge, touching fruits and pending callbacks are
// EntityRefs, so a fruit that merged or was removed is never touched again.
class FruitEntity : public Entity, public fw::ContactListener {
public:
    static constexpr const char* FruitTag = "Fruit";
    static constexpr const char* HammerTargetName = "HammerTarget";
    // The hair by which a release varies (drawn from the seeded engine, so a seed replays it):
    // up to this far sideways (world units, a fraction of a pixel) and this fast a spin
    // (degrees per second). Without it a fruit dropped where the last one was dropped lands
    // dead centre on it, an equilibrium the solver keeps for ever, and such drops stand as a
    // tower no real round fruit would make.
    static constexpr float kReleaseOffset = 0.004f;
    static constexpr float kReleaseSpin = 6.f;

    // Solid contacts only: the hammer's and the lines' triggers are theirs to handle.
    FruitEntity() : fw::ContactListener(fw::kCollisionEvents) {}

    // Fruit id (copied from the data at show).
    std::int32_t Value() const { return m_Value; }
    // Merging or being removed: takes part in no further merge.
    bool IsMerge() const { return m_IsMerge; }
    void SetIsMerge(bool merging) { m_IsMerge = merging; }
    // The grow-in animation has finished.
    bool IsCompleteScale() const { return m_IsCompleteScale; }
    // May be offered for growing: dropped and touching a fruit of the next kind.
    bool CanGrow() const { return m_CanGrow; }
    // The data of this show (null before the first valid show).
    FruitEntityData* GetFruitEntityData() const { return m_FruitEntityData; }
    // The template's scale: the fruit's full size.
    fw::Vec2 InitScale() const { return m_InitScale; }

    fw::Rigidbody2D* GetRigidbody() const { return m_Rigidbody; }
    fw::Collider2D* MainCollider() const { return m_MainCollider; }
    fw::SpriteRenderer* GetSpriteRenderer() const { return m_Sprite; }
    fw::Node* HammerTarget() const { return m_HammerTarget; }
    // Waiting to be dropped (gravity scale 0).
    bool IsWaitingToDrop() const;
    // On the "Ground" layer: landed, or made by a merge.
    bool IsOnGround() const;
    // Radius of the main collider at full size, world units.
    float FullRadius() const;

    // Plays a merge pop, hides the fruit and shows a merge effect (2000 + Value) where it was.
    // The hammer, the ladder and the revive use it.
    void RemoveThisFruit();
    // Hides the fruit and shows, where it was, a new born fruit of changeId (combo 0, not
    // first). The fruit bag uses it.
    void ChangeThisFruit(std::int32_t changeId);
    // Plays a merge pop, hides the fruit and shows where it was a merged fruit of Value + 1
    // (combo 0) and a merge effect (2000 + Value). The grow offer uses it.
    void GrowThisFruit();
    // Plays a merge pop and shows a merged fruit of `value` with combo + 1 at position, and a
    // merge effect of type value + 1999 there, effectDiameter (world units) across; 0 leaves
    // the effect at its template's size.
    static void MergeFruit(std::int32_t value, fw::Vec3 position, std::int32_t combo,
                           float effectDiameter = 0.f);

    // The fruit whose node is `node` or one of its parents, or null.
    static FruitEntity* FromNode(const fw::Node* node);
    // Whether `value` is the last kind of the current mode, which never merges.
    static bool IsLargestKind(std::int32_t value);

    void OnCollisionEnter2D(const fw::Collision2D& collision) override;
    void OnCollisionStay2D(const fw::Collision2D& collision) override;
    void OnCollisionExit2D(const fw::Collision2D& collision) override;

protected:
    void OnInit(const std::any& userData) override;
    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;
    void OnUpdate(const fw::FrameTime& time) override;

private:
    using Ref = EntityRef<FruitEntity>;

    void OnFruitEvent(fw::EventSender sender, const FruitEventArgs& e);
    void ApplyCreateType(FruitCreateType type);
    void ScoreAndRecords(std::int32_t value);
    void CheckComboAchieve(std::int32_t combo);
    void Landing(const fw::Collision2D& collision);
    void TryMerge(FruitEntity& other);
    void JudgeGrow();
    void SetPhysicsLayer(std::string_view bodyLayer, std::string_view hammerLayer);
    void FollowFinger();
    // A fruit to drop too big for its birth height is lowered until the screen's top bar
    // (DataNodeKey::FruitBornCeiling) no longer covers it.
    void HangBelowCeiling();
    // Back to a plain fruit after a merge that could not finish (its partner went away).
    void ReleaseFromMerge();
    // OnUpdate has work only while the grown-in fruit waits to be dropped (it follows the
    // finger) or a merge waits for its grow-in: the entity loop skips it otherwise. Called
    // after every change of what that depends on (the gravity scale is set only here).
    void RefreshFrameUpdates();
    // Shows the merge effect of fruit kind `fruitId` at position, sized like this fruit.
    void ShowMergeEffect(std::int32_t fruitId, fw::Vec3 position) const;

    // The slide of a merge: mover onto target; a and b in the order of the merge's rule.
    static void StartMergeMove(Ref a, Ref b, Ref mover, fw::Vec3 target);

    FruitEntityData* m_FruitEntityData = nullptr;  // owned by EntityDataPtr()
    fw::Rigidbody2D* m_Rigidbody = nullptr;
    fw::Collider2D* m_MainCollider = nullptr;
    fw::SpriteRenderer* m_Sprite = nullptr;
    fw::Node* m_HammerTarget = nullptr;

    std::int32_t m_Value = 0;
    bool m_IsMerge = false;
    bool m_IsCompleteScale = false;
    bool m_CanGrow = false;
    bool m_Subscribed = false;
    fw::Vec2 m_InitScale{1.f, 1.f};
    // A merge move waiting for this fruit's grow-in to finish.
    std::function<void()> MergeFruitEvent;
    // The other fruit of the merge this one takes part in (released if this one goes first).
    Ref m_MergePartner;
    std::vector<Ref> borderFruit;
    fw::TimerHandle ComboAchieveTimer = 0;
    int m_GroundLayer = -1;  // index of the "Ground" layer, once known
};

}  // namespace tavrik
