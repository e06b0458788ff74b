#pragma once

#include <functional>

#include "framework/app/TimerComponent.h"

namespace fw {
class App;
}

namespace tavrik {

// What the one-second tick and the lifecycle handlers call in systems that are wired in by the
// application entry (the publisher SDK, the platform component, the command handler). An empty
// hook is skipped, except initCommandHandler, which defaults to CommandHandler::InitData().
struct TimeRepeatHooks {
    std::function<void()> initSdk;             // KinaroComponent.InitSDK()
    std::function<bool()> isLoadAndShowAd;     // KinaroComponent.IsLoadAndShowAD
    std::function<void()> clearLoadAndShowAd;  // clears that flag
    std::function<void()> enterForeground;     // PlatformComponent.EnterForeground()
    std::function<void()> initCommandHandler;  // asks the server for its time again
};

// The application entry's clock of the daily rules and its lifecycle duties. Start() runs the
// tick at once and then every second of game time; each tick (once the player service has
// loaded) refreshes the daily ad-fertilizer count, keeps asking for the server's time until the
// game clock runs on it, counts the online-reward countdown down, restarts the online rewards
// on a new day and raises the sign-in reminder. Going to the background stores the game time
// under "play.offlineTime"; quitting stores the user record with it.
//
// Days are calendar dates in UTC+8 on the game clock (GMTimeUtils). The sign-in reminder
// compares the whole date (year, month, day): a sign-in on the 5th of one month is not "today"
// on the 5th of the next.
//
// Main thread only. Collaborators come from the registry and PlayerService::Instance().
class TimeRepeat {
public:
    // The settings key of the time the app last went to the background.
    static constexpr const char* kOfflineTimeKey = "play.offlineTime";

    explicit TimeRepeat(TimeRepeatHooks hooks = {});
    ~TimeRepeat();
    TimeRepeat(const TimeRepeat&) = delete;
    TimeRepeat& operator=(const TimeRepeat&) = delete;

    // End of start-up: the first tick now, then one per second of game time (on the registry's
    // timer component); the publisher SDK when ADSetting is Kinaro.
    void Start();
    // Connects the app's background, foreground and quit signals to the handlers below.
    void Attach(fw::App& app);

    // The one-second tick.
    void Tick();
    // Stores the game time (or "" without network time) under "play.offlineTime".
    void OnBackground();
    // Kinaro route: back from the SDK's own advertisement, only the flag is cleared; otherwise
    // the platform may show its splash advertisement. Failures are caught and ignored.
    void OnForeground();
    // Stores the user record with the game time as its last offline time.
    void OnQuit();

    const TimeRepeatHooks& Hooks() const { return m_Hooks; }

private:
    void TickOnce();

    TimeRepeatHooks m_Hooks;
    fw::TimerComponent* m_Timer = nullptr;
    fw::TimerHandle m_TickTimer = 0;
    fw::App* m_App = nullptr;
    int m_BackgroundSlot = 0;
    int m_ForegroundSlot = 0;
    int m_QuitSlot = 0;
};

}  // namespace tavrik
