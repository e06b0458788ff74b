/*
 * Remembers the window's size and full-screen state in the settings and applies them again. Store
 * runs on each window change from construction on, while Restore is called separately to bring the
 * saved state back. Both share a frame mark that keeps sizes reported around a full-screen switch
 * out of the settings.
 */
#include "game/shell/WindowMemory.h"

#include <cmath>
#include <cstdint>

#include "framework/app/App.h"
#include "framework/app/AppOptions.h"
#include "framework/app/Backend.h"
#include "framework/log/Log.h"
#include "framework/settings/SettingComponent.h"

namespace tavrik {

WindowMemory::WindowMemory(fw::App& app, fw::SettingComponent& setting)
    : m_App(app), m_Setting(setting) {
    m_Slot = m_App.OnWindowChanged.Connect([this] { Store(); });
}

// The callback captures this object, and the app is held by reference, so the app must still exist
// here.
WindowMemory::~WindowMemory() {
    m_App.OnWindowChanged.Disconnect(m_Slot);
}

void WindowMemory::Restore() {
    if (!m_App.HasBackend() || m_App.GetBackend().Window() == nullptr) {
        return;
    }
    fw::Backend& backend = m_App.GetBackend();
    const fw::AppOptions& options = m_App.Options();
    const fw::AppOptions defaults;
    // A size counts as given only if it differs from the defaults; it then wins over the stored
    // one.
    const bool sizeGiven = options.windowWidth != defaults.windowWidth ||
                           options.windowHeight != defaults.windowHeight;
    const int width = m_Setting.GetInt(WidthKey, 0);
    const int height = m_Setting.GetInt(HeightKey, 0);
    // Zero is the fallback for a size never stored, so the window is left alone in that case.
    if (!sizeGiven && width > 0 && height > 0) {
        backend.SetWindowedSize(width, height);
    }
    if (!options.fullscreen && m_Setting.GetBool(FullScreenKey, false)) {
        backend.SetFullScreen(true);
    }
    m_WasFullScreen = backend.IsFullScreen();
    if (m_WasFullScreen) {
        // m_WasFullScreen is already set, so Store would see no switch; the waiting time has to be
        // started here.
        m_SettledFrame = m_App.Time().frame + kSettleFrames;
    }
    const fw::Vec2 size = backend.WindowedSize();
    fw::Log::Info("Window " + std::to_string(static_cast<int>(size.x)) + "x" +
                  std::to_string(static_cast<int>(size.y)) +
                  (backend.IsFullScreen() ? ", full screen" : ""));
}

void WindowMemory::Store() {
    if (!m_App.HasBackend() || m_App.GetBackend().Window() == nullptr) {
        return;
    }
    fw::Backend& backend = m_App.GetBackend();
    const bool fullScreen = backend.IsFullScreen();
    const std::int64_t frame = m_App.Time().frame;
    if (fullScreen != m_WasFullScreen) {
        // The window system reports the change of size in several steps, some of them late:
        // none of them is the size the player gave the window.
        m_SettledFrame = frame + kSettleFrames;
    }
    m_WasFullScreen = fullScreen;
    m_Setting.SetBool(FullScreenKey, fullScreen);
    // After a switch at frame 100, sizes are stored only from frame 101 + kSettleFrames on. The
    // full-screen size is never stored as the window's.
    if (!fullScreen && frame > m_SettledFrame) {
        const fw::Vec2 size = backend.WindowedSize();
        m_Setting.SetInt(WidthKey, static_cast<int>(std::lround(size.x)));
        m_Setting.SetInt(HeightKey, static_cast<int>(std::lround(size.y)));
    }
}

}  // namespace tavrik
