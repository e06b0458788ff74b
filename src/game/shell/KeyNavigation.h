#pragma once

#include <functional>

namespace fw {
class App;
class UIComponent;
class UIFormLogic;
}  // namespace fw

namespace tavrik {

// The forms without a mouse: Escape (a controller's B) presses the top pop-up's cancel button
// and Enter or Space (A) its submit button (buttons marked "cancel" / "submit" in the layouts).
// An Escape that no pop-up's button takes goes to onBack (the in-game settings), which says
// whether it took it; one it declines stays in the input for the form on top (the watermelon
// celebration, which has no buttons, closes on it). An Enter that no pop-up takes stays in the
// input for the in-game screen, which drops the fruit with it. Runs in the Input stage, before any
// form reads the keys.
class KeyNavigation {
public:
    // popUp: whether an open form is a pop-up that keeps an Escape to itself when it has no
    // cancel button (UIComponent::PressTopButton's keepsKeys); none: every such form passes it on.
    KeyNavigation(fw::App& app, fw::UIComponent& ui, std::function<bool()> onBack,
                  std::function<bool(const fw::UIFormLogic&)> popUp = nullptr);
    ~KeyNavigation();
    KeyNavigation(const KeyNavigation&) = delete;
    KeyNavigation& operator=(const KeyNavigation&) = delete;

    void Update();

private:
    fw::App& m_App;
    fw::UIComponent& m_Ui;
    std::function<bool()> m_OnBack;
    std::function<bool(const fw::UIFormLogic&)> m_PopUp;
    int m_Stage = 0;
};

}  // namespace tavrik
