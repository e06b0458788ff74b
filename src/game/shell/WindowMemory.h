#pragma once

namespace fw {
class App;
class SettingComponent;
}  // namespace fw

namespace tavrik {

// Remembers the window between runs in the settings store: its size (window points, while not
// full screen) under "Setting.WindowWidth" / "Setting.WindowHeight" and full screen under
// "Setting.FullScreen". Restore applies what was stored, except what the command line set
// (--window-size, --fullscreen); every change of the window is stored as it happens.
class WindowMemory {
public:
    static constexpr const char* WidthKey = "Setting.WindowWidth";
    static constexpr const char* HeightKey = "Setting.WindowHeight";
    static constexpr const char* FullScreenKey = "Setting.FullScreen";

    WindowMemory(fw::App& app, fw::SettingComponent& setting);
    ~WindowMemory();
    WindowMemory(const WindowMemory&) = delete;
    WindowMemory& operator=(const WindowMemory&) = delete;

    void Restore();
    void Store();

private:
    fw::App& m_App;
    fw::SettingComponent& m_Setting;
    int m_Slot = 0;
    bool m_WasFullScreen = false;
};

}  // namespace tavrik
