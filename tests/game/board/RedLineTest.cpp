/*
 * Checks when a body above the red line costs the game. The fixture hangs a probe over the line,
 * and the tests move it, change its layer or switch modes, then run frames and read the stay time,
 * the warning sound and the recorded game states. The line is reached through the level, so the
 * level has to be shown first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardTestSupport.h"
#include "framework/physics/CircleCollider2D.h"
#include "framework/physics/Rigidbody2D.h"
#include "game/board/BoolStateChangeEventArgs.h"
#include "game/board/RedLine.h"

namespace {

using boardtest::BoardRig;
using tavrik::GameState;

// A floating body in the red line's zone, standing for a fruit that stays there.
class RedLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Level = m_Rig.ShowLevel();
        ASSERT_NE(m_Level, nullptr);
        m_Line = m_Level->GetRedLine();
        m_Probe = m_Rig.Scene().Root().CreateChild("probe");
        // The layer stands for a landed fruit; the test of a dropped fruit moves the probe to
        // Default to make it not count.
        m_Probe->SetLayer(tavrik::BoardLayers::IndexOf(tavrik::BoardLayers::Ground));
        fw::Rigidbody2DDef body;
        body.gravityScale = 0.f;
        m_Probe->AddComponent<fw::Rigidbody2D>(body);
        fw::CircleCollider2DDef circle;
        circle.radius = 0.3f;
        m_Probe->AddComponent<fw::CircleCollider2D>(circle);
        Enter();
    }
    // The radius is 0.3, so the probe covers 0.2 to 0.8 above the line. The height is read on each
    // call and follows the line.
    void Enter() { m_Probe->SetWorldPosition({0.f, m_Line->GetNode()->WorldPosition().y + 0.5f}); }
    void Leave() { m_Probe->SetWorldPosition({0.f, -2.f}); }
    int Losses() const {
        // A loss shows as an OpenReborn state among those the rig has recorded.
        return static_cast<int>(
            std::count(m_Rig.states.begin(), m_Rig.states.end(), GameState::OpenReborn));
    }
    void Switch(const char* key, bool on) {
        m_Rig.App().Event().Fire<tavrik::BoolStateChangeEventArgs>(nullptr, key, on);
    }

    BoardRig m_Rig;
    tavrik::LevelEntity* m_Level = nullptr;
    tavrik::RedLine* m_Line = nullptr;
    fw::Node* m_Probe = nullptr;
};

TEST_F(RedLineTest, LeavingForOneFrameStartsTheTimeAgain) {
    m_Rig.RunSeconds(1.f);
    EXPECT_GT(m_Line->StayTime(), 0.8f);
    EXPECT_NE(m_Line->TouchRedLineSoundId(), -1) << "the warning loops while fruits stay";
    Leave();
    m_Rig.Run(2);
    EXPECT_EQ(m_Line->StayTime(), 0.f);
    EXPECT_EQ(m_Line->TouchRedLineSoundId(), -1);
    Enter();
    m_Rig.RunSeconds(1.f);
    // If the time had carried on from before the gap, it would now be near 2 s.
    EXPECT_LT(m_Line->StayTime(), 1.01f);
    EXPECT_EQ(Losses(), 0);
    m_Rig.RunSeconds(m_Rig.Config().StayLineLoseTime);
    EXPECT_EQ(Losses(), 1);
    EXPECT_FALSE(m_Line->canCountTime) << "the level stops the count on OpenReborn";
}

TEST_F(RedLineTest, TheInvulnerabilitySwitchHoldsTheLossUntilItGoesOff) {
    // The switch blocks only the loss, not the clock. The stay time is past its limit when the
    // switch goes off, so three frames are enough to lose.
    Switch(tavrik::BoolStateKey::IsWuDi, true);
    Switch("SomethingElse", false);  // another key changes nothing
    m_Rig.RunSeconds(m_Rig.Config().StayLineLoseTime + 1.f);
    EXPECT_TRUE(m_Line->IsWuDi);
    EXPECT_EQ(Losses(), 0);
    EXPECT_GT(m_Line->StayTime(), m_Rig.Config().StayLineLoseTime) << "the time kept growing";
    Switch(tavrik::BoolStateKey::IsWuDi, false);
    m_Rig.Run(3);
    EXPECT_EQ(Losses(), 1) << "lost the moment the switch went off";
}

TEST_F(RedLineTest, TheGravityModeNeverLosesAndStartsTheTimeAgainAfterwards) {
    m_Rig.Player().SetIsShakeState(true);
    m_Rig.RunSeconds(m_Rig.Config().StayLineLoseTime + 1.f);
    EXPECT_EQ(Losses(), 0);
    // Unlike the switch above, this mode holds the time at zero, so a full wait starts when it
    // ends.
    EXPECT_EQ(m_Line->StayTime(), 0.f);
    m_Rig.Player().SetIsShakeState(false);
    m_Rig.RunSeconds(1.f);
    EXPECT_LT(m_Line->StayTime(), 1.01f);
    EXPECT_GT(m_Line->StayTime(), 0.8f);
}

TEST_F(RedLineTest, ADroppedFruitCountsOnlyOnceItLanded) {
    m_Probe->SetLayer(tavrik::BoardLayers::IndexOf(tavrik::BoardLayers::Default));
    m_Rig.RunSeconds(m_Rig.Config().StayLineLoseTime + 0.5f);
    EXPECT_EQ(Losses(), 0);
    EXPECT_TRUE(m_Line->InRedLineCollider2Ds().empty());
}

TEST_F(RedLineTest, HidingTheLevelStopsTheWarning) {
    m_Rig.RunSeconds(0.5f);
    // The id is kept because the line resets its own to -1 on hiding, and the sound component is
    // still asked about it afterwards.
    const int warning = m_Line->TouchRedLineSoundId();
    ASSERT_NE(warning, -1);
    m_Rig.Entities().HideEntity(m_Level->Id());
    EXPECT_EQ(m_Line->TouchRedLineSoundId(), -1);
    EXPECT_NE(tavrik::GameEntryBase::Sound()->GetSoundState(warning), fw::SoundState::Playing);
}

}  // namespace
