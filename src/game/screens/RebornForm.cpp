/*
 * Runs a timed offer to revive, which ends in one of three ways. When the countdown runs out or
 * the player declines, the form closes and the result screen gets the LoseData kept since opening;
 * when the video is rewarded, the game state changes to Reborn and no result is opened. The
 * routine id co is the shared state: it is nonzero while the countdown is pending, and the two
 * button paths stop that routine before closing so that it cannot open the result as well.
 */
#include "game/screens/RebornForm.h"

#include "framework/datanode/DataNodeComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/log/Log.h"
#include "framework/routine/RoutineRunner.h"
#include "framework/tween/Tween.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/Image.h"
#include "framework/ui/UIComponent.h"
#include "game/board/BoardKeys.h"
#include "game/board/FormServices.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/platform/RewardedVideo.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/SpriteHelper.h"
#include "game/ui/UIExtension.h"

namespace tavrik {

namespace {

// The mode picks the event name and the caller the state: 1 and 2 are sent on the click, 3 when
// the reward is granted, 4 from the request's other callback.
void SendReviveEvent(std::string_view state) {
    switch (FormServices::Mode()) {
        case MergeMode::MergeWatermelon:
            FormServices::SendVideoEvent("VideoInfo11", state, true);
            break;
        case MergeMode::MergeSesame:
            FormServices::SendVideoEvent("VideoInfo21", state, true);
            break;
    }
}

}  // namespace

void RebornForm::Register() {
    RegisterForm<RebornForm>("RebornForm");
}

void RebornForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    AddAction("OnBtnRebornClick", [this] { OnBtnRebornClick(); });
    AddAction("OnBtnNoThanksClick", [this] { OnBtnNoThanksClick(); });
}

void RebornForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // The pointer form of any_cast gives null for a missing or different type instead of throwing,
    // so a wrong caller ends up with a score of 0.
    if (const auto* data = std::any_cast<LoseData>(&userData)) {
        loseData = *data;
    } else {
        fw::Log::Warning("RebornForm: opened without LoseData; the result will show 0.");
        loseData = LoseData(0);
    }
    UpdateButtonInteractable(kCloseButton, false);
    if (fw::Node* close = GetObject(kCloseButton)) {
        if (auto* image = close->GetComponent<fw::Image>()) {
            // A fade still running on this image would overwrite the alpha set next.
            fw::Tween::KillTarget(image);
            image->SetAlpha(0.f);
        }
    }
    StartRoutine(EnableCloseButton());

    if (fw::Node* timer = GetObject("RebornContainer/Timer")) {
        TimerImage = timer->GetComponent<fw::Image>();
        spriteHelper = timer->GetComponent<SpriteHelper>();
    }
    // Has to be set before the routine starts, because CountDown counts down from this value.
    m_TimerCount = kCountdownSeconds;
    co = StartRoutine(CountDown());

    if (fw::CanvasGroup* group = CachedCanvasGroup()) {
        group->SetAlpha(0.1f);
        StartRoutine(UIExtension::FadeToAlpha(*group, 1.f, 1.f));
    }
}

void RebornForm::OnClose(bool isShutdown, const std::any& userData) {
    // Clearing the id does not stop the routine; it makes CountDown return at its check after the
    // loop instead of opening a result.
    co = 0;
    UGuiForm::OnClose(isShutdown, userData);
}

bool RebornForm::IsCountingDown() const {
    fw::RoutineRunner* runner = GameEntryBase::Routines();
    // A nonzero id alone is not enough, since the runner may no longer be running that routine.
    return co != 0 && runner && runner->IsRunning(co);
}

fw::Routine RebornForm::EnableCloseButton() {
    co_await fw::WaitSeconds(kCloseButtonDelay);
    UpdateButtonInteractable(kCloseButton, true);
    if (fw::Node* close = GetObject(kCloseButton)) {
        if (auto* image = close->GetComponent<fw::Image>()) {
            fw::Tween::Fade(*image, 1.f, 0.3f);
        }
    }
}

void RebornForm::ShowDigit() {
    if (!TimerImage || !spriteHelper) {
        return;
    }
    const auto& sprites = spriteHelper->Sprites();
    // The sprite for 1 is at index 0, so a count of 3 shows index 2. A count of 0 would wrap to a
    // huge index and fail the range check below.
    const std::size_t index = static_cast<std::size_t>(m_TimerCount - 1);
    if (index < sprites.size()) {
        TimerImage->SetSprite(sprites[index]);
        TimerImage->SetNativeSize();
    }
}

fw::Routine RebornForm::CountDown() {
    while (m_TimerCount != 0) {
        ShowDigit();
        co_await fw::WaitSeconds(1.f);
        --m_TimerCount;
    }
    if (co == 0) {
        co_return;
    }
    if (fw::CanvasGroup* group = CachedCanvasGroup()) {
        group->SetAlpha(1.f);
        StartRoutine(UIExtension::FadeToAlpha(*group, 0.5f, 0.5f));
    }
    // The id is still set during this half second, so declining or a granted reward can still stop
    // the routine before the result opens.
    co_await fw::WaitSeconds(0.5f);
    co = 0;
    // Closing stops this routine at its next wait; the result opens right after.
    fw::UIComponent* ui = Ui();
    // The data is copied and the UI component fetched before Close, so opening the result does not
    // rely on the form's members afterwards.
    const std::optional<LoseData> data = loseData;
    Close(true);
    if (ui && data) {
        UIExtension::OpenUIForm(*ui, UIFormId::LoseForm, std::any(*data));
    }
}

void RebornForm::StopCountDown() {
    if (co != 0) {
        if (fw::RoutineRunner* runner = GameEntryBase::Routines()) {
            runner->Stop(co);
        }
        co = 0;
    }
}

void RebornForm::OpenResult() {
    if (fw::UIComponent* ui = Ui(); ui && loseData) {
        UIExtension::OpenUIForm(*ui, UIFormId::LoseForm, std::any(*loseData));
    }
}

void RebornForm::OnBtnRebornClick() {
    SendReviveEvent("1");
    SendReviveEvent("2");
    // The request does not pause the countdown, so the callback may come after the form has gone.
    // The node reference is therefore tested before anything is called through this.
    fw::NodeRef self(GetNode());
    RewardedVideo::Request(
        "RebornForm_OnBtnRebornClick",
        [this, self] {
            // The offer was declined or timed out meanwhile: the result screen is up, and a
            // revive now would run the game under it.
            if (!self || !IsLive()) {
                return;
            }
            SendReviveEvent("3");
            if (fw::DataNodeComponent* data = GameEntryBase::DataNode()) {
                // Both values are written before the event is fired, so its handlers already find
                // them in place.
                data->SetInt(DataNodeKey::RebornTime, 1);
                data->SetBool(DataNodeKey::CanMove, true);
            }
            if (fw::EventComponent* events = GameEntryBase::Event()) {
                events->Fire<GameStateChangeEventArgs>(this, GameState::Reborn);
            }
            StopCountDown();
            Close(true);
        },
        [] { SendReviveEvent("4"); });
}

void RebornForm::OnBtnNoThanksClick() {
    if (!IsLive()) {
        return;
    }
    // Stopped first, or the countdown could open a second result.
    StopCountDown();
    OpenResult();
    Close(true);
}

}  // namespace tavrik
