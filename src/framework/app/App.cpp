/*
 * Drives the program frame by frame: a list of callbacks, sorted by stage, runs once per frame
 * between the pumping of SDL events and the drawing. Init must come before Run, since it starts
 * SDL, finds the directories, and creates the backend and the draw queue the frames use. Run then
 * repeats RunOneFrame, paced or as fast as it can, until Quit sets a flag, and afterwards runs the
 * commit callbacks once more. The time in m_Time is what the callbacks receive, and the background
 * flag decides whether a paced window runs frames at all.
 */
#include "framework/app/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "framework/core/Random.h"
#include "framework/log/Log.h"
#include "framework/render/DrawQueue.h"

namespace fw {

// Points at the App constructed last. The pointer does not own it and is null when that App is
// gone.
App* App::s_Current = nullptr;

// The table is indexed by the enum's value, so its order must follow FrameStage. A value outside 0
// to Count - 1 gives "?".
const char* FrameStageName(FrameStage stage) {
    static const char* names[] = {"input", "web",    "physics", "events", "timers",
                                  "logic", "tweens", "commit",  "render"};
    int i = static_cast<int>(stage);
    return i >= 0 && i < static_cast<int>(FrameStage::Count) ? names[i] : "?";
}

namespace {

// Resolves the program's own path through /proc, so the result does not depend on where it was
// started from; only if the link cannot be read does the current directory stand in.
std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// The asset tree of a build sits beside the program; an installed program finds it in the
// prefix's data folder (FRUVIA_INSTALLED_ASSETS, relative to the program's folder).
std::filesystem::path DefaultAssetDir() {
    const std::filesystem::path dir = ExecutableDir();
    if (std::filesystem::is_directory(dir / "assets")) {
        return dir / "assets";
    }
    // Folds any ".." textually, without looking at the disk. Whether the directory exists is left
    // for Init to check.
    return (dir / FRUVIA_INSTALLED_ASSETS).lexically_normal();
}

std::filesystem::path DefaultDataDir() {
    char* pref = SDL_GetPrefPath("Tavrik", "Fruvia");
    if (!pref) {
        throw std::runtime_error(std::string("Cannot find the user data directory: ") +
                                 SDL_GetError() + ". Pass --data-dir DIR.");
    }
    // SDL allocated the string, so it is copied into a path before SDL_free releases it.
    std::filesystem::path p(pref);
    SDL_free(pref);
    return p;
}

}  // namespace

// Needs neither SDL nor a backend, so callers can add stages before Init. The two callbacks
// capture this and are valid only while the App stays at its address.
App::App(AppOptions options) : m_Options(std::move(options)) {
    s_Current = this;
    AddStage(FrameStage::Events, "events", [this](const FrameTime&) { m_Event.Update(); });
    AddStage(FrameStage::Timers, "timers",
             [this](const FrameTime& t) { m_Timer.Update(t.gameTime, t.realTime); });
}

// Takes things down in reverse order of dependence: the callbacks first, then the draw queue,
// which was built on the backend's renderer, then the backend, and SDL last.
App::~App() {
    m_Stages.clear();
    m_Draw.reset();
    m_Backend.reset();
    if (m_SdlStarted) {
        SDL_Quit();
    }
    // A newer App may have replaced this one as current; its pointer must then survive.
    if (s_Current == this) {
        s_Current = nullptr;
    }
}

void App::Init() {
    if (m_Options.headless) {
        // No window and no sound card: software drawing into memory and silent audio.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        // An environment variable takes precedence over a hint of normal priority, so one the user
        // has set is overwritten as well.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        throw std::runtime_error(std::string("Cannot start SDL: ") + SDL_GetError());
    }
    // Set only after SDL_Init succeeds, so the destructor calls SDL_Quit exactly when there is
    // something to end, also when a later step of Init throws.
    m_SdlStarted = true;

    m_DataDir =
        m_Options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(m_Options.dataDir);
    std::error_code ec;
    // A directory that already exists is no error here, so later runs pass through unchanged.
    std::filesystem::create_directories(m_DataDir, ec);
    if (ec || !std::filesystem::is_directory(m_DataDir)) {
        throw std::runtime_error("Cannot create the data directory '" + m_DataDir.string() +
                                 "': " + (ec ? ec.message() : "not a directory"));
    }
    // Opened as soon as its directory is known to exist, so that the messages from the rest of
    // Init can reach the file.
    Log::OpenFile(m_DataDir / "logs" / "fruvia.log");

    m_AssetDir =
        m_Options.assetDir.empty() ? DefaultAssetDir() : std::filesystem::path(m_Options.assetDir);
    if (!std::filesystem::is_directory(m_AssetDir)) {
        throw std::runtime_error("The asset tree '" + m_AssetDir.string() +
                                 "' does not exist. Build the project first or pass --assets DIR.");
    }

    // Tests whether a seed was given, not its value, so a seed of 0 is honoured. The start message
    // logs the seed in use, which lets a run be repeated with it.
    std::uint64_t seed = m_Options.seed
                             ? *m_Options.seed
                             : static_cast<std::uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count());
    Random::Reseed(seed);

