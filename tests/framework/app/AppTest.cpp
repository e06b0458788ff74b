/*
 * Drives a headless fw::App frame by frame and checks the promises other code builds on: the order
 * of stages within a frame, game time against real time, the lifecycle signals, and how a run ends
 * or fails to start. Most tests collect what happened in a list or a counter through callbacks
 * registered after Init, run a fixed number of frames, and then compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/app/App.h"
#include "support/TempDir.h"

namespace {

struct Tick : fw::GameEvent<Tick> {};

class AppTest : public ::testing::Test {
protected:
    // The temporary folder serves as both data and asset directory. It exists, which is enough for
    // Init; the last test points the asset directory at a missing folder to provoke the error.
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

TEST_F(AppTest, StagesRunInTheFixedFrameOrder) {
    fw::App app(Headless());
    app.Init();
    std::vector<std::string> order;
    // Added out of order on purpose.
    app.AddStage(fw::FrameStage::Render, "r", [&](const fw::FrameTime&) { order.push_back("render"); });
    app.AddStage(fw::FrameStage::Physics, "p", [&](const fw::FrameTime&) { order.push_back("physics"); });
    app.AddStage(fw::FrameStage::Commit, "c", [&](const fw::FrameTime&) { order.push_back("commit"); });
    app.AddStage(fw::FrameStage::Logic, "l1", [&](const fw::FrameTime&) { order.push_back("logic1"); });
    app.AddStage(fw::FrameStage::Logic, "l2", [&](const fw::FrameTime&) { order.push_back("logic2"); });
    struct Listener {
        std::vector<std::string>* order;
        void On(fw::EventSender, const Tick&) { order->push_back("event"); }
    } listener{&order};
    app.Event().Subscribe(Tick::EventId(), &listener, &Listener::On);
    // The event is fired in the first stage but its entry comes after physics: Fire only queues
    // it, and delivery waits for a later point in the same frame.
    app.AddStage(fw::FrameStage::Web, "w", [&](const fw::FrameTime&) {
        order.push_back("web");
        app.Event().Fire<Tick>(nullptr);
    });
    // A zero delay still waits for the timers' turn in the frame, after events and before logic.
    app.Timer().After(0.f, [&] { order.push_back("timer"); });
    app.RunFrames(1);
    // Stages follow the frame's order, not the order of registration; registration order decides
    // only between the two Logic entries.
    EXPECT_EQ(order, (std::vector<std::string>{"web", "physics", "event", "timer", "logic1",
                                                "logic2", "commit", "render"}));
}

TEST_F(AppTest, WithoutRenderingTheDrawStageIsSkippedButTheFrameEndStillComes) {
    auto o = Headless();
    o.render = false;
    fw::App app(o);
    app.Init();
    std::vector<std::string> order;
    app.AddStage(fw::FrameStage::Render, "r", [&](const fw::FrameTime&) { order.push_back("render"); });
    app.AddStage(fw::FrameStage::Commit, "c", [&](const fw::FrameTime&) { order.push_back("commit"); });
    app.OnFrameEnd.Connect([&](const fw::FrameTime& t) { order.push_back("end " + std::to_string(t.frame)); });
    app.RunFrames(2);
    // Frame numbers seen by the callback start at 1.
    EXPECT_EQ(order, (std::vector<std::string>{"commit", "end 1", "commit", "end 2"}));
}

TEST_F(AppTest, TimeScaleZeroPausesGameTimeButNotRealTime) {
    fw::App app(Headless());
    app.Init();
    int fired = 0;
    app.Timer().After(0.5f, [&] { ++fired; });
    // Ten frames are about 0.17 s, so the 0.5 s timer is still pending when time stops.
    app.RunFrames(10);
    app.SetTimeScale(0.f);
    double paused = app.Time().gameTime;
    app.RunFrames(120);
    EXPECT_EQ(fired, 0);
    EXPECT_DOUBLE_EQ(app.Time().gameTime, paused);
    // The 10 running and 120 paused frames both count as real time, a sixtieth of a second each.
    EXPECT_NEAR(app.Time().realTime, 130.0 / 60.0, 1e-9);
    app.SetTimeScale(1.f);
    // Game time has now seen 10 + 30 = 40 frames, about 0.67 s, which is past the timer's 0.5 s.
    app.RunFrames(30);
    EXPECT_EQ(fired, 1);
}

TEST_F(AppTest, LifecycleSignalsFireOncePerChange) {
    fw::App app(Headless());
    app.Init();
    int bg = 0, fg = 0;
    app.OnBackground.Connect([&] { ++bg; });
    app.OnForeground.Connect([&] { ++fg; });
    app.SimulateBackground(true);
    // Repeating the current state must not signal again.
    app.SimulateBackground(true);
    app.SimulateBackground(false);
    EXPECT_EQ(bg, 1);
    EXPECT_EQ(fg, 1);
}

TEST_F(AppTest, RunStopsAfterFramesAndSavesTheScreenshot) {
    auto o = Headless();
    o.frames = 5;
    o.screenshotFile = (m_Dir.Path() / "shot.png").string();
    fw::App app(o);
    app.Init();
    int quits = 0;
    app.OnQuit.Connect([&] { ++quits; });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.Time().frame, 5);
    EXPECT_EQ(quits, 1);
    EXPECT_GT(std::filesystem::file_size(o.screenshotFile), 50u);
}

TEST_F(AppTest, MissingAssetTreeIsAClearError) {
    auto o = Headless();
    o.assetDir = (m_Dir.Path() / "nope").string();
    fw::App app(o);
    // Caught by hand rather than with EXPECT_THROW, because the message must name the missing
    // folder.
    try {
        app.Init();
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("nope"), std::string::npos);
    }
}

}  // namespace
