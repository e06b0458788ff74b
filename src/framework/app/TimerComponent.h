#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

namespace fw {

// Which clock a timer runs on: game time stops while the time scale is 0, real time never does.
enum class TimeDomain { Game, Real };

// A timer's handle; 0 is "no timer".
using TimerHandle = std::uint64_t;

// How to create a timer. One-shot when interval is 0.
struct TimerDef {
    float delay = 0.f;      // seconds until the first call
    float interval = 0.f;   // seconds between repeats; 0: fire once
    int repeatCount = -1;   // repeats after the first call; -1: until cancelled
    TimeDomain domain = TimeDomain::Game;
    const void* owner = nullptr;  // lets CancelOwner stop every timer of an object
    const char* key = nullptr;    // with owner: arming the same key again replaces the old timer
};

// One-shot and repeating timers of game and real time, driven once per frame by the app.
// Callbacks may schedule and cancel timers, including their own.
class TimerComponent {
public:
    TimerHandle Schedule(const TimerDef& def, std::function<void()> fn);
    TimerHandle After(float seconds, std::function<void()> fn, const void* owner = nullptr,
                      TimeDomain domain = TimeDomain::Game);
    TimerHandle Every(float seconds, std::function<void()> fn, const void* owner = nullptr,
                      TimeDomain domain = TimeDomain::Game);
    // Returns true when the timer existed.
    bool Cancel(TimerHandle handle);
    void CancelOwner(const void* owner);
    bool IsActive(TimerHandle handle) const { return m_Timers.count(handle) != 0; }
    // Seconds until the timer fires next, or -1 when it does not exist.
    double Remaining(TimerHandle handle) const;
    std::size_t Count() const { return m_Timers.size(); }

    // Advances both clocks to the given times and fires what is due, game timers first.
    void Update(double gameTime, double realTime);
    void Clear();

private:
    struct Timer {
        TimerDef def;
        std::function<void()> fn;
        double due = 0.0;
        int repeatsLeft = -1;
    };
    double Now(TimeDomain d) const { return d == TimeDomain::Game ? m_GameNow : m_RealNow; }
    void Fire(TimeDomain domain);

    std::unordered_map<TimerHandle, Timer> m_Timers;
    // Ordered by due time, then by creation, per domain.
    std::multimap<std::pair<double, TimerHandle>, TimerHandle> m_Queue[2];
    TimerHandle m_Next = 1;
    double m_GameNow = 0.0;
    double m_RealNow = 0.0;
};

}  // namespace fw
