#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/TimerComponent.h"
#include "framework/core/Vector.h"
#include "framework/event/EventComponent.h"
#include "framework/physics/ColliderRef.h"
#include "framework/physics/ContactListener.h"
#include "game/board/Entity.h"
#include "game/board/EntityRef.h"

namespace fw {
class BoxCollider2D;
class HideEntityCompleteEventArgs;
class OpenUIFormSuccessEventArgs;
class ShowEntitySuccessEventArgs;
class SpriteRenderer;
}  // namespace fw

namespace tavrik {

class BoolStateChangeEventArgs;
class FinalWarningLine;
class FruitEntity;
class FruitEventArgs;
class GameStateChangeEventArgs;
class GMFruitInfo;
class RedLine;
class RedLineEventArgs;

// Runs one game: the container, the red line, the final warning line and the warning zone of
// the level template (entity types 1001 and 1002). It opens the in-game screen, decides which
// fruit is dropped next and when it appears, keeps the list of fruits on the board, ends combo
// chains at every drop, makes and withdraws grow offers, swaps the waiting fruit for one from
// the fruit bag, raises the red line for the ladder and clears fruits after a revive. It never
// moves fruits: they fall and merge on their own, and the red line times the loss.
//
// Template layout: on the root a BoxCollider2D trigger (the warning zone); children "RedLine"
// (RedLine), "FinalWarningLine" (FinalWarningLine), "FruitBornPos" (where fruits appear until
// the in-game screen gives its own marker), "DropGuide" (a sprite hung below the waiting
// fruit), and "Container" with the box colliders "WallLeft", "WallRight" and "Floor".
class LevelEntity : public Entity, public fw::ContactListener {
public:
    static constexpr std::int32_t LevelTypeId = 1001;
    static constexpr std::int32_t PadLevelTypeId = 1002;

    RedLine* GetRedLine() const { return m_RedLine; }
    FinalWarningLine* GetFinalWarningLine() const { return m_FinalWarningLine; }
    // The warning zone's trigger.
    fw::BoxCollider2D* WarningZone() const { return m_WarningZone; }

    // Every fruit shown during this level and not hidden since, in show order.
    std::vector<FruitEntity*> Fruits() const;
    // The first of them that waits to be dropped, or null.
    FruitEntity* WaitingFruit() const;
    // Fruits created for dropping so far.
    std::int32_t CreatNum() const { return m_CreatNum; }
    std::int32_t CurrentRandomId() const { return currentRandomId; }
    std::int32_t NextRandomId() const { return nextRandomId; }
    // World position where new fruits appear.
    fw::Vec3 FruitBornPos() const { return m_FruitBornPos; }
    const std::vector<std::string>& InitFiveFruitList() const { return m_InitFiveFruitList; }
    const std::vector<fw::ColliderRef>& InWarningLineColliders() const { return m_InWarning; }
    bool CanRiseRedLine() const { return canRiseRedLine; }
    bool IsRiseRedLine() const { return isRiseRedLine; }
    // The next fruit's creation is pending.
    bool HasCreateTimer() const { return createTimer != 0; }
    // The fruit of the current grow offer, or null.
    FruitEntity* CurrentGrowFruit() const { return currentGrowFruit.Get(); }
    std::int32_t CurrentGrowFruitTimes() const { return currentGrowFruitTimes; }
    std::int32_t JudgeNum() const { return m_JudgeNum; }
    std::int32_t CurrentChangeFruitTimes() const { return currentChangeFruitTimes; }
    // The first fruit has been shown.
    bool IsGameBegun() const { return m_GameBegun; }
    // Inner faces of the side walls (left x, right x) and the floor's top, world units.
    fw::Vec3 InnerBounds() const;

    // Begins the game (once per show): the first fruit at bornWorld's height, x 0. The in-game
    // screen's opening calls this; without a screen the level begins by itself when shown.
    void BeginGame(fw::Vec3 bornWorld);

    // The weighted draw of the next fruit: the first row (in table order) at which r (0..1, both
    // ends possible) is at most the running sum of Probability; nullopt when none reaches r.
    static std::optional<std::int32_t> WeightedDraw(const std::vector<const GMFruitInfo*>& rows,
                                                    float r);

