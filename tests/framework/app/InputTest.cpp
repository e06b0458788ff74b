/*
 * Injects raw touch events into fw::Input and checks the touch it reports after each BeginFrame.
 * Injected events wait until the next BeginFrame, which turns them into one phase per frame.
 */
#include <gtest/gtest.h>

#include "framework/app/Input.h"

namespace {

using fw::RawTouchEvent;
using fw::TouchPhase;

TEST(Input, PhasesOfOneTouch) {
    fw::Input in;
    in.InjectDown({10, 20});
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch().phase, TouchPhase::Began);
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch().phase, TouchPhase::Stationary);
    in.InjectMove({15, 20});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch().phase, TouchPhase::Moved);
    // The delta is the movement since the previous frame: 15 - 10 = 5 in x.
    EXPECT_EQ(in.GetTouch().deltaPosition, fw::Vec2(5, 0));
    in.InjectUp({16, 21});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch().phase, TouchPhase::Ended);
    // The ended touch is still reported for one frame and is gone in the next.
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0);
}

TEST(Input, TapWithinOneFrameStillShowsBeganThenEnded) {
    fw::Input in;
    in.InjectDown({1, 1});
    in.InjectUp({1, 1});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch().phase, TouchPhase::Began);
    // The release arrived together with the press but is held back a frame, so code that polls
    // once per frame sees both.
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch().phase, TouchPhase::Ended);
}

TEST(Input, SecondFingerProducesNoTouchOfItsOwn) {
    fw::Input in;
    in.Inject({RawTouchEvent::Kind::Down, 7, {100, 100}});
    in.BeginFrame();
    // Finger 8 goes down, moves and lifts while finger 7 is held, and leaves no trace in the
    // reported touch.
    in.Inject({RawTouchEvent::Kind::Down, 8, {300, 300}});
    in.Inject({RawTouchEvent::Kind::Move, 8, {310, 300}});
    in.Inject({RawTouchEvent::Kind::Up, 8, {310, 300}});
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch().phase, TouchPhase::Stationary);
    EXPECT_EQ(in.GetTouch().position, fw::Vec2(100, 100));
    in.Inject({RawTouchEvent::Kind::Up, 7, {100, 100}});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch().phase, TouchPhase::Ended);
}

}  // namespace
