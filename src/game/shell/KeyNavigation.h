#pragma once

#include <functional>

namespace fw {
class App;
class UIComponent;
}  // namespace fw

namespace tavrik {

// The forms without a mouse: Escape (a controller's B) presses the top pop-up's cancel button
// and Enter or Space (A) its submit button (buttons marked "cancel" / "submit" in the layouts).
// An Escape that no pop-up takes goes to onBack (the in-game settings). An Enter that no pop-up
// takes stays in the input for the in-game screen, which drops the fruit with it. Runs in the
// Input stage, before any form reads the keys.
class KeyNavigation {
public:
    KeyNavigation(fw::App& app, fw::UIComponent& ui, std::function<void()> onBack);
    ~KeyNavigation();
    KeyNavigation(const KeyNavigation&) = delete;
    KeyNavigation& operator=(const KeyNavigation&) = delete;

    void Update();

private:
    fw::App& m_App;
    fw::UIComponent& m_Ui;
    std::function<void()> m_OnBack;
    int m_Stage = 0;
};

}  // namespace tavrik