    void OnTriggerStay2D(fw::ColliderRef other) override;
    void OnTriggerExit2D(fw::ColliderRef other) override;

protected:
    void OnInit(const std::any& userData) override;
    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;
    void OnUpdate(const fw::FrameTime& time) override;

private:
    using FruitRef = EntityRef<FruitEntity>;

    void OnShowEntitySuccess(fw::EventSender sender, const fw::ShowEntitySuccessEventArgs& e);
    void OnHideEntityComplete(fw::EventSender sender, const fw::HideEntityCompleteEventArgs& e);
    void OnOpenUIFormSuccess(fw::EventSender sender, const fw::OpenUIFormSuccessEventArgs& e);
    void OnFruitEvent(fw::EventSender sender, const FruitEventArgs& e);
    void OnGameStateChange(fw::EventSender sender, const GameStateChangeEventArgs& e);
    void OnRedLineEvent(fw::EventSender sender, const RedLineEventArgs& e);
    void OnBoolStateChange(fw::EventSender sender, const BoolStateChangeEventArgs& e);

    void CompleteDrop();
    void CreateNextFruit();
    void JudgeGrowEvent();
    void JudgeGrowOffer();
    void ClearGrowOffer(bool hideButton);
    void Grow();
    void ChangeFruit();
    void RiseRedLine();
    void Reborn();
    // Removes the fruit after `seconds` unless it is gone by then.
    void ScheduleRemoval(FruitRef fruit, float seconds);
    // The opening fruit at index, or a weighted draw (with a warning) when the list lacks it.
    std::int32_t OpeningFruit(std::size_t index);
    std::int32_t DrawFruit(std::int32_t fallback);
    void UpdateDropGuide();
    // The newest change of what the drop guide is placed from (fruit, guide, floor, parents).
    std::uint64_t DropGuideInputsStamp(const FruitEntity& waiting) const;
    void ShowBornFruit(std::int32_t fruitId, bool first);

    // Components of the template.
    RedLine* m_RedLine = nullptr;
    FinalWarningLine* m_FinalWarningLine = nullptr;
    fw::BoxCollider2D* m_WarningZone = nullptr;
    fw::Node* m_BornMarker = nullptr;
    fw::Node* m_DropGuide = nullptr;
    fw::SpriteRenderer* m_DropGuideSprite = nullptr;
    mutable FruitRef m_WaitingHint;                 // the waiting fruit found last (WaitingFruit)
    const fw::BoxCollider2D* m_WallLeft = nullptr;  // the container's sides, found at init
    const fw::BoxCollider2D* m_WallRight = nullptr;
    const fw::BoxCollider2D* m_Floor = nullptr;
    float m_DropGuideWidth = 0.1f;  // world units
    // What the drop guide was last placed from: the fruit, and the newest change of the fruit,
    // the guide, the floor or any of their parents. Unchanged, the guide stays as it is.
    FruitRef m_DropGuideFruit;
    std::uint64_t m_DropGuideStamp = 0;
    // Where the ladder-moved parts start (restored on every show; the instance is pooled).
    fw::Vec3 m_FinalWarningLineHome;
    fw::Vec2 m_WarningZoneOffset;

    // The game.
    std::vector<FruitRef> m_Fruits;
    std::int32_t m_CreatNum = 0;
    std::vector<std::string> m_InitFiveFruitList;
    std::vector<fw::ColliderRef> m_InWarning;
    bool canRiseRedLine = true;
    bool isRiseRedLine = false;
    fw::TimerHandle createTimer = 0;
    std::int32_t removeCount = 0;
    std::int32_t currentRandomId = 0;
    std::int32_t nextRandomId = 0;
    fw::Vec3 m_FruitBornPos;
    std::vector<const GMFruitInfo*> mFruitInfos;
    std::int32_t currentGrowFruitTimes = 0;
    FruitRef currentGrowFruit;
    std::int32_t m_JudgeNum = 0;
    std::int32_t currentChangeFruitTimes = 0;
    bool m_GameBegun = false;
    bool m_Subscribed = false;
};

}  // namespace tavrik
