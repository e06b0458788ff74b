/*
 * Drives single tweens frame by frame and checks the values they write, the callbacks they run and
 * the moment their handles go dead. Most tests step a bare manager by hand through TweenFixture;
 * one runs with no manager at all, and the last two let a headless app run its frames so that time
 * scale and stage order count. Durations convert at 60 frames a second. End values are often
 * compared exactly, because a tween must write its target itself on the last step and not a
 * rounded interpolation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "framework/app/App.h"
#include "framework/core/Random.h"
#include "framework/tween/Tween.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using fw::Ease;
using fw::LoopType;
using fw::Tween;
using fw::Vec2;
using fw::Vec3;
using tweentest::FadeSprite;

class TweenTest : public ::testing::Test, protected tweentest::TweenFixture {};

TEST_F(TweenTest, MoveLandsExactlyOnTheTargetOnItsLastFrame) {
    // 0.3 s is 18 frames; the float steps do not add up to exactly 0.3 and the values below do
    // not lerp exactly, so only an exact end step makes this pass.
    for (Ease ease : {Ease::Linear, fw::kDefaultEase, Ease::OutBack, Ease::InOutSine}) {
        SCOPED_TRACE(static_cast<int>(ease));
        fw::Node* n = NewNode("n", {0.1f, 0.7f, 0.f});
        const Vec3 target(0.3f, -0.9f, 0.f);
        int completed = 0;
        Tween t = Tween::Move(n, target, 0.3f).SetEase(ease).OnComplete([&] { ++completed; });
        // One frame short of the end: 17 of 18 frames are about 0.283 s.
        Step(17);
        EXPECT_NE(n->WorldPosition(), target);
        EXPECT_TRUE(t.IsPlaying());
        EXPECT_EQ(completed, 0);
        Step();
        EXPECT_EQ(n->WorldPosition(), target);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(t.IsActive());
        // Further frames must not run OnComplete again on a finished tween.
        Step(5);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, NodeKindsWriteTheirOwnProperty) {
    // The parent's offset of 10 matters at the end of the test, where a world target has to be
    // converted to a local one.
    fw::Node* parent = NewNode("parent", {10.f, 0.f, 0.f});
    fw::Node* n = parent->CreateChild("child");
    auto* sprite = n->AddComponent<FadeSprite>();
    Vec2 anchored(5.f, 6.f);
    float value = 0.f;

    Tween::LocalMove(n, {1.f, 2.f, 0.f}, 0.1f);
    Tween::Scale(n, 2.f, 0.1f);
    Tween::LocalRotate(n, 90.f, 0.1f);
    Tween::Fade(*sprite, 0.25f, 0.1f);
    // The getter supplies the whole vector and just x is replaced: (5, 6) becomes (-100, 6).
    Tween::MoveAnchoredX(
        n, [&] { return anchored; }, [&](Vec2 p) { anchored = p; }, -100.f, 0.1f);
    Tween::To([&] { return value; }, [&](float v) { value = v; }, 3.f, 0.1f);
    // 0.1 s is 6 frames, the length shared by the six tweens above.
    Step(6);
    EXPECT_EQ(n->LocalPosition(), Vec3(1.f, 2.f, 0.f));
    EXPECT_EQ(n->LocalScale(), Vec2(2.f, 2.f));
    EXPECT_EQ(n->LocalRotation(), 90.f);
    EXPECT_EQ(sprite->alpha, 0.25f);
    EXPECT_EQ(anchored, Vec2(-100.f, 6.f));
    EXPECT_EQ(value, 3.f);

    // World moves go through the parent's transform.
    Tween::Move(n, {0.f, 0.f, 0.f}, 0.1f);
    Step(6);
    // World x 0 under a parent at x 10 is local x -10. The tolerance allows for rounding in the
    // conversion.
    EXPECT_NEAR(n->LocalPosition().x, -10.f, 1e-4f);
}

TEST_F(TweenTest, ValueTweenHandsEveryStepToTheCallback) {
    std::vector<float> steps;
    Tween::Value(0.f, 1234.f, 1.6f, [&](float v) { steps.push_back(v); }).SetEase(Ease::OutQuad);
    Step(120);
    ASSERT_EQ(steps.size(), 96u);                 // 1.6 s of frames, then it ends
    // Index 47 is the 48th of 96 steps, so progress is 0.5 and ease-out quad gives 1 - 0.5^2 =
    // 0.75, about 925.5.
    EXPECT_NEAR(steps[47], 1234.f * 0.75f, 1.f);  // half time, ease-out quad
    EXPECT_EQ(steps.back(), 1234.f);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        // A counter shown to a player must not run backwards, and this curve has no overshoot that
        // would excuse it.
        EXPECT_GE(steps[i], steps[i - 1]);
    }
}

TEST_F(TweenTest, DelayHoldsTheStartAndLoopTypesEndWhereTheyShould) {
    struct Case {
        LoopType type;
        float afterFirstLoop;
        float atTheEnd;
    };
    // With a move from 0 to 1, Yoyo comes back to 0, Restart repeats 0 to 1, and Incremental
    // carries on from 1 to 2.
    for (const Case& c : {Case{LoopType::Yoyo, 1.f, 0.f}, Case{LoopType::Restart, 1.f, 1.f},
                          Case{LoopType::Incremental, 1.f, 2.f}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        fw::Node* n = NewNode("n");
        int started = 0, steps = 0, completed = 0;
        Tween::MoveX(n, 1.f, 0.5f)
            .SetDelay(0.25f)
            .SetLoops(2, c.type)
            .SetEase(Ease::Linear)
            .OnStart([&] { ++started; })
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completed; });
        // The delay of 0.25 s is 15 frames, so one frame remains and OnStart must not have run
        // yet.
        Step(14);
        EXPECT_EQ(started, 0);
        EXPECT_EQ(n->WorldPosition().x, 0.f);
        Step(1 + 30);  // the delay ends, then the first loop
        EXPECT_EQ(started, 1);
        EXPECT_NEAR(n->WorldPosition().x, c.afterFirstLoop, 1e-4f);
        EXPECT_EQ(steps, 1);
        Step(15);  // halfway through the second loop
        // Half of the second loop: Yoyo is on its way down and Restart on its way up, both at 0.5,
        // while Incremental stands at 1 + 0.5.
        EXPECT_NEAR(n->WorldPosition().x, c.type == LoopType::Incremental ? 1.5f : 0.5f, 1e-4f);
        Step(15);
        EXPECT_EQ(n->WorldPosition().x, c.atTheEnd);
        // OnStepComplete runs at the end of each loop, the last one included, and OnComplete once
        // after both.
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, EndlessYoyoPulsesUntilKilled) {
    fw::Node* button = NewNode("button");
    Tween pulse = Tween::Scale(button, 1.1f, 0.25f).SetLoops(-1, LoopType::Yoyo);
    float biggest = 0.f;
    for (int i = 0; i < 300; ++i) {
        Step();
        biggest = std::max(biggest, button->LocalScale().x);
    }
    EXPECT_TRUE(pulse.IsActive());
    // The peak falls on the last frame of a growing loop, every 15 frames. Exact equality means
    // that a loop's end writes its end value and does not carry time over into the next loop
    // first.
    EXPECT_EQ(biggest, 1.1f);
    EXPECT_EQ(button->LocalScale().x, 1.f);  // 300 frames = 20 loops: back at the start
    pulse.Kill();
    EXPECT_FALSE(pulse.IsActive());
}

TEST_F(TweenTest, RelativeAndFromStartWhereTheyShould) {
    fw::Node* seg = NewNode("seg", {1.f, 2.f, 0.f});
    // Relative turns the target into an offset from the start: (1, 2) plus (0, -5) gives (1, -3).
    Tween::Move(seg, {0.f, -5.f, 0.f}, 1.f).SetRelative().SetEase(Ease::Linear);
    Step(60);
    EXPECT_EQ(seg->WorldPosition(), Vec3(1.f, -3.f, 0.f));

    // From jumps to the given value at once and plays back to where the node was.
    fw::Node* icon = NewNode("icon");
    icon->SetLocalScale(0.8f);
    // The jump to 0 happens in From itself, before any step and in spite of the delay.
    Tween::Scale(icon, 0.f, 0.2f).SetDelay(0.5f).From();
    EXPECT_EQ(icon->LocalScale(), Vec2(0.f, 0.f));
    // 29 of the 30 delay frames: the icon must hold the From value and not return to its old scale
    // while waiting.
    Step(29);
    EXPECT_EQ(icon->LocalScale(), Vec2(0.f, 0.f));
    // One frame ends the delay and 12 more play the 0.2 s back to 0.8.
    Step(13);
    EXPECT_EQ(icon->LocalScale(), Vec2(0.8f, 0.8f));
}

TEST_F(TweenTest, PauseCompleteAndKillControlTheTween) {
    fw::Node* n = NewNode("n");
    int completed = 0, killed = 0;
    Tween t = Tween::MoveX(n, 2.f, 1.f)
                  .SetEase(Ease::Linear)
                  .OnComplete([&] { ++completed; })
                  .OnKill([&] { ++killed; });
    Step(30);
    t.Pause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    const float paused = n->WorldPosition().x;
    // These frames must not count: after 15 more, the tween has played 45 of 60 frames, and 2 *
    // 0.75 = 1.5.
    Step(30);
    EXPECT_EQ(n->WorldPosition().x, paused);
    t.Play();
    Step(15);
    EXPECT_NEAR(n->WorldPosition().x, 1.5f, 1e-4f);
    // Completing jumps to the end value and runs OnComplete and then retires the tween, so OnKill
    // runs as well.
    t.Complete();
    EXPECT_EQ(n->WorldPosition().x, 2.f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t.IsActive());

    // Killing without completing leaves the target where it is and skips OnComplete.
    Tween k = Tween::MoveX(n, 0.f, 1.f).OnComplete([&] { ++completed; });
    Step(10);
    const float stopped = n->WorldPosition().x;
    k.Kill();
    Step(10);
    EXPECT_EQ(n->WorldPosition().x, stopped);
    EXPECT_EQ(completed, 1);

    // An endless loop completes at the end of the loop it is in.
    Tween pulse = Tween::ScaleX(n, 3.f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    // 10 of 30 frames puts the pulse in its first, growing loop, so completing it lands on 3.
    Step(10);
    pulse.Complete();
    EXPECT_EQ(n->LocalScale().x, 3.f);
    EXPECT_FALSE(pulse.IsActive());

    // Dead and empty handles ignore everything.
    Tween none;
    // A default-made handle refers to no tween. The calls, chained ones included, must do nothing
    // and not throw.
    none.Kill(true);
    none.Complete();
    none.SetDelay(1.f).Pause();
    EXPECT_FALSE(none.IsActive());
    // The pulse is finished, so its handle reports 0 and not the last elapsed time.
    EXPECT_EQ(pulse.Elapsed(), 0.f);
}

TEST_F(TweenTest, KillTargetFindsTheNodesTweensAndItsComponentsFades) {
    fw::Node* a = NewNode("a");
    fw::Node* b = NewNode("b");
    auto* sprite = a->AddComponent<FadeSprite>();
    int completed = 0;
    Tween::MoveX(a, 5.f, 1.f).OnComplete([&] { ++completed; });
    Tween::Scale(a, 2.f, 1.f);
    Tween::Fade(*sprite, 0.f, 1.f);
    Tween keep = Tween::MoveX(b, 5.f, 1.f);
    Step(6);
    EXPECT_TRUE(Tween::IsTweening(a));
    // The second argument completes the tweens before removing them, so values jump to their ends.
    // The count of 3 includes the fade, although that was started on the component and not on the
    // node.
    EXPECT_EQ(tweens.KillTarget(a, true), 3);
    EXPECT_EQ(a->WorldPosition().x, 5.f);
    EXPECT_EQ(a->LocalScale(), Vec2(2.f, 2.f));
    EXPECT_EQ(sprite->alpha, 0.f);
    // Just the move has an OnComplete, so one call is right for three completed tweens.
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(Tween::IsTweening(a));
    EXPECT_TRUE(keep.IsPlaying());

    // A fade is found by the component's address and by its AlphaTarget part.
    Tween::Fade(*sprite, 1.f, 1.f);
    // FadeSprite has AlphaTarget as its second base, so this pointer and the one cast below hold
    // different addresses and both must match.
    EXPECT_EQ(Tween::KillTarget(sprite), 1);
    Tween::Fade(*sprite, 1.f, 1.f);
    EXPECT_EQ(Tween::KillTarget(static_cast<fw::AlphaTarget*>(sprite)), 1);

    // Any pointer can be a target.
    int counter = 0;
    Tween::Value(0.f, 1.f, 1.f, [](float) {}).SetTarget(&counter);
    EXPECT_EQ(Tween::KillTarget(&counter), 1);
    // Killed tweens no longer match, so a repeated call finds nothing.
    EXPECT_EQ(Tween::KillTarget(&counter), 0);
}

TEST_F(TweenTest, DestroyedNodeKillsItsTweensWithoutTouchingIt) {
    fw::Node* doomed = NewNode("doomed");
    auto* sprite = doomed->AddComponent<FadeSprite>();
    // One counter serves three callbacks. Three steps give three updates, and if it still reads 3
    // after the node's death, neither OnComplete nor OnKill ran.
    int calls = 0;
    Tween move = Tween::MoveX(doomed, 5.f, 1.f)
                     .OnUpdate([&] { ++calls; })
                     .OnComplete([&] { ++calls; })
                     .OnKill([&] { ++calls; });
    Tween fade = Tween::Fade(*sprite, 0.f, 1.f);
    // A plain getter/setter linked to the node, the way a UI rect would be.
    fw::Vec2* rect = new fw::Vec2();
    // The tween's data lives outside the node here; the node is passed in so that the tween ends
    // with it.
    Tween anchored = Tween::MoveAnchored(
        doomed, [rect] { return *rect; }, [rect](Vec2 p) { *rect = p; }, {1.f, 1.f}, 1.f);
    Step(3);
    EXPECT_EQ(calls, 3);
    doomed->Destroy();
    scene.Update({});  // the node and its components are freed here
    delete rect;       // ASan reports any later write through the setter
    // The order is the point: the node is freed, then the rect, and just then the manager steps.
    // It has to notice the dead node before it calls a getter or setter.
    Step(3);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(anchored.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, ShakesAndPunchesComeBackExactlyToWhereTheyStarted) {
    // A fixed seed makes the random shakes repeat from run to run.
    fw::Random::Reseed(7);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        Tween (*start)(fw::Node*);
    };
    const Case cases[] = {
        {"shake position",
         [](fw::Node* n) { return Tween::ShakePosition(n, 3.f, 0.1f, 10, 90.f, false, true); }},
        {"shake position per axis",
         [](fw::Node* n) { return Tween::ShakePosition(n, 0.5f, Vec2(0.f, 2.f), 30, 0.f); }},
        {"shake rotation",
         [](fw::Node* n) { return Tween::ShakeRotation(n, 3.f, 25.f, 10, 90.f); }},
        {"punch position",
         [](fw::Node* n) {
             return Tween::PunchPosition(n, {0.f, 1.f}, 0.5f);
         }},
        {"punch scale",
         [](fw::Node* n) {
             return Tween::PunchScale(n, {0.2f, 0.2f}, 0.4f, 6, 0.5f);
         }},
        {"punch rotation", [](fw::Node* n) { return Tween::PunchRotation(n, 30.f, 0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The values are not round ones, so adding an offset and taking it away again could leave
        // an error. The exact comparisons below need the saved start to be written back.
        const Vec3 home(0.3f, -7.1f, 0.5f);
        fw::Node* n = NewNode("n", home);
        n->SetLocalRotation(12.5f);
        n->SetLocalScale(Vec2(1.5f, 0.7f));
        Tween t = c.start(n);
        bool moved = false;
        float widest = 0.f;
        // The cases differ in length, so each runs until its tween ends. An endless tween here
        // would hang the test.
        while (t.IsActive()) {
            Step();
            const Vec3 p = n->LocalPosition();
            // Without this, a tween that did nothing would pass, as it also ends where it began.
            moved = moved || p != home || n->LocalRotation() != 12.5f ||
                    n->LocalScale() != Vec2(1.5f, 0.7f);
            widest = std::max(widest, std::fabs(p.x - home.x));
            EXPECT_EQ(p.z, home.z);
        }
        EXPECT_TRUE(moved);
        EXPECT_EQ(n->LocalPosition(), home);
        EXPECT_EQ(n->LocalRotation(), 12.5f);
        EXPECT_EQ(n->LocalScale(), Vec2(1.5f, 0.7f));
        if (std::string(c.name) == "shake position") {
            // The strength of 0.1 is the largest distance allowed on x; the small extra covers
            // rounding.
            EXPECT_LE(widest, 0.1f + 1e-5f);
        } else if (std::string(c.name) == "shake position per axis") {
            EXPECT_EQ(widest, 0.f);  // no strength on x
        }
    }
}

TEST_F(TweenTest, CallbackExceptionIsLoggedAndEndsOnlyThatTween) {
    fwtest::LogCapture log(fwtest::LogCapture::AtLeast{fw::LogLevel::Warning});
    fw::Node* a = NewNode("a");
    fw::Node* b = NewNode("b");
    // The exception comes in the first update, well before the tween's own end, and the manager
    // has to catch it to reach the second tween in the same pass.
    Tween bad = Tween::MoveX(a, 1.f, 0.5f).OnUpdate([] { throw std::runtime_error("boom"); });
    Tween good = Tween::MoveX(b, 1.f, 0.5f);
    Step(30);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(log.Count("boom") > 0);
    EXPECT_EQ(b->WorldPosition().x, 1.f);
    EXPECT_FALSE(good.IsActive());
}

TEST_F(TweenTest, BadArgumentsAreTheCallersError) {
    EXPECT_THROW(Tween::Move(nullptr, {}, 1.f), std::invalid_argument);
    // An empty getter is refused when the tween is made, not on the first step that would call it.
    EXPECT_THROW(Tween::To(
                     std::function<float()>(), [](float) {}, 1.f, 1.f),
                 std::invalid_argument);
    // A zero or negative duration ends on the first step at the end value.
    fw::Node* n = NewNode("n");
    Tween::MoveX(n, 4.f, -1.f);
    // One step is enough even for a duration of -1, and the tween must not linger in the manager.
    Step();
    EXPECT_EQ(n->WorldPosition().x, 4.f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// Uses no fixture, so no manager exists. Starting a tween then throws, while KillTarget just
// reports 0.
TEST(TweenManager, FactoriesNeedAManager) {
    fw::Node n;
    EXPECT_EQ(fw::TweenManager::Current(), nullptr);
    // std::invalid_argument derives from std::logic_error and would pass here too; the node is
    // valid so that the missing manager is what gets reported.
    EXPECT_THROW(Tween::Move(&n, {}, 1.f), std::logic_error);
    EXPECT_EQ(Tween::KillTarget(&n), 0);
}

// Tweens on a real headless app: the tween stage uses game time, unscaled tweens real time.
class TweenAppTest : public ::testing::Test {
protected:
    // Both directories point into the fixture's temporary directory, which outlives the app
    // because the app is a local of the test body.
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

TEST_F(TweenAppTest, TimeScaleZeroFreezesGameTweensButNotUnscaledOnes) {
    fw::App app(Headless());
    app.Init();
    // Constructed from an initialised app, the manager is driven by the app's frames and needs no
    // Update calls from the test.
    fw::TweenManager tweens(app);
    fw::Node board, overlay;
    Tween game = Tween::MoveX(&board, 1.f, 1.f).SetEase(Ease::Linear);
    Tween ui = Tween::MoveX(&overlay, 1.f, 1.f).SetEase(Ease::Linear).SetUnscaled();
    app.RunFrames(15);
    EXPECT_NEAR(board.WorldPosition().x, 0.25f, 1e-4f);
    app.SetTimeScale(0.f);
    // Game time stands still for these 30 frames while real time goes on: the board stays at 15/60
    // and the overlay reaches 45/60 = 0.75.
    app.RunFrames(30);
    EXPECT_NEAR(board.WorldPosition().x, 0.25f, 1e-4f);
    EXPECT_NEAR(overlay.WorldPosition().x, 0.75f, 1e-4f);
    EXPECT_TRUE(game.IsPlaying());
    app.SetTimeScale(1.f);
    // The board now has its 60 frames of game time and ends exactly at 1. The overlay was done
    // after 15 of these.
    app.RunFrames(45);
    EXPECT_EQ(board.WorldPosition().x, 1.f);
    EXPECT_FALSE(game.IsActive());
    EXPECT_FALSE(ui.IsActive());
}

TEST_F(TweenAppTest, TweensRunInTheTweenStageAfterLogic) {
    fw::App app(Headless());
    app.Init();
    // The manager is created before the two stages are added, so the order checked below must come
    // from the stage and not from the order of registration.
    fw::TweenManager tweens(app);
    fw::Node n;
    std::vector<std::string> order;
    app.AddStage(fw::FrameStage::Logic, "logic",
                 [&](const fw::FrameTime&) { order.push_back("logic"); });
    app.AddStage(fw::FrameStage::Commit, "commit",
                 [&](const fw::FrameTime&) { order.push_back("commit"); });
    Tween::MoveX(&n, 1.f, 1.f).OnUpdate([&] { order.push_back("tween"); });
    app.RunFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"logic", "tween", "commit"}));
}

}  // namespace
