/*
 * Keeps timers in a map by handle and, for each clock, in a queue ordered by due time. Schedule
 * enters a timer in both, and Update sets the two clocks and fires whatever has come due. The due
 * time is part of the queue key, so a timer's stored due time must match its queue entry or Cancel
 * cannot find it.
 */
#include "framework/app/TimerComponent.h"

#include <cstring>

namespace fw {

TimerHandle TimerComponent::Schedule(const TimerDef& def, std::function<void()> fn) {
    if (def.owner && def.key) {
        for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it) {
            const TimerDef& d = it->second.def;
            if (d.owner == def.owner && d.key && std::strcmp(d.key, def.key) == 0) {
                // Cancel invalidates the iterator, so the loop must stop here. One match is
                // enough, as each earlier call already replaced its duplicate.
                Cancel(it->first);
                break;
            }
        }
    }
    TimerHandle h = m_Next++;
    Timer t;
    t.def = def;
    t.fn = std::move(fn);
    // Counted from the clock of the last Update; a negative delay counts as zero.
    t.due = Now(def.domain) + (def.delay > 0.f ? def.delay : 0.f);
    t.repeatsLeft = def.repeatCount;
    m_Queue[static_cast<int>(def.domain)].emplace(std::make_pair(t.due, h), h);
    m_Timers.emplace(h, std::move(t));
    return h;
}

TimerHandle TimerComponent::After(float seconds, std::function<void()> fn, const void* owner,
                                  TimeDomain domain) {
    TimerDef def;
    def.delay = seconds;
    def.owner = owner;
    def.domain = domain;
    return Schedule(def, std::move(fn));
}

TimerHandle TimerComponent::Every(float seconds, std::function<void()> fn, const void* owner,
                                  TimeDomain domain) {
    TimerDef def;
    def.delay = seconds;
    def.interval = seconds;
    def.owner = owner;
    def.domain = domain;
    return Schedule(def, std::move(fn));
}

bool TimerComponent::Cancel(TimerHandle handle) {
    auto it = m_Timers.find(handle);
    if (it == m_Timers.end()) {
        return false;
    }
    auto& q = m_Queue[static_cast<int>(it->second.def.domain)];
    // Erased from the queue first, because the key needs the due time held in the map entry.
    q.erase(std::make_pair(it->second.due, handle));
    m_Timers.erase(it);
    return true;
}

void TimerComponent::CancelOwner(const void* owner) {
    if (!owner) {
        return;
    }
    // Handles are collected first, since cancelling inside the loop would invalidate its iterator.
    std::vector<TimerHandle> doomed;
    for (auto& [h, t] : m_Timers) {
        if (t.def.owner == owner) {
            doomed.push_back(h);
        }
    }
    for (TimerHandle h : doomed) {
        Cancel(h);
    }
}

double TimerComponent::Remaining(TimerHandle handle) const {
    auto it = m_Timers.find(handle);
    if (it == m_Timers.end()) {
        return -1.0;
    }
    double left = it->second.due - Now(it->second.def.domain);
    // An overdue timer reports 0, keeping -1 for unknown handles.
    return left > 0.0 ? left : 0.0;
}

void TimerComponent::Update(double gameTime, double realTime) {
    // Both clocks are set before anything fires, so a game callback that schedules a real-time
    // timer counts from the current time.
    m_GameNow = gameTime;
    m_RealNow = realTime;
    Fire(TimeDomain::Game);
    Fire(TimeDomain::Real);
}

void TimerComponent::Fire(TimeDomain domain) {
    auto& q = m_Queue[static_cast<int>(domain)];
    const double now = Now(domain);
    // A repeating timer whose interval is shorter than a frame fires once per due time, but we
    // stop catching up after a bounded number of calls so a long stall cannot freeze the frame.
    int budget = 10000;
    // The front is read anew on each pass, as callbacks may change the queue. A zero-delay timer
    // added by a callback to this clock is due at once and can fire in the same call.
    while (!q.empty() && q.begin()->first.first <= now && budget-- > 0) {
        TimerHandle h = q.begin()->second;
        q.erase(q.begin());
        auto it = m_Timers.find(h);
        if (it == m_Timers.end()) {
            continue;
        }
        Timer& t = it->second;
        bool repeats = t.def.interval > 0.f && t.repeatsLeft != 0;
        std::function<void()> fn = t.fn;  // the callback may cancel its own timer
        if (repeats) {
            // A negative count is never reduced, so it repeats until cancelled; a count of 2 gives
            // three calls in all.
            if (t.repeatsLeft > 0) {
                --t.repeatsLeft;
            }
            // Advances from the due time, not from now, so lateness does not add up. With an
            // interval of 1 first due at 1, an update at 3.5 fires three times and leaves it due
            // at 4.
            t.due += t.def.interval;
            q.emplace(std::make_pair(t.due, h), h);
        } else {
            // Removed before the call, so a one-shot timer is already inactive inside its own
            // callback.
            m_Timers.erase(it);
        }
        fn();
    }
}

// Handle numbering continues after this, so old handles cannot match new timers.
void TimerComponent::Clear() {
    m_Timers.clear();
    m_Queue[0].clear();
    m_Queue[1].clear();
}

}  // namespace fw
