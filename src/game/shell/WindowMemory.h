#pragma once

#include <cstdint>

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
    // Frames after going full screen or back in which sizes are not taken as the player's.
    static constexpr std::int64_t kSettleFrames = 30;

    int m_Slot = 0;
    bool m_WasFullScreen = false;
    std::int64_t m_SettledFrame = -1;  // frame number
};

}  // namespace tavrik
