#pragma once

#include <any>
#include <cstdint>

#include "game/ui/UGuiForm.h"

namespace tavrik {

// The grow offer (UIFormId::GrowFruitForm): the offered fruit before and after growing, a
// rewarded video that grows it (FruitEvent::Grow) and a close button that declines
// (FruitEvent::CancelGrow). A failed video leaves the form open and the offer standing. Opened
// by the in-game screen's grow button with the fruit's id as a boxed int.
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

    static void Register();

private:
    bool IsLive() const { return Available() && !IsLeave(); }

    std::int32_t m_Value = 0;
};

}  // namespace tavrik
