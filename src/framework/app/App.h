#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/AppOptions.h"
#include "framework/app/Backend.h"
#include "framework/app/FrameStats.h"
#include "framework/app/FrameTime.h"
#include "framework/app/Input.h"
#include "framework/app/TimerComponent.h"
#include "framework/core/Signal.h"
#include "framework/datanode/DataNodeComponent.h"
#include "framework/event/EventComponent.h"

namespace fw {

class DrawQueue;

// The fixed order of work inside one frame. Components attach their per-frame update to one of
// these; within a stage, updates run in the order they were added.
enum class FrameStage {
    Input = 0,  // after platform events were turned into input state and lifecycle signals
    Web,        // web-request completions
    Physics,    // physics step, then its collision callbacks
    Events,     // queued game events, in firing order
    Timers,     // timers and routines: game time, then real time
    Logic,      // app phase, entities, forms
    Tweens,     // tweens
    Commit,     // settings become durable
    Render,     // board through the main camera, then the UI canvas
    Count
};

const char* FrameStageName(FrameStage stage);

// Owns the frame loop: 60 fixed frames per second of game time, a time scale, the ordered
// per-frame update, the window or headless backend, and the core components every layer uses.
class App {
public:
    using StageFn = std::function<void(const FrameTime&)>;

    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Starts SDL, the backend, the data directory and the log file. Throws std::runtime_error
    // with a clear reason on failure.
    void Init();
    // Runs frames until Quit() or the --frames limit. Returns the exit code.
    int Run();
    // Runs exactly n frames as fast as possible (tests); stops early after Quit().
    void RunFrames(std::int64_t n);
    // Asks the loop to stop at the end of the current frame.
    void Quit(int exitCode = 0);
    bool IsQuitting() const { return m_Quit; }

    int AddStage(FrameStage stage, std::string name, StageFn fn);
    void RemoveStage(int handle);

    static constexpr int kTargetFrameRate = 60;
    static constexpr double kFixedStep = 1.0 / kTargetFrameRate;  // seconds
    const FrameTime& Time() const { return m_Time; }
    float TimeScale() const { return m_TimeScale; }
    // 0 pauses game time (physics, tweens, game timers); real time goes on.
    void SetTimeScale(float scale) { m_TimeScale = scale < 0.f ? 0.f : scale; }

    const AppOptions& Options() const { return m_Options; }
    const std::filesystem::path& DataDir() const { return m_DataDir; }
    const std::filesystem::path& AssetDir() const { return m_AssetDir; }
    Backend& GetBackend() { return *m_Backend; }
    bool HasBackend() const { return m_Backend != nullptr; }
    // The frame's drawing, collected and drawn as far as it changed; null without a backend.
    DrawQueue* Draw() { return m_Draw.get(); }
    EventComponent& Event() { return m_Event; }
    TimerComponent& Timer() { return m_Timer; }
    DataNodeComponent& DataNode() { return m_DataNode; }
    Input& GetInput() { return m_Input; }
    // Background colour the frame is cleared to (r, g, b).
    void SetClearColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        m_Clear[0] = r;
        m_Clear[1] = g;
        m_Clear[2] = b;
    }

    // Full screen on or off (F11 toggles it in a window); nothing without a window.
    void SetFullScreen(bool fullScreen);
    // The window was resized or went full screen or back (read the backend for the state).
    Signal<> OnWindowChanged;

    // Lifecycle: the app lost focus or went to the background / came back / is about to quit.
    // A window in the background runs no frames until it comes back, as a phone app does not.
    Signal<> OnBackground;
    Signal<> OnForeground;
    Signal<> OnQuit;
    // At the very end of every frame, after it was drawn and presented.
    Signal<const FrameTime&> OnFrameEnd;
    // False with --no-render: the Render stage and the backend's drawing are skipped.
    bool RenderEnabled() const { return m_Options.render; }
    bool InBackground() const { return m_InBackground; }
    // Simulates the platform's lifecycle changes (tests).
    void SimulateBackground(bool background);

    // The app that is running (tests build their own; the last one constructed wins).
    static App* Current() { return s_Current; }

private:
    void RunOneFrame();
    template <typename Fn>
    void Timed(std::string_view part, Fn&& fn);
    void PumpPlatformEvents();
    double RealSeconds() const;

    struct Stage {
        int handle;
        FrameStage stage;
        std::string name;
        StageFn fn;
    };

    AppOptions m_Options;
    std::unique_ptr<Backend> m_Backend;
    std::unique_ptr<DrawQueue> m_Draw;
    std::filesystem::path m_DataDir;
    std::filesystem::path m_AssetDir;
    EventComponent m_Event;
    TimerComponent m_Timer;
    DataNodeComponent m_DataNode;
    Input m_Input;
    std::vector<Stage> m_Stages;
    int m_NextStage = 1;
    FrameTime m_Time;
    float m_TimeScale = 1.f;
    bool m_Quit = false;
    int m_ExitCode = 0;
    bool m_InBackground = false;
    bool m_SdlStarted = false;
    std::uint8_t m_Clear[3] = {250, 236, 214};
    std::uint64_t m_StartTicks = 0;
    std::uint64_t m_LastFrameTicks = 0;
    FrameStats m_FrameStats;
    static App* s_Current;
};

}  // namespace fw
