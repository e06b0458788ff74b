#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/Vector.h"
#include "framework/event/EventComponent.h"
#include "framework/scene/Node.h"
#include "framework/tween/TweenHandle.h"
#include "game/board/BoardHooks.h"
#include "game/board/EntityRef.h"
#include "game/board/KeySteer.h"
#include "game/ui/UGuiForm.h"

namespace fw {
class OpenUIFormSuccessEventArgs;
class Text;
}  // namespace fw

namespace tavrik {

class AddScoreEventArgs;
class FruitEntity;
class GameStateChangeEventArgs;
class UIChangeEventArgs;

// The in-game screen (UIFormId::GameForm). It turns the touch into steering and dropping of the
// waiting fruit: a finger that goes down on the board (not on the interface) writes its screen
// position into the data node "MousePos" every frame, and lifting it fires FruitEvent::Drop. It
// shows the score, offers the hammer, the ladder and the gravity mode (each with its count, its
// unlock level and a rewarded video when the stock is empty) and the grow button that follows
// the offered fruit, pulses the prop buttons and points at them when the pile gets high, and
// answers the end of a game with the revive offer (first loss) or the result screen.
//
// The hammer mode: the next touch on a landed fruit (its "HummerSelect" target, found by a point
// query of the physics world under the finger) removes it; a touch on empty board leaves the
// mode once two frames without a touch have passed since it began, so the tap on the hammer
// button itself never ends it.
//
// Layout children by name (see assets/ui/GameForm.json): Text_Score, the three prop groups
// (HammerUINode, RiseRedLineUINode, GravityModelUINode with their buttons, counts, video
// badges, chosen / new / pointer icons and labels), Btn_Grow, FruitBornPos, the hammer hint
// (Image_HintBg, Text_Hint, Img_Text_Hint_Bg) and the fruit bag MyFruitBagUINode with Content.
class GameForm : public UGuiForm, public IFruitBornSource {
public:
    // Seconds the invulnerability switch stays on after a prop paid by a video.
    static constexpr float kWuDiSeconds = 3.f;
    // How far (canvas pixels) and how long (seconds) a pointer hint swings along its local x.
    static constexpr float kPointerSwing = -60.f;
    static constexpr float kPointerSwingSeconds = 0.6f;

    // --- Buttons (bound in the layout) ----------------------------------------------------------
    void OnBtnHummerClick();
    void OnBtnRiseRedLineClick();
    void OnBtnGravityModelClick();
    void OnBtnGrowClick();
    void OnHomeClick() {}

    // --- Operations -----------------------------------------------------------------------------
    // Counts, badges, icons and visibility of the three props.
    void RefreshBtn();
    void RefreshHummerUI();
    void RefreshRiseRedLineUI();
    void RefreshGravityFormUI();
    // Hides the fruit bag in the sesame mode or when it is empty; else shows it with one entry
    // (UIFormId::FruitItem) per bag item.
    void RefreshFruitBagUI();
    // Enters the hammer mode.
    void Hummer();
    // Uses the ladder: fires RedLineEvent::Rise and tells the player.
    void RiseRedLine();
    // Uses the gravity mode: opens UIFormId::GravityModelForm.
    void RiseGravityModelLine();
    // Starts (once) or stops the pulses of the three prop buttons.
    void PlayBtnAnim(bool play);
    // Shows the pointer hint that suits the props left, or hides all three.
    void ShowBtnPoint(bool show);
    // Starts the endless swing of the three pointer hints from their layout positions.
    void SetPointerAnimationLoop();

    // --- State ----------------------------------------------------------------------------------
    std::int32_t Score() const { return m_Score; }
    bool HasTouch() const { return hasTouch; }
    fw::Vec3 TouchPos() const { return touchPos; }
    bool IsHummerState() const { return isHummerState; }
    int Count() const { return count; }
    bool HasRiseRedLine() const { return hasRiseRedLine; }
    bool HasGravityModelLine() const { return hasGravityModelLine; }
    // The fruit of the current grow offer, or null.
    FruitEntity* GrowFruit() const;
    bool IsHasReborn() const { return m_IsHasReborn; }
    const std::vector<int>& FruitItemIDs() const { return m_FruitItemIDs; }
    float HintAlpha() const { return hintAlpha; }

