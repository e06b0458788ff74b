/*
 * Checks timers by handing TimerComponent::Update made-up game and real times, so no test waits
 * for a clock. Timers are scheduled first, and callbacks run inside Update once their due time is
 * reached.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/app/TimerComponent.h"

namespace {

TEST(TimerComponent, OneShotFiresOnceWhenDue) {
    fw::TimerComponent timers;
    int calls = 0;
    timers.After(0.5f, [&] { ++calls; });
    timers.Update(0.49, 0.49);
    EXPECT_EQ(calls, 0);
    timers.Update(0.5, 0.5);
    EXPECT_EQ(calls, 1);
    timers.Update(5.0, 5.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(timers.Count(), 0u);
}

TEST(TimerComponent, GameTimersStandStillWhileGameTimeIsPausedRealTimersDoNot) {
    fw::TimerComponent timers;
    int game = 0, real = 0;
    timers.After(1.f, [&] { ++game; }, nullptr, fw::TimeDomain::Game);
    timers.After(1.f, [&] { ++real; }, nullptr, fw::TimeDomain::Real);
    // Time scale 0: game time stays at 0.2 while real time runs on for ten seconds.
    for (int i = 1; i <= 600; ++i) {
        // The real timer comes due near the 48th step, at 0.2 + 0.8 s, and must not fire again in
        // the steps after it.
        timers.Update(0.2, 0.2 + i / 60.0);
    }
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    timers.Update(1.2, 20.0);
    EXPECT_EQ(game, 1);
}

TEST(TimerComponent, RepeatingTimerKeepsItsCadenceAndCountsRepeats) {
    fw::TimerComponent timers;
    std::vector<double> at;
    double now = 0;
    fw::TimerDef def;
    def.delay = 1.f;
    def.interval = 1.f;
    def.repeatCount = 2;  // first call + two repeats
    timers.Schedule(def, [&] { at.push_back(now); });
    for (int f = 1; f <= 600; ++f) {
        // Set before Update, because the callback records this variable.
        now = f / 60.0;
        timers.Update(now, now);
    }
    // Calls come at 1, 2 and 3 s; the remaining seven seconds add none.
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 1.0, 1e-9);
    EXPECT_NEAR(at[2], 3.0, 1e-9);
}

TEST(TimerComponent, CancelByHandleByOwnerAndFromInsideCallbacks) {
    fw::TimerComponent timers;
    int owner = 0;
    int a = 0, b = 0, self = 0;
    fw::TimerHandle ha = timers.After(1.f, [&] { ++a; });
    timers.After(1.f, [&] { ++b; }, &owner);
    // Declared ahead of the assignment because the callback captures it by reference and needs the
    // handle that Every returns.
    fw::TimerHandle hs = 0;
    hs = timers.Every(0.5f, [&] {
        ++self;
        timers.Cancel(hs);
    });
    EXPECT_TRUE(timers.Cancel(ha));
    EXPECT_FALSE(timers.Cancel(ha));
    timers.CancelOwner(&owner);
    // One jump over many 0.5 s intervals: the cancel inside the first call must also stop the
    // calls still due.
    timers.Update(10, 10);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(self, 1);
}

TEST(TimerComponent, RearmingAKeyedTimerReplacesIt) {
    fw::TimerComponent timers;
    int owner = 0, calls = 0;
    fw::TimerDef def;
    def.delay = 1.f;
    def.owner = &owner;
    def.key = "next-fruit";
    timers.Schedule(def, [&] { calls += 1; });
    timers.Schedule(def, [&] { calls += 10; });
    timers.Update(2, 2);
    // A sum of 11 would mean both callbacks ran, and 1 that the older one won.
    EXPECT_EQ(calls, 10);
}

}  // namespace
