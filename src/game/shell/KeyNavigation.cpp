/*
 * Offers a Back or Submit press to the UI in the Input stage and consumes it only if something
 * took it, so an unused press stays for later readers.
 */
#include "game/shell/KeyNavigation.h"

#include "framework/app/App.h"
#include "framework/app/Input.h"
#include "framework/ui/UIComponent.h"

namespace tavrik {

KeyNavigation::KeyNavigation(fw::App& app, fw::UIComponent& ui, std::function<bool()> onBack,
                             std::function<bool(const fw::UIFormLogic&)> popUp)
    : m_App(app), m_Ui(ui), m_OnBack(std::move(onBack)), m_PopUp(std::move(popUp)) {
    m_Stage =
        m_App.AddStage(fw::FrameStage::Input, "keys", [this](const fw::FrameTime&) { Update(); });
}

KeyNavigation::~KeyNavigation() {
    // The stage's callback captures this, so it must not outlive the object.
    m_App.RemoveStage(m_Stage);
}

void KeyNavigation::Update() {
    fw::Input& input = m_App.GetInput();
    if (input.IsCaptured()) {
        return;  // a full-screen ad owns the screen
    }
    // The short circuit sets the order: onBack is asked only when PressTopButton returns false,
    // and an empty onBack counts as declining.
    if (input.WasPressed(fw::InputButton::Back) &&
        (m_Ui.PressTopButton(false, m_PopUp) || (m_OnBack && m_OnBack()))) {
        input.ConsumePress(fw::InputButton::Back);
    }
    if (input.WasPressed(fw::InputButton::Submit) && m_Ui.PressTopButton(true)) {
        input.ConsumePress(fw::InputButton::Submit);
    }
}

}  // namespace tavrik