    m_Backend = Backend::Create(m_Options);
    m_Draw = std::make_unique<DrawQueue>(m_Backend->Renderer(), m_Backend->PixelFormat());
    // Taken after the slow setup, so real time counts from the end of Init and the first frame is
    // not charged for loading.
    m_StartTicks = SDL_GetPerformanceCounter();
    Log::Info(std::string("Fruvia ") + FRUVIA_VERSION + " started: backend " + m_Backend->Name() +
              (m_Options.headless && !m_Options.realtime ? " (unpaced)" : " (60 fps)") + ", seed " +
              std::to_string(seed) + ", data " + m_DataDir.string());
}

// Returns the handle that RemoveStage takes; handles count up and are not reused. Example: with
// Events and Timers in the list, a second Events callback goes between them, because upper_bound
// finds the first entry of a later stage.
int App::AddStage(FrameStage stage, std::string name, StageFn fn) {
    int h = m_NextStage++;
    Stage s{h, stage, std::move(name), std::move(fn)};
    // Keep the list ordered by stage; equal stages stay in insertion order.
    auto pos = std::upper_bound(m_Stages.begin(), m_Stages.end(), stage,
                                [](FrameStage v, const Stage& e) { return v < e.stage; });
    m_Stages.insert(pos, std::move(s));
    return h;
}

void App::RemoveStage(int handle) {
    // Removing while a frame runs is allowed: the entry is blanked now and erased after.
    for (Stage& s : m_Stages) {
        if (s.handle == handle) {
            // The frame loop skips an empty fn. Erasing the entry here would shift the positions
            // that loop is walking.
            s.fn = nullptr;
        }
    }
}

// Only raises a flag: the current frame still finishes. The first call decides the exit code, and
// later calls leave it alone.
void App::Quit(int exitCode) {
    if (!m_Quit) {
        m_ExitCode = exitCode;
    }
    m_Quit = true;
}

double App::RealSeconds() const {
    if (m_Options.headless && !m_Options.realtime) {
        // Unpaced headless runs use a virtual clock so a run replays exactly.
        return static_cast<double>(m_Time.frame) * kFixedStep;
    }
    // Keeps counting while the app is in the background, unlike the frame number.
    return static_cast<double>(SDL_GetPerformanceCounter() - m_StartTicks) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void App::SimulateBackground(bool background) {
    // One user action can arrive as several SDL events, such as focus lost and minimized.
    // Returning when nothing changes makes listeners hear of each transition once.
    if (background == m_InBackground) {
        return;
    }
    m_InBackground = background;
    Log::Info(background ? "App went to the background." : "App came to the foreground.");
    (background ? OnBackground : OnForeground).Emit();
}

// Does nothing without a window or when the mode is already the wanted one, so OnWindowChanged is
// emitted only after a real switch.
void App::SetFullScreen(bool fullScreen) {
    if (!m_Backend || !m_Backend->Window() || m_Backend->IsFullScreen() == fullScreen) {
        return;
    }
    m_Backend->SetFullScreen(fullScreen);
    Log::Info(fullScreen ? "Full screen on." : "Full screen off.");
    OnWindowChanged.Emit();
}

void App::PumpPlatformEvents() {
    SDL_Event e;
    Vec2 size = m_Backend ? m_Backend->OutputSize() : Vec2{};
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Quit(0);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                SimulateBackground(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                SimulateBackground(false);
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                if (m_Draw) {
                    m_Draw->Invalidate();  // the composed layer's pixels are gone
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    if (m_Draw) {
                        m_Draw->Invalidate();  // the window's pixels are gone or resized
                    }
                }
                // Kept apart from the check above: a resize both invalidates the drawn picture and
                // informs the listeners, while an exposed window only needs redrawing.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    OnWindowChanged.Emit();
                }
                // Losing focus counts as going to the background even if the window stays visible,
                // and Run then stops producing frames until focus returns.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    SimulateBackground(true);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                           e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    SimulateBackground(false);
                }
                break;
            default:
                if (m_Backend && m_Backend->Window()) {
                    // Mouse coordinates are in window points; scale to output pixels.
                    int ww = 0, wh = 0;
                    SDL_GetWindowSize(m_Backend->Window(), &ww, &wh);
                    SDL_Event scaled = e;
                    // Example: in a window 800 points wide with 1600 output pixels, x = 100
                    // becomes 100 * 1600 / 800 = 200. The size test prevents a division by zero,
                    // and other event types pass on unscaled.
                    if (ww > 0 && wh > 0 &&
                        (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)) {
                        scaled.button.x = static_cast<int>(e.button.x * size.x / ww);
                        scaled.button.y = static_cast<int>(e.button.y * size.y / wh);
                    } else if (ww > 0 && wh > 0 && e.type == SDL_MOUSEMOTION) {
                        scaled.motion.x = static_cast<int>(e.motion.x * size.x / ww);
                        scaled.motion.y = static_cast<int>(e.motion.y * size.y / wh);
                    }
                    m_Input.HandleSdlEvent(scaled, size);
                } else {
                    m_Input.HandleSdlEvent(e, size);
                }
                break;
        }
    }
}

