#pragma once

#include <optional>
#include <vector>

#include "framework/core/Vector.h"
#include "game/screens/HintFormData.h"
#include "game/ui/UGuiForm.h"

namespace tavrik {

// The floating hint every screen uses for short messages: a toast that shows its text and the
// icon of its kind, rises by HintSpeed canvas pixels each frame and closes itself after
// HintDuration seconds (both from the configuration). Layout children: "LayoutTrans" (the
// moving part), "HintText", and "Icons", whose children in order are the icons of the hint
// kinds (index = HintType value; the first is empty).
class HintForm : public UGuiForm {
public:
    fw::Node* LayoutTrans() const { return m_LayoutTrans.Get(); }
    fw::Text* HintText() const { return m_HintText; }
    const std::vector<fw::NodeRef>& IconGOArray() const { return m_Icons; }
    const std::optional<HintFormData>& CacheData() const { return m_CacheData; }
    float Time() const { return m_Time; }  // seconds shown so far

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnUpdate(const fw::FrameTime& time) override;

    static void Register();

private:
    fw::NodeRef m_LayoutTrans;
    fw::Text* m_HintText = nullptr;
    std::vector<fw::NodeRef> m_Icons;
    std::optional<HintFormData> m_CacheData;
    float m_Time = 0.f;
    fw::Vec2 m_OriginalPos;
};

}  // namespace tavrik
