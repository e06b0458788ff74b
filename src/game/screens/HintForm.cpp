/*
 * Shows one short message, lets it drift upwards and closes itself when its time is up. OnInit
 * finds the nodes and stores the resting position; OnOpen takes text and kind from userData and
 * rewinds position and time; OnUpdate then moves and times the toast.
 */
#include "game/screens/HintForm.h"

#include "framework/ui/RectTransform.h"
#include "framework/ui/Text.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

void HintForm::Register() {
    RegisterForm<HintForm>("HintForm");
}

void HintForm::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    fw::Node* node = GetNode();
    fw::RectTransform::Of(*node).StretchToParent();
    const fw::Vec3 p = node->LocalPosition();
    node->SetLocalPosition({p.x, p.y, 0.f});
    m_LayoutTrans = fw::NodeRef(Find("LayoutTrans"));
    m_HintText = FindComponent<fw::Text>("HintText");
    if (fw::Node* icons = Find("Icons")) {
        for (const auto& child : icons->Children()) {
            m_Icons.emplace_back(child.get());
        }
    }
    if (fw::Node* moving = m_LayoutTrans.Get()) {
        // OnUpdate shifts the node away from this position and OnOpen puts it back, so a form
        // opened again starts from the layout's place.
        m_OriginalPos = fw::RectTransform::Of(*moving).AnchoredPosition();
    }
}

void HintForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    m_CacheData.reset();
    if (const auto* data = std::any_cast<HintFormData>(&userData)) {
        m_CacheData = *data;
    }
    if (m_HintText) {
        m_HintText->SetText(m_CacheData ? m_CacheData->HintStr : std::string());
    }
    // Missing data counts as kind 0; a kind beyond the last icon hides them all.
    const int type = m_CacheData ? static_cast<int>(m_CacheData->Type) : 0;
    for (std::size_t i = 0; i < m_Icons.size(); ++i) {
        if (fw::Node* icon = m_Icons[i].Get()) {
            icon->SetActive(static_cast<int>(i) == type);
        }
    }
    m_Time = 0.f;
    if (fw::Node* moving = m_LayoutTrans.Get()) {
        fw::RectTransform::Of(*moving).SetAnchoredPosition(m_OriginalPos);
    }
}

void HintForm::OnUpdate(const fw::FrameTime& time) {
    UGuiForm::OnUpdate(time);
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    const float duration = config ? config->HintDuration : 1.f;
    const float speed = config ? config->HintSpeed : 5.f;
    m_Time += time.deltaTime;
    if (m_Time > duration) {
        m_Time = 0.f;
        Close(true);
        return;
    }
    if (fw::Node* moving = m_LayoutTrans.Get()) {
        fw::RectTransform& r = fw::RectTransform::Of(*moving);
        // Added once per update without deltaTime: at speed 5, sixty updates lift the toast 300
        // pixels.
        r.SetAnchoredPosition(r.AnchoredPosition() + fw::Vec2{0.f, speed});
    }
}

}  // namespace tavrik
