/*
 * Steps coroutine routines through a runner one frame at a time and checks in which frame each
 * part of a body runs. RoutineTest's Run raises the trace's frame number and then updates the
 * runner, so the lines that routine bodies write carry the frame that resumed them. Guard objects
 * inside the bodies count destroyed coroutine frames, which shows whether a stop or a failure
 * cleaned up. RoutineAppTest does the same inside a headless App, where RunFrames moves time on
 * instead of Run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/routine/Routine.h"
#include "framework/routine/RoutineRunner.h"
#include "framework/scene/Node.h"
#include "framework/tween/Tween.h"
#include "framework/tween/TweenManager.h"
#include "support/TempDir.h"

namespace {

using fw::Routine;
using fw::RoutineRunner;

// At a sixtieth of a second per update, waits are easy to count in frames: 0.25 s is 15 updates,
// 0.5 s is 30 and 1 s is 60.
constexpr float kDt = 1.f / 60.f;

// Appends "<what>@<frame>" to a log the test owns.
struct Trace {
    std::vector<std::string> lines;
    // Stays 0 until a test steps its first frame, so what a routine logs while Start is still
    // executing it is marked @0.
    std::int64_t frame = 0;
    void operator()(const std::string& what) {
        lines.push_back(what + "@" + std::to_string(frame));
    }
};

// Counts its own destruction, to see that a stopped routine's frame was destroyed.
struct Guard {
    explicit Guard(int* count) : destroyed(count) {}
    // A copy would raise the counter a second time for one coroutine frame.
    Guard(const Guard&) = delete;
    ~Guard() { ++*destroyed; }
    int* destroyed;
};

class RoutineTest : public ::testing::Test {
protected:
    // The number goes up before the update, so the first resumption is logged as frame 1. It
    // carries over between calls, and a later Run continues the count.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++trace.frame;
            runner.Update(kDt, kDt);
        }
    }
    RoutineRunner runner;
    Trace trace;
};

// The pointer is copied into the coroutine frame but the Trace is not, so the Trace must outlive
// the routine.
Routine Waits(Trace* t) {
    (*t)("start");
    co_await fw::NextFrame();
    (*t)("next frame");
    co_await fw::WaitFrames(3);
    (*t)("3 frames");
    co_await fw::WaitFrames(0);  // no wait
    co_await fw::WaitSeconds(0.f);
    (*t)("no waits");
    co_await fw::WaitSeconds(0.5f);
    (*t)("half a second");
    co_await fw::WaitRealSeconds(0.25f);
    (*t)("quarter real second");
}

TEST_F(RoutineTest, WaitsResumeOnTheRightFrames) {
    runner.Start(Waits(&trace));
    EXPECT_EQ(trace.lines, std::vector<std::string>{"start@0"});  // ran up to its first wait
    Run(60);
    // Each wait counts from the frame in which it begins: 1 + 3 = 4, 4 + 30 = 34, 34 + 15 = 49.
    // The two zero waits cost no frame, so their line also says 4.
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{"start@0", "next frame@1", "3 frames@4", "no waits@4",
                                        "half a second@34", "quarter real second@49"}));
    EXPECT_EQ(runner.Count(), 0u);
}

// The name is taken by value so that it lives in the coroutine frame; a reference to the caller's
// temporary string would dangle after the first suspension.
Routine Named(Trace* t, std::string name, int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await fw::NextFrame();
        (*t)(name);
    }
}

TEST_F(RoutineTest, RoutinesResumeInStartOrderEachFrame) {
    runner.Start(Named(&trace, "a", 2));
    runner.Start(Named(&trace, "b", 3));
    runner.Start(Named(&trace, "c", 1));
    Run(4);
    // c ends in frame 1 and a in frame 2 without disturbing the turn of the others. Frame 4 finds
    // nothing to resume and adds no line.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"a@1", "b@1", "c@1", "a@2", "b@2", "b@3"}));
}

Routine Guarded(int* destroyed, int* reached) {
    // Built before the wait, so once the body has started, finishing it and stopping it both raise
    // the counter.
    Guard g(destroyed);
    co_await fw::WaitSeconds(1.f);
    ++*reached;
}

TEST_F(RoutineTest, StopAllStopsOnlyThatOwnersRoutinesAndDestroysTheirFrames) {
    int destroyed = 0, reached = 0;
    // The ints serve as owners by their addresses; their values are not used.
    int ownerA = 0, ownerB = 0;
    runner.Start(Guarded(&destroyed, &reached), &ownerA);
    const fw::RoutineHandle second = runner.Start(Guarded(&destroyed, &reached), &ownerA);
    runner.Start(Guarded(&destroyed, &reached), &ownerB);
    Run(10);
    // Ten of the sixty frames have passed, so both routines of this owner are still waiting, and
    // their guards must be gone when the call returns.
    EXPECT_EQ(runner.StopAll(&ownerA), 2);
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(runner.IsRunning(second));
    EXPECT_FALSE(runner.Stop(second));
    // ownerB's routine is still waiting here, and a null owner does not match it.
    EXPECT_EQ(runner.StopAll(nullptr), 0);
    // Together with the ten frames before, this passes the sixtieth, so ownerB's routine runs to
    // its end and its guard is the third to go.
    Run(60);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(destroyed, 3);
}

TEST_F(RoutineTest, DestroyedOwnerNodeStopsItsRoutines) {
    struct Form : fw::Component {};
    fw::Scene scene;
    fw::Node* node = scene.Root().CreateChild("form");
    auto* form = node->AddComponent<Form>();
    int destroyed = 0, reached = 0;
    runner.Start(Guarded(&destroyed, &reached), node);
    runner.Start(Guarded(&destroyed, &reached), form);  // a component owner watches its node
    Run(30);
    node->Destroy();
    // Destroy has only marked the node; this update takes it out of the tree. The routines are at
    // 30 of their 60 frames, so the 60 updates that follow would raise reached if either were
    // still alive.
    scene.Update({});
    Run(60);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(runner.Count(), 0u);
    // Started for a node that is marked for destruction: never runs.
    fw::Node* leaving = scene.Root().CreateChild("leaving");
    leaving->Destroy();
    EXPECT_EQ(runner.Start(Guarded(&destroyed, &reached), leaving), 0u);
    EXPECT_EQ(destroyed, 2);  // its body never ran, so its guard was never built
}

Routine Throws(Trace* t) {
    (*t)("before");
    co_await fw::NextFrame();
    throw std::runtime_error("countdown image missing");
}

TEST_F(RoutineTest, ExceptionIsLoggedAsAnErrorAndEndsOnlyThatRoutine) {
    std::vector<std::string> errors;
    const int sink = fw::Log::AddSink([&](fw::LogLevel level, std::string_view line) {
        if (level == fw::LogLevel::Error) {
            errors.emplace_back(line);
        }
    });
    const fw::RoutineHandle bad = runner.Start(Throws(&trace));
    // Started second, so in frame 1 its turn comes after the throw, which must not keep the runner
    // from reaching it.
    runner.Start(Named(&trace, "other", 2));
    Run(3);
    // The sink refers to the local errors vector and must be gone before the test returns. A
    // failing ASSERT returns early, so the removal stands ahead of it.
    fw::Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("countdown image missing"), std::string::npos);
    EXPECT_FALSE(runner.IsRunning(bad));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"before@0", "other@1", "other@2"}));
}

Routine Child(Trace* t, int* destroyed, bool fail) {
    Guard g(destroyed);
    (*t)("child start");
    co_await fw::WaitFrames(2);
    if (fail) {
        throw std::runtime_error("child failed");
    }
    (*t)("child end");
}

Routine Parent(Trace* t, int* destroyed, bool fail) {
    (*t)("parent start");
    try {
        // The child's exception comes out of this co_await, so an ordinary try block handles it
        // and the parent goes on in the same frame.
        co_await Child(t, destroyed, fail);
    } catch (const std::exception& e) {
        (*t)(std::string("caught ") + e.what());
    }
    (*t)("parent end");
}

TEST_F(RoutineTest, AwaitedRoutineRunsInsideItsParent) {
    int destroyed = 0;
    runner.Start(Parent(&trace, &destroyed, false));
    Run(3);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"parent start@0", "child start@0",
                                                     "child end@2", "parent end@2"}));
    EXPECT_EQ(destroyed, 1);

    trace.lines.clear();
    // The frame number was not cleared with the lines: the first part ended at frame 3, so this
    // parent starts there and its child fails two frames later, at 5.
    runner.Start(Parent(&trace, &destroyed, true));
    Run(3);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"parent start@3", "child start@3",
                                                     "caught child failed@5", "parent end@5"}));

    // Stopping the parent while the child waits destroys both frames.
    const fw::RoutineHandle h = runner.Start(Parent(&trace, &destroyed, false));
    Run(1);
    const int before = destroyed;
    runner.Stop(h);
    // The increase of one is the child's guard; Parent has none of its own.
    EXPECT_EQ(destroyed, before + 1);
    Run(5);
    EXPECT_EQ(trace.lines.back(), "child start@6");
}

TEST_F(RoutineTest, StartedLambdaKeepsItsCapturesAndCanStopItself) {
    auto text = std::make_shared<std::string>("kept");
    std::string seen;
    fw::RoutineHandle self = 0;
    // The captures live in the lambda object, not in the coroutine frame, so the runner has to
    // keep that object as long as the routine. The first wait matters too: self gets its value
    // when Start returns, and the body reads it a frame later.
    self = runner.Start([text, &seen, &self, this]() -> Routine {
        co_await fw::NextFrame();
        seen = *text;
        // Stopping itself does not cut the body off at this call; it runs on to the next co_await
        // and is not resumed from there.
        runner.Stop(self);
        co_await fw::NextFrame();
        seen = "ran after stopping";
    });
    text.reset();  // only the started lambda holds the string now
    Run(3);
    EXPECT_EQ(seen, "kept");
    EXPECT_EQ(runner.Count(), 0u);
}

TEST_F(RoutineTest, WaitUntilTweenAndRoutine) {
    fw::TweenManager tweens;
    fw::Node icon;
    bool flag = false;
    const fw::Tween move = fw::Tween::MoveX(&icon, 1.f, 0.25f);
    const fw::RoutineHandle worker = runner.Start(Named(&trace, "worker", 5));
    runner.Start([&, move, worker]() -> Routine {
        co_await fw::WaitUntil([&] { return flag; });
        trace("flag");
        co_await fw::WaitTween(move);
        trace("tween done");
        co_await fw::WaitRoutine(worker);
        trace("worker done");
    });
    for (int i = 0; i < 20; ++i) {
        // The index is one behind the frame number, so the flag goes up in frame 3 ahead of the
        // runner's update and is seen in that same frame.
        if (i == 2) {
            flag = true;
        }
        ++trace.frame;
        runner.Update(kDt, kDt);
        // Fifteen of these steps make up the tween's 0.25 s, counted from frame 1 and not from the
        // frame in which the routine begins to wait for it.
        tweens.Update(kDt, kDt);  // after the routines, as in the frame
    }
    // The tween ended in frame 15 after the routines ran, so its wait is over in frame 16; the
    // worker had ended long before, so waiting for it does not wait at all.
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{"worker@1", "worker@2", "worker@3", "flag@3", "worker@4",
                                        "worker@5", "tween done@16", "worker done@16"}));
}

// The brief's timed routine on a real headless app: wait 2 s; play; wait 5 s; close.
class RoutineAppTest : public ::testing::Test {
protected:
    fw::AppOptions Headless() {
        fw::AppOptions o;
        o.headless = true;
        o.dataDir = m_Dir.Path().string();
        o.assetDir = m_Dir.Path().string();
        o.windowWidth = 90;
        o.windowHeight = 160;
        o.seed = 1;
        return o;
    }
    fwtest::TempDir m_Dir;
};

Routine GravityIcon(fw::App* app, std::vector<std::string>* log) {
    co_await fw::WaitSeconds(2.f);
    log->push_back("play@" + std::to_string(app->Time().frame));
    co_await fw::WaitSeconds(5.f);
    log->push_back("close@" + std::to_string(app->Time().frame));
}

TEST_F(RoutineAppTest, WaitPlayWaitCloseRunsByGameTimeAfterTheTimers) {
    fw::App app(Headless());
    app.Init();
    // Built from the app, this runner is driven by RunFrames, with no Update call in the test.
    // Declared after the app, it is also destroyed before it.
    RoutineRunner runner(app);
    std::vector<std::string> log;
    app.Timer().After(2.f, [&] { log.push_back("timer@" + std::to_string(app.Time().frame)); });
    runner.Start(GravityIcon(&app, &log));
    app.RunFrames(200);
    // Paused for a minute of frames: game-time waits stand still.
    app.SetTimeScale(0.f);
    app.RunFrames(60);
    app.SetTimeScale(1.f);
    app.RunFrames(250);
    // Frames keep counting during the pause. The second wait has used 80 of its 300 frames at
    // frame 200, stands still for 60 and needs 220 more from frame 260, which gives 480.
    EXPECT_EQ(log, (std::vector<std::string>{"timer@120", "play@120", "close@480"}));
}

TEST(RoutineRunner, WaitingOutsideARunnerIsAnError) {
    // With no runner updating, Current answers null, while Require turns the same situation into
    // an exception.
    EXPECT_EQ(RoutineRunner::Current(), nullptr);
    EXPECT_THROW(RoutineRunner::Require(), std::logic_error);
}

}  // namespace
