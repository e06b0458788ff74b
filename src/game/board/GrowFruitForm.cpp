/*
 * Shows the offered fruit beside the next one up and turns the player's answer into fruit events.
 * OnOpen reads the fruit's id and subscribes to the two events that can withdraw the offer;
 * OnClose unsubscribes again. The close button fires CancelGrow at once, while the video button
 * fires Grow from the success callback of its request. The growing itself is left to whoever
 * listens for FruitEvent.
 */
#include "game/board/GrowFruitForm.h"

#include <string>

#include "framework/event/EventComponent.h"
#include "framework/log/Log.h"
#include "game/board/FormServices.h"
#include "game/board/FruitEventArgs.h"
#include "game/platform/RewardedVideo.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

void FireFruitEvent(FruitEvent e) {
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Fire<FruitEventArgs>(nullptr, e);
    }
}

// Only the watermelon mode reports the grow video.
void SendGrowEvent(std::string_view state) {
    if (FormServices::Mode() == MergeMode::MergeWatermelon) {
        FormServices::SendVideoEvent("VideoInfo16", state, true);
    }
}

}  // namespace

void GrowFruitForm::Register() {
    RegisterForm<GrowFruitForm>("GrowFruitForm");
}

void GrowFruitForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    AddAction("OnBtnADClick", [this] { OnBtnADClick(); });
    AddAction("OnBtnCloseClick", [this] { OnBtnCloseClick(); });
}

void GrowFruitForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // The flag keeps a second OnOpen without a close from subscribing the handlers twice, and it
    // stays false when there is no event component.
    if (fw::EventComponent* events = GameEntryBase::Event(); events && !m_Subscribed) {
        events->Subscribe(UIChangeEventArgs::EventId(), this, &GrowFruitForm::OnUIChange);
        events->Subscribe(FruitEventArgs::EventId(), this, &GrowFruitForm::OnFruitEvent);
        m_Subscribed = true;
    }
    // The cast matches a value boxed as exactly int; a different type gives null, just like an
    // empty argument.
    const int* value = std::any_cast<int>(&userData);
    if (!value) {
        fw::Log::Warning("GrowFruitForm: opened without the fruit id; nothing to grow.");
        m_Value = 0;
        return;
    }
    m_Value = *value;
    UpdataImage(GetObject("Image_FruitBefore"), fruitPicPath + std::to_string(m_Value));
    // The grown fruit is taken to be the next id: for 4 the pictures are fruit4 and fruit5.
    UpdataImage(GetObject("Image_FruitAfter"), fruitPicPath + std::to_string(m_Value + 1));
}

void GrowFruitForm::OnClose(bool isShutdown, const std::any& userData) {
    if (m_Subscribed) {
        if (fw::EventComponent* events = GameEntryBase::Event()) {
            events->Unsubscribe(UIChangeEventArgs::EventId(), this, &GrowFruitForm::OnUIChange);
            events->Unsubscribe(FruitEventArgs::EventId(), this, &GrowFruitForm::OnFruitEvent);
        }
        m_Subscribed = false;
    }
    UGuiForm::OnClose(isShutdown, userData);
}

// The board hides the grow button when the offered fruit is gone.
void GrowFruitForm::OnUIChange(fw::EventSender, const UIChangeEventArgs& e) {
    if (e.uIChangeEvent == UIChangeEvent::HideGrow) {
        Withdraw();
    }
}

// The in-game screen withdraws the offer when the hammer takes the offered fruit.
void GrowFruitForm::OnFruitEvent(fw::EventSender, const FruitEventArgs& e) {
    if (e.fruitEvent == FruitEvent::CancelGrow) {
        Withdraw();
    }
}

// The event may arrive when the form is already closing, for instance after its own CancelGrow, so
// a form that is no longer live is left alone.
void GrowFruitForm::Withdraw() {
    if (IsLive()) {
        Close(true);
    }
}

void GrowFruitForm::OnBtnCloseClick() {
    // Makes the level forget the offered fruit, so a later judgement may offer a new one.
    FireFruitEvent(FruitEvent::CancelGrow);
    Close(true);
}

void GrowFruitForm::OnBtnADClick() {
    SendGrowEvent("1");
    SendGrowEvent("2");
    // The video can end after this form's node is gone. The success callback therefore tests the
    // reference before it touches any member through this; swapping the two tests would read a
    // destroyed form.
    fw::NodeRef self(GetNode());
    RewardedVideo::Request(
        "GrowFruitForm_OnBtnADClick",
        [this, self] {
            // Declined meanwhile (or the game ended): the offer is gone, nothing grows.
            if (!self || !IsLive()) {
                return;
            }
            SendGrowEvent("3");
            FireFruitEvent(FruitEvent::Grow);
            Close(true);
        },
        [] { SendGrowEvent("4"); });
}

}  // namespace tavrik