// Runs fn, and with --frame-stats times it as a part of the frame.
template <typename Fn>
void App::Timed(std::string_view part, Fn&& fn) {
    if (!m_Options.frameStats) {
        fn();
        return;
    }
    const std::uint64_t t0 = SDL_GetPerformanceCounter();
    fn();
    // Ticks divided by the counter's frequency give seconds: 8,000,000 ticks at 1,000,000,000 per
    // second are 0.008 s.
    m_FrameStats.AddPart(part, static_cast<double>(SDL_GetPerformanceCounter() - t0) /
                                   static_cast<double>(SDL_GetPerformanceFrequency()));
}

void App::RunOneFrame() {
    if (m_Options.frameStats) {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        // Measures from the start of one frame to the start of the next, so waiting is included.
        // It is booked before the frame number rises and thus belongs to the frame just ended; the
        // first call has no earlier start to measure from.
        if (m_LastFrameTicks != 0) {
            m_FrameStats.EndInterval(m_Time.frame,
                                     static_cast<double>(now - m_LastFrameTicks) /
                                         static_cast<double>(SDL_GetPerformanceFrequency()));
        }
        m_LastFrameTicks = now;
    }
    // Must precede RealSeconds, whose virtual clock is computed from the frame number.
    ++m_Time.frame;
    double real = RealSeconds();
    m_Time.unscaledDeltaTime = static_cast<float>(real - m_Time.realTime);
    m_Time.realTime = real;
    m_Time.timeScale = m_TimeScale;
    // Game time advances by a fixed step whatever the real duration was. A time scale of 0.5 gives
    // half a step and 0 freezes game time, while unscaledDeltaTime follows the real clock and
    // after a pause spans the whole absence.
    m_Time.deltaTime = static_cast<float>(kFixedStep * m_TimeScale);
    m_Time.gameTime += m_Time.deltaTime;

    Timed("platform events", [this] { PumpPlatformEvents(); });
    m_Input.BeginFrame();
    if (m_Input.WasPressed(InputButton::FullScreen)) {
        m_Input.ConsumePress(InputButton::FullScreen);
        SetFullScreen(m_Backend && !m_Backend->IsFullScreen());
    }

    bool rendered = false;
    const bool draw = m_Options.render;
    const SDL_Color clear{m_Clear[0], m_Clear[1], m_Clear[2], 255};
    for (std::size_t i = 0; i < m_Stages.size(); ++i) {
        if (m_Stages[i].stage == FrameStage::Render && !draw) {
            break;  // stages are kept in stage order, so nothing after this draws either
        }
        // The first render entry opens the drawing, once per frame, so all render callbacks draw
        // into the same begun frame. A null target selects the renderer's default one, in case
        // something left another target set.
        if (m_Stages[i].stage == FrameStage::Render && !rendered && m_Draw) {
            SDL_SetRenderTarget(m_Backend->Renderer(), nullptr);
            m_Draw->Begin(clear);
            rendered = true;
        }
        if (m_Stages[i].fn) {
            // Copy: the stage may add stages while it runs.
            StageFn fn = m_Stages[i].fn;
            Timed(m_Stages[i].name, [&] { fn(m_Time); });
        }
    }
    if (m_Draw && draw) {
        // With no render entry the frame is still begun here, so Submit is always preceded by
        // Begin.
        if (!rendered) {
            SDL_SetRenderTarget(m_Backend->Renderer(), nullptr);
            m_Draw->Begin(clear);
        }
        // The frame a screenshot is taken of is always drawn: a window keeps no buffer.
        const bool shot = !m_Options.screenshotFile.empty() && m_Options.frames &&
                          m_Time.frame >= *m_Options.frames;
        bool drawn = false;
        Timed("draw", [&] { drawn = m_Draw->Submit(shot); });
        // When Submit reports that nothing was drawn, presenting is skipped too.
        if (drawn) {
            Timed("present", [this] { m_Backend->Present(); });
        }
    }
    m_Stages.erase(
        std::remove_if(m_Stages.begin(), m_Stages.end(), [](const Stage& s) { return !s.fn; }),
        m_Stages.end());
    OnFrameEnd.Emit(m_Time);
}

