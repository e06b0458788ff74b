#pragma once

#include "game/ui/UGuiForm.h"

namespace fw {
class Slider;
}

namespace tavrik {

// The loading overlay of the start: its bar ("slider") fills over LoadingTime seconds while
// "Text_Progress" shows the percentage in "疯狂吃瓜中{0}%...." (the dictionary's
// "LoadingForm.Text_Progress"); then the data node "CanMove" turns true and the overlay goes.
// The shell shows it by asset (it has no UIFormInfo row).
class LoadingForm : public UGuiForm {
public:
    fw::Slider* slider() const { return m_Slider; }

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnUpdate(const fw::FrameTime& time) override;

    static void Register();

private:
    fw::Slider* m_Slider = nullptr;
    float m_Elapsed = 0.f;
    bool m_Done = false;
};

}  // namespace tavrik