    // IFruitBornSource: the screen pixel of the `FruitBornPos` marker.
    std::optional<fw::Vec2> FruitBornScreenPosition() const override;
    // The screen pixel of the `FruitCeiling` marker, the lowest point of the top bar.
    std::optional<fw::Vec2> FruitCeilingScreenPosition() const override;

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnUpdate(const fw::FrameTime& time) override;

    static void Register();

private:
    // Which prop a statistics event is about.
    enum class Prop { Hammer, Ladder, Gravity };

    void OnAddScore(fw::EventSender sender, const AddScoreEventArgs& e);
    void OnUIChange(fw::EventSender sender, const UIChangeEventArgs& e);
    void OnGameStateChange(fw::EventSender sender, const GameStateChangeEventArgs& e);
    void OnOpenUIFormSuccess(fw::EventSender sender, const fw::OpenUIFormSuccessEventArgs& e);

    void UpdateTouch();
    // Keys and a game controller steer through a finger of their own (KeySteer).
    void UpdateKeySteer(const fw::FrameTime& time, bool canMove);
    void UpdateHammer();
    void UpdateSteering();
    void UpdateHint(float deltaTime);
    void UpdateGrowButton();
    void EndSteering();
    void ShowGrow(int fruitEntityId);
    void HideGrow();
    void CloseFruitBag();
    // The invulnerability switch on now and off kWuDiSeconds later.
    static void GrantWuDi();
    // "VideoInfo1x" / "VideoInfo2x" with "State" (and "Times" when withTimes).
    static void SendPropEvent(Prop prop, std::string_view state, bool withTimes = true);
    // Shows the count or the video badge of a prop.
    void ShowStock(std::string_view countText, std::string_view videoBadge, std::int32_t stock);
    void SetShown(std::string_view objName, bool shown);
    // Moves the pivot of `node` to the canvas point of `target` over seconds.
    void SlideTo(fw::Node* node, fw::Node* target, float seconds);
    // The screen pixel of a marker of the layout by name, or nullopt.
    std::optional<fw::Vec2> MarkerScreenPosition(std::string_view name) const;
    // Whether the form is still open, for answers that come back later (videos, timers).
    bool IsLive() const;
    // The children every frame touches, found once at opening (a search by name walks the
    // whole form): FrameObject answers for those and asks GetObject for any other name.
    void ResolveFrameObjects();
    fw::Node* FrameObject(std::string_view name);

    std::int32_t m_Score = 0;
    bool hasTouch = false;
    fw::Vec3 touchPos;  // screen pixels, z 0
    bool isHummerState = false;
    int count = 0;  // frames without a touch since the hammer mode began
    std::uint32_t hummerLayerMask = 0;
    bool hasRiseRedLine = false;
    bool hasGravityModelLine = false;
    EntityRef<FruitEntity> m_GrowFruit;
    float hintAlpha = 0.f;
    float hintStayTime = 0.f;  // seconds
    bool hintTweenFlag = false;
    bool m_IsHasReborn = false;  // the revive offer was opened in this game
    // From the loss until a revive the score stands: the result and the payment use it.
    bool m_LossDecided = false;
    std::vector<int> m_FruitItemIDs;  // serial ids of the fruit-bag entries asked for
    fw::Vec2 m_GravityBtnPos;         // anchored positions in the layout, canvas pixels
    fw::Vec2 m_GravityTextPos;
    std::vector<std::pair<fw::NodeRef, fw::Vec2>> m_PointerHomes;  // local positions
    bool m_BtnAnimPlaying = false;
    KeySteer m_KeySteer;
    fw::TweenHandle m_GrowScale;  // the grow button's pop-in
    fw::TweenHandle m_Slides[2];  // the gravity button and its label into the ladder's place
    bool m_Subscribed = false;
    std::vector<std::pair<std::string_view, fw::NodeRef>> m_FrameObjects;
    fw::NodeRef m_FruitBornMarker;
};

}  // namespace tavrik