// Steps frames without Run's pacing, background wait, frame limit or closing work. It stops early
// once Quit was called, and n of zero or less does nothing.
void App::RunFrames(std::int64_t n) {
    for (std::int64_t i = 0; i < n && !m_Quit; ++i) {
        RunOneFrame();
    }
}

// Returns the process exit code. Frames are paced in a window, or headless when real time is asked
// for; otherwise they follow each other without waiting.
int App::Run() {
    const bool paced = !m_Options.headless || m_Options.realtime;
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    const auto step =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFixedStep));
    while (!m_Quit) {
        if (paced && m_InBackground && m_Backend && m_Backend->Window()) {
            // Nothing runs while the window is away; wake for its events only.
            SDL_WaitEventTimeout(nullptr, 100);
            // Waiting with a null event leaves the event in the queue, so this call still receives
            // it, be it a return to the foreground or a quit.
            PumpPlatformEvents();
            // Moves the deadline along, so time spent away is not taken for lateness on return.
            next = Clock::now();
            continue;
        }
        RunOneFrame();
        if (m_Options.frames && m_Time.frame >= *m_Options.frames) {
            if (!m_Options.screenshotFile.empty() && m_Backend) {
                if (m_Backend->SaveScreenshot(m_Options.screenshotFile)) {
                    Log::Info("Screenshot of frame " + std::to_string(m_Time.frame) + " saved to " +
                              m_Options.screenshotFile);
                } else {
                    // Set directly, since Quit ignores its argument if a stage has already asked
                    // to quit. Otherwise the Quit call below passes this same value on, so a
                    // failed screenshot ends in exit code 1 either way.
                    m_ExitCode = 1;
                }
            }
            Quit(m_ExitCode);
        }
        if (paced && !m_Quit) {
            // Deadlines advance from the previous deadline, not from now, so small delays are made
            // up: a frame 10 ms late is followed by the next without a sleep. One 300 ms late
            // exceeds the 250 ms limit and restarts the schedule.
            next += step;
            auto now = Clock::now();
            if (next > now) {
                Timed("wait", [&next] { std::this_thread::sleep_until(next); });
            } else if (now - next > std::chrono::milliseconds(250)) {
                next = now;  // after a stall, do not race to catch up
            }
        }
    }
    // Comes before the commit callbacks, so that changes made by its listeners are covered by
    // them.
    OnQuit.Emit();
    // Let the commit stage make the last changes durable.
    for (Stage& s : m_Stages) {
        if (s.stage == FrameStage::Commit && s.fn) {
            s.fn(m_Time);
        }
    }
    if (m_Options.frameStats) {
        std::string report = "Frame stats: " + FrameStats::Describe(m_FrameStats.Summarize());
        if (m_Draw) {
            // Example: 600 frames of which 450 were skipped are reported as "drawn 150 of 600
            // frames".
            const DrawQueue::Stats& d = m_Draw->GetStats();
            report += "; drawn " + std::to_string(d.frames - d.skipped) + " of " +
                      std::to_string(d.frames) + " frames (" + std::to_string(d.fromLayer) +
                      " over the composed layer, rebuilt " + std::to_string(d.layerRebuilds) +
                      " times)";
        }
        std::printf("%s\n", report.c_str());
        Log::Info(report);
        for (const FrameStats::SlowFrame& f : m_FrameStats.SlowFrames()) {
            const std::string line = FrameStats::Describe(f);
            std::printf("%s\n", line.c_str());
            Log::Info(line);
        }
    }
    Log::Info("Fruvia stopped after " + std::to_string(m_Time.frame) + " frames.");
    return m_ExitCode;
}

}  // namespace fw
