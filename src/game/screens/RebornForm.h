#pragma once

#include <any>
#include <cstdint>
#include <optional>

#include "framework/routine/Routine.h"
#include "game/screens/LoseData.h"
#include "game/ui/UGuiForm.h"

namespace fw {
class Image;
}

namespace tavrik {

class SpriteHelper;

// The revive offer (UIFormId::RebornForm), opened by the in-game screen at the first loss of a
// game with the game's LoseData. It counts down five seconds (digits 5 to 1, a second each, on
// game time) beside a button that plays a rewarded video: a watched video revives the game
// (data nodes "RebornTime" 1 and "CanMove" true, GameState::Reborn); declining, or letting the
// countdown run out (then a half-second dim), opens the result screen with the same score.
// The decline button can be pressed only from the third second on.
//
// Layout children: "RebornContainer/Timer" (the digit image, with a SpriteHelper of the digits
// 1 to 5, lowest first), "RebornContainer/CloseBtn" (decline, bound to OnBtnNoThanksClick) and
// the revive button (bound to OnBtnRebornClick).
class RebornForm : public UGuiForm {
public:
    static constexpr int kCountdownSeconds = 5;
    static constexpr float kCloseButtonDelay = 3.f;  // seconds
    static constexpr const char* kCloseButton = "RebornContainer/CloseBtn";

    void OnBtnRebornClick();
    void OnBtnNoThanksClick();

    // Seconds left (5 at every opening).
    int TimerCount() const { return m_TimerCount; }
    // The countdown still runs (not answered, not timed out).
    bool IsCountingDown() const;
    const std::optional<LoseData>& GetLoseData() const { return loseData; }

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    static void Register();

private:
    fw::Routine CountDown();
    fw::Routine EnableCloseButton();
    void ShowDigit();
    // Stops the countdown: the offer has been answered.
    void StopCountDown();
    void OpenResult();
    bool IsLive() const { return Available() && !IsLeave(); }

    std::optional<LoseData> loseData;
    int m_TimerCount = kCountdownSeconds;
    fw::Image* TimerImage = nullptr;
    SpriteHelper* spriteHelper = nullptr;
    fw::RoutineHandle co = 0;
};

}  // namespace tavrik
