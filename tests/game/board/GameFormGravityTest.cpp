/*
 * Checks the gravity mode, in which tilting the device pulls the fruits sideways for a few
 * seconds. The first tests call the static functions that turn a tilt into a sign and a gravity
 * vector. The fixture tests then open the form in a running game, set the acceleration by hand and
 * read gravity back from the physics world, including its return to straight down when the mode
 * ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GameFormRig.h"
#include "game/board/GravityModelForm.h"

namespace {

using formtest::GameFormRig;
using tavrik::GravityModelForm;
using tavrik::UIFormId;

TEST(GravitySign, FollowsTheTiltTable) {
    struct Row {
        float a, b, sign;
    };
    // The rows add up to one rule: the value larger in size gives the sign, and a wins a tie. The
    // exception is a = 0, which gives 1 even when b is negative.
    for (const Row& r : std::vector<Row>{
             {0.5f, 0.3f, 1.f},     // a > 0, b > 0
             {0.5f, -0.3f, 1.f},    // a > 0, b < 0, |a| >= |b|
             {0.4f, -0.4f, 1.f},    //   ... equal counts as |a| >= |b|
             {0.3f, -0.5f, -1.f},   // a > 0, b < 0, |a| < |b|
             {-0.5f, -0.3f, -1.f},  // a < 0, b < 0
             {-0.3f, -0.5f, -1.f},
             {-0.3f, 0.5f, 1.f},   // a < 0, b > 0, |a| < |b|
             {-0.5f, 0.3f, -1.f},  // a < 0, b > 0, |a| >= |b|
             {-0.4f, 0.4f, -1.f},
             {0.f, 0.7f, 1.f},  // a = 0
             {0.f, -0.7f, 1.f},
             {0.f, 0.f, 1.f},
             {0.5f, 0.f, 1.f},  // b = 0: a's own direction (the arrow keys tilt this way)
             {-0.5f, 0.f, -1.f},
         }) {
        EXPECT_EQ(GravityModelForm::GravitySign(r.a, r.b), r.sign) << r.a << ", " << r.b;
    }
}

TEST(GravitySign, GravityIsTheTiltTimesRateSideways) {
    const fw::Vec2 tilted = GravityModelForm::GravityFor({0.5f, 0.5f}, 1.4f);
    // The sideways pull is the length of the tilt times 9.81 times the rate: sqrt(0.5) * 9.81 *
    // 1.4 = 9.711. The downward part stays at -9.81 however far the device is tilted.
    EXPECT_NEAR(tilted.x, 9.711f, 0.005f);
    EXPECT_FLOAT_EQ(tilted.y, -9.81f);
    EXPECT_NEAR(GravityModelForm::GravityFor({0.01f, -0.01f}, 1.4f).x, 0.19f, 0.01f);
    EXPECT_FLOAT_EQ(GravityModelForm::GravityFor({0.f, 0.f}, 1.4f).x, 0.f);
    EXPECT_NEAR(GravityModelForm::GravityFor({-0.5f, 0.f}, 1.4f).x, -6.8670f, 0.001f);
}

class GravityModeTest : public ::testing::Test {
protected:
    // When this assertion fails, GoogleTest skips the test body, so the tests can count on a
    // running game.
    void SetUp() override { ASSERT_NE(rig.StartGame(), nullptr); }
    // Reads the physics world and not the form, so the checks prove that the value was really
    // applied.
    fw::Vec2 Gravity() { return rig.board.Physics().Gravity(); }
    GameFormRig rig;
};

TEST_F(GravityModeTest, TiltDrivesTheBoardsGravityForAboutSevenSeconds) {
    rig.board.App().GetInput().SetMotionDevicesEnabled(false);
    rig.board.App().GetInput().SetAcceleration({-0.5f, 0.f, -0.8f});
    auto* form = rig.Open<GravityModelForm>(UIFormId::GravityModelForm);
    ASSERT_NE(form, nullptr);
    rig.Run(1);
    EXPECT_TRUE(rig.board.Player().IsShakeState());
    EXPECT_EQ(form->TimeCount(), 5);
    // The z part of the acceleration plays no role: a tilt of (-0.5, 0) has length 0.5 and a
    // negative sign, which gives about -6.867.
    EXPECT_NEAR(Gravity().x, -0.5f * 9.81f * 1.4f, 0.01f);
    EXPECT_FLOAT_EQ(Gravity().y, -9.81f);

    rig.board.App().GetInput().SetAcceleration({0.5f, 0.5f, -0.7f});
    rig.Run(1);
    EXPECT_NEAR(Gravity().x, 9.711f, 0.01f);
    EXPECT_NEAR(form->Direction().x, 9.711f, 0.01f);

    // The two waits bracket the end of the mode: the form is still open after about 6.5 seconds
    // and gone 0.7 seconds later.
    rig.board.RunSeconds(6.5f);
    EXPECT_TRUE(rig.IsOpen(UIFormId::GravityModelForm));
    EXPECT_TRUE(form->ShakeSoundID().has_value()) << "the shake sound loops after 2 s";
    rig.board.RunSeconds(0.7f);
    EXPECT_FALSE(rig.IsOpen(UIFormId::GravityModelForm));
    EXPECT_FALSE(rig.board.Player().IsShakeState());
    EXPECT_EQ(Gravity(), (fw::Vec2{0.f, -9.81f}));
    EXPECT_FALSE(form->ShakeSoundID().has_value());
    // The hint form is looked for only after three more frames, which give it time to open once
    // this form has closed.
    rig.Run(3);
    EXPECT_TRUE(rig.IsOpen(UIFormId::HintForm));
}

TEST_F(GravityModeTest, ClosingEarlyPutsGravityAndTheRedLineBack) {
    rig.board.App().GetInput().SetAcceleration({0.6f, 0.2f, -0.7f});
    ASSERT_NE(rig.Open<GravityModelForm>(UIFormId::GravityModelForm), nullptr);
    rig.board.RunSeconds(3.f);
    // Proves that gravity was tilted before the early end. Without this, the checks below would
    // pass even if the mode had never started.
    ASSERT_GT(Gravity().x, 1.f);
    // The game ends in the middle of the mode: the in-game screen takes its pop-ups along.
    rig.board.Fire(tavrik::GameState::BackToMain);
    rig.Run(3);
    EXPECT_FALSE(rig.IsOpen(UIFormId::GravityModelForm));
    EXPECT_EQ(Gravity(), (fw::Vec2{0.f, -9.81f}));
    EXPECT_FALSE(rig.board.Player().IsShakeState());
}

TEST_F(GravityModeTest, CountdownTakesOnlyDigits) {
    auto* form = rig.Open<GravityModelForm>(UIFormId::GravityModelForm);
    ASSERT_NE(form, nullptr);
    boardtest::LogCapture errors(fw::LogLevel::Error);
    form->SetTimeCount(7);
    EXPECT_EQ(rig.Driver().TextOf("GravityModelForm/TransfBg/ShakeImage/Text"), "7");
    // Neither 10 nor -1 is a single digit, so each logs one error and leaves the count at 7.
    form->SetTimeCount(10);
    form->SetTimeCount(-1);
    EXPECT_EQ(form->TimeCount(), 7);
    EXPECT_EQ(errors.Count("index is out of range"), 2);
}

}  // namespace
