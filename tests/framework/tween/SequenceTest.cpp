/*
 * Builds tween timelines, steps them by hand at 60 frames a second and checks which callbacks ran,
 * on which frame, and where the nodes ended. Callbacks made by Mark append to a shared event list
 * stamped with a frame counter that Run advances, so a single comparison covers both order and
 * timing. Expected frames are timeline seconds times 60. Other cases cover looping, nesting, one
 * oversized step, children or sequences that die early, and calls that are refused with a warning.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "framework/tween/Sequence.h"
#include "framework/tween/Tween.h"
#include "support/LogCapture.h"

namespace {

using fw::Ease;
using fw::LoopType;
using fw::Sequence;
using fw::Tween;
using fw::Vec2;
using fw::Vec3;

// The inherited TweenFixture owns the scene and the manager that the Sequence and Tween factories
// need, so each test starts with a fresh pair of both.
class SequenceTest : public ::testing::Test, protected tweentest::TweenFixture {
protected:
    // Records "<what>@<frame>" so order and timing are checked together.
    std::function<void()> Mark(std::string what) {
        // The text is captured by value, but the frame is read when the callback fires, not when
        // Mark is called.
        return [this, what] { events.push_back(what + "@" + std::to_string(frame)); };
    }
    // The counter goes up before the step, so callbacks in the first step are stamped 1. Calling
    // Step directly leaves the counter alone, and such frames are missing from the stamps.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            Step();
        }
    }
    std::vector<std::string> events;
    int frame = 0;
};

TEST_F(SequenceTest, AppendJoinInsertIntervalAndCallbacksPlayInTimelineOrder) {
    fw::Node* a = NewNode("a");
    Sequence seq = Sequence::Create();
    // Timeline in seconds: A runs 0 to 0.5 with B joined at 0, cb1 sits at 0.5, C runs 0.5 to
    // 0.75, the interval lasts to 1.0 and cb2 sits there. D is inserted at 0.25 and waits 0.05
    // more, so it starts at 0.3 and ends at 0.4, which does not lengthen the whole.
    seq.Append(Tween::MoveX(a, 1.f, 0.5f).OnStart(Mark("A start")).OnComplete(Mark("A end")))
        .Join(Tween::Scale(a, 2.f, 0.25f).OnStart(Mark("B start")).OnComplete(Mark("B end")))
        .AppendCallback(Mark("cb1"))
        .Append(Tween::MoveY(a, 1.f, 0.25f).OnStart(Mark("C start")).OnComplete(Mark("C end")))
        .AppendInterval(0.25f)
        .AppendCallback(Mark("cb2"))
        .Insert(0.25f, Tween::LocalRotate(a, 90.f, 0.1f).SetDelay(0.05f).OnStart(Mark("D start")))
        .OnComplete(Mark("seq end"));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.f);
    // The sequence needs 60 frames; the other 30 would show a callback that fires again after the
    // end.
    Run(90);
    // D starts at 0.3 s, which is frame 18. On frame 30 three events share a stamp, and their
    // order matters: A ends, the callback runs, then C starts.
    EXPECT_EQ(events, (std::vector<std::string>{"A start@1", "B start@1", "B end@15", "D start@18",
                                                "A end@30", "cb1@30", "C start@30", "C end@45",
                                                "cb2@60", "seq end@60"}));
    EXPECT_EQ(a->WorldPosition(), Vec3(1.f, 1.f, 0.f));
    EXPECT_EQ(a->LocalScale(), Vec2(2.f, 2.f));
    EXPECT_EQ(a->LocalRotation(), 90.f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, ChildrenStartFromWhereTheEarlierOnesLeftThem) {
    // Relative moves one after another add up: each reads its start when it begins.
    fw::Node* seg = NewNode("seg", {0.f, 10.f, 0.f});
    Sequence::Create()
        .Append(Tween::MoveY(seg, -5.f, 0.2f).SetRelative())
        .Append(Tween::MoveY(seg, -5.f, 0.2f).SetRelative())
        .Append(Tween::MoveX(seg, 2.f, 0.2f).SetRelative());
    // Three moves of 0.2 s take 36 frames. y goes 10, 5, 0; had the second move read its start at
    // creation, it would have run from 10 again and ended at 5.
    Step(36);
    EXPECT_EQ(seg->WorldPosition(), Vec3(2.f, 0.f, 0.f));
}

TEST_F(SequenceTest, LoopsRewindTheChildrenAndReplayCallbacks) {
    fw::Node* a = NewNode("a");
    int calls = 0;
    Sequence seq = Sequence::Create()
                       .Append(Tween::MoveX(a, 1.f, 0.25f).SetEase(Ease::Linear))
                       .AppendCallback([&] { ++calls; })
                       .SetLoops(3, LoopType::Restart);
    // 15 frames are exactly one loop of 0.25 s. At the boundary the node rests on the end value,
    // not on the rewound start, and the callback at the loop's end has run once.
    Step(15);
    EXPECT_EQ(a->WorldPosition().x, 1.f);
    EXPECT_EQ(calls, 1);
    Step(3);  // a fifth into the second loop: the move started over from 0
    EXPECT_NEAR(a->WorldPosition().x, 0.2f, 1e-4f);
    // 48 frames have now passed and three loops need 45, so the sequence has ended with one
    // callback per loop.
    Step(30);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(a->WorldPosition().x, 1.f);
    EXPECT_FALSE(seq.IsActive());

    // Yoyo plays the timeline backwards every other loop and ends where it began.
    fw::Node* b = NewNode("b");
    Sequence::Create()
        .Append(Tween::MoveX(b, 1.f, 0.25f))
        .Append(Tween::MoveY(b, 1.f, 0.25f))
        .SetLoops(2, LoopType::Yoyo);
    // One pass over both moves takes 30 frames, so this stops at the turning point.
    Step(30);
    EXPECT_EQ(b->WorldPosition(), Vec3(1.f, 1.f, 0.f));
    Step(8);  // backwards: y goes down first, x waits
    EXPECT_EQ(b->WorldPosition().x, 1.f);
    // The ease is the default curve, not a linear one, so the test checks just that y has begun to
    // fall.
    EXPECT_LT(b->WorldPosition().y, 1.f);
    Step(22);
    EXPECT_EQ(b->WorldPosition(), Vec3(0.f, 0.f, 0.f));
}

TEST_F(SequenceTest, OneLongStepStillFinishesEveryChildInOrder) {
    // One huge step jumps past everything: all tweens end and callbacks fire in order.
    fw::Node* a = NewNode("a");
    Sequence::Create()
        .Append(Tween::MoveX(a, 3.f, 0.5f).OnComplete(Mark("x")))
        .AppendCallback(Mark("cb"))
        .Append(Tween::MoveX(a, -1.f, 0.5f).OnComplete(Mark("back")));
    // A single update of 5 s covers a timeline of 1 s. Run is not used, so the counter stays at 0
    // and the marks read "@0".
    tweens.Update(5.f, 5.f);
    EXPECT_EQ(events, (std::vector<std::string>{"x@0", "cb@0", "back@0"}));
    // The second move still has to start after the first one has finished, and its end value is
    // the one that stays.
    EXPECT_EQ(a->WorldPosition().x, -1.f);
}

TEST_F(SequenceTest, ADeadChildIsDroppedAndTheRestPlaysOn) {
    fw::Node* doomed = NewNode("doomed");
    fw::Node* other = NewNode("other");
    int touched = 0;
    Sequence seq = Sequence::Create()
                       .Append(Tween::MoveX(doomed, 1.f, 0.5f).OnUpdate([&] { ++touched; }))
                       .Join(Tween::MoveX(other, 1.f, 0.5f))
                       .AppendCallback(Mark("after"));
    Step(3);
    doomed->Destroy();
    // Destroy takes effect in the scene update, so the count is saved after it and must not grow
    // from there.
    scene.Update({});
    const int before = touched;
    Run(30);
    EXPECT_EQ(touched, before);
    EXPECT_EQ(other->WorldPosition().x, 1.f);
    // The callback is due at 0.5 s, which is frame 30. Three frames passed through Step without
    // being counted, hence 27.
    EXPECT_EQ(events, (std::vector<std::string>{"after@27"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, KillingASequenceKillsItsTweensAndLinkEndsIt) {
    fw::Node* a = NewNode("a");
    // The handle kept here still refers to the tween after Append, which is how the test can see
    // it die with the sequence.
    Tween child = Tween::MoveX(a, 1.f, 1.f);
    Sequence seq = Sequence::Create().Append(child);
    Step(6);
    EXPECT_TRUE(child.IsActive());
    seq.Kill();
    EXPECT_FALSE(child.IsActive());

    // A sequence linked to a node dies silently with it; KillTarget(node) finds it too.
    fw::Node* form = NewNode("form");
    // The appended callback and OnKill share one counter, so zero at the end means that neither
    // ran.
    int calls = 0;
    Sequence linked = Sequence::Create()
                          .AppendInterval(1.f)
                          .AppendCallback([&] { ++calls; })
                          .SetLink(form)
                          .OnKill([&] { ++calls; });
    Sequence byTarget = Sequence::Create().AppendInterval(2.f).SetTarget(form);
    form->Destroy();
    scene.Update({});
    // 90 frames are 1.5 s: the linked sequence would have fired its callback at 1 s, while the 2 s
    // one is still running. SetTarget alone does not tie a sequence to the node's life.
    Step(90);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(linked.IsActive());
    // The count is 1 because the linked sequence is already gone.
    EXPECT_EQ(tweens.KillTarget(form), 1);
    EXPECT_FALSE(byTarget.IsActive());
}

TEST_F(SequenceTest, MisuseIsIgnoredWithAWarning) {
    fwtest::LogCapture log(fwtest::LogCapture::AtLeast{fw::LogLevel::Warning});
    fw::Node* a = NewNode("a");
    Tween t = Tween::MoveX(a, 1.f, 0.5f);
    // The second Append of the same tween is refused, so the duration stays 0.5 and does not
    // become 1.
    Sequence seq = Sequence::Create().Append(t).Append(t);
    seq.Append(seq);
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    EXPECT_TRUE(log.Count("already in a sequence") > 0);
    EXPECT_TRUE(log.Count("to itself") > 0);

    Tween running = Tween::MoveX(a, 2.f, 0.5f);
    // One step is enough to make the tween count as started, after which a sequence no longer
    // accepts it and stays empty.
    Step();
    Sequence late = Sequence::Create().Append(running);
    EXPECT_TRUE(log.Count("already started") > 0);
    EXPECT_FLOAT_EQ(late.Duration(), 0.f);

    // Endless tweens play once inside a sequence.
    Sequence once = Sequence::Create().Append(Tween::ScaleX(a, 2.f, 0.25f).SetLoops(-1));
    // An endless child would leave the sequence without a finite length, so it counts as one pass
    // of 0.25 s.
    EXPECT_FLOAT_EQ(once.Duration(), 0.25f);
    EXPECT_TRUE(log.Count("plays once") > 0);

    // A tween in a sequence completes with the sequence.
    t.Complete();
    // Completing the child alone has no effect, since its time is driven by the sequence that owns
    // it.
    EXPECT_TRUE(t.IsActive());
}

TEST_F(SequenceTest, NestedSequencePlaysAsOneItem) {
    fw::Node* a = NewNode("a");
    // The inner timeline is 0.5 s long and takes up that much of the outer one, so "out" starts at
    // 0.5 s and ends at 0.75 s, frame 45.
    Sequence inner = Sequence::Create()
                         .Append(Tween::MoveX(a, 1.f, 0.25f).OnComplete(Mark("in1")))
                         .Append(Tween::MoveX(a, 2.f, 0.25f).OnComplete(Mark("in2")));
    Sequence::Create()
        .AppendCallback(Mark("start"))
        .Append(inner)
        .Append(Tween::MoveX(a, 0.f, 0.25f).OnComplete(Mark("out")));
    Run(60);
    EXPECT_EQ(events, (std::vector<std::string>{"start@1", "in1@15", "in2@30", "out@45"}));
    EXPECT_EQ(a->WorldPosition().x, 0.f);
}

}  // namespace
