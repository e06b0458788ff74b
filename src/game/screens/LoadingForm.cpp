/*
 * Fills the bar with a linear tween and polls it every frame for the percentage. The form closes
 * when two conditions hold together, the summed frame time and a full bar, and it sets "CanMove"
 * just before closing. OnOpen resets the clock and m_Done, so the same form can run again.
 */
#include "game/screens/LoadingForm.h"

#include <cmath>

#include "framework/datanode/DataNodeComponent.h"
#include "framework/tween/Tween.h"
#include "framework/ui/Slider.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

void LoadingForm::Register() {
    RegisterForm<LoadingForm>("LoadingForm");
}

void LoadingForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    m_Slider = FindComponent<fw::Slider>("slider");
}

void LoadingForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    m_Elapsed = 0.f;
    m_Done = false;
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    const float seconds = config ? config->LoadingTime : 0.f;
    if (m_Slider) {
        // A tween, not a routine: it first moves after this frame's update, so 0 shows first.
        m_Slider->SetValueWithoutNotify(0.f);
        // Stops a fill left from an earlier opening, which would push the bar on from its old
        // value.
        fw::Tween::KillTarget(m_Slider);
        fw::Slider* bar = m_Slider;
        fw::Tween::To([bar] { return bar->Value(); }, [bar](float v) { bar->SetValue(v); }, 1.f,
                      seconds)
            .SetEase(fw::Ease::Linear)
            .SetTarget(bar)
            .SetLink(bar->GetNode());
    }
    UpdataText("Text_Progress",
               static_cast<int>(std::floor((m_Slider ? m_Slider->Value() : 0.f) * 100.f)));
}

void LoadingForm::OnUpdate(const fw::FrameTime& time) {
    UGuiForm::OnUpdate(time);
    if (m_Done) {
        return;
    }
    // Without a slider the bar counts as full, so time alone decides.
    const float value = m_Slider ? m_Slider->Value() : 1.f;
    // The small addition keeps float rounding from showing one percent less: 28.99999 still gives
    // 29.
    UpdataText("Text_Progress", static_cast<int>(std::floor(value * 100.f + 1e-4f)));
    m_Elapsed += time.deltaTime;
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    const float seconds = config ? config->LoadingTime : 0.f;
    if (m_Elapsed >= seconds && value >= 1.f) {
        m_Done = true;
        if (fw::DataNodeComponent* node = GameEntryBase::DataNode()) {
            node->SetBool("CanMove", true);
        }
        Close(true);
    }
}

}  // namespace tavrik
