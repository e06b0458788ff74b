#pragma once

#include <any>
#include <cstdint>

#include "framework/event/EventComponent.h"
#include "game/board/FruitEventArgs.h"
#include "game/board/UIChangeEventArgs.h"
#include "game/ui/UGuiForm.h"

namespace tavrik {

// The grow offer (UIFormId::GrowFruitForm): the offered fruit before and after growing, a
// rewarded video that grows it (FruitEvent::Grow) and a close button that declines
// (FruitEvent::CancelGrow). A failed video leaves the form open and the offer standing. Opened
// by the in-game screen's grow button with the fruit's id as a boxed int. When the offer is
// withdrawn while the form is open (its fruit merged or was hammered), the form closes, so a
// video that succeeds afterwards grows nothing.
//
// Layout children: Image_FruitBefore, Image_FruitAfter.
class GrowFruitForm : public UGuiForm {
public:
    static constexpr const char* fruitPicPath = "Game/Fruit/fruit";

    void OnBtnADClick();
    void OnBtnCloseClick();
    // The offered fruit's id (0 when the form was opened without one).
    std::int32_t Value() const { return m_Value; }

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    static void Register();

private:
    bool IsLive() const { return Available() && !IsLeave(); }
    void OnUIChange(fw::EventSender, const UIChangeEventArgs& e);
    void OnFruitEvent(fw::EventSender, const FruitEventArgs& e);
    void Withdraw();

    std::int32_t m_Value = 0;
    bool m_Subscribed = false;
};

}  // namespace tavrik
