#include <gtest/gtest.h>

#include "game/board/GameFormRig.h"
#include "game/screens/LoseForm.h"
#include "game/screens/RebornForm.h"

namespace {

using formtest::GameFormRig;
using tavrik::LoseData;
using tavrik::UIFormId;

// Screenshots of the two end screens over a game (<build>/screenshots/<form>.png); each layout
// must open without a warning.
class EndScreenLook : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(rig.StartGame(), nullptr); }
    void TearDown() override {
        EXPECT_TRUE(rig.warnings.Lines().empty()) << rig.warnings.Lines().front();
        EXPECT_TRUE(rig.errors.Lines().empty()) << rig.errors.Lines().front();
    }
    GameFormRig rig;
};

TEST_F(EndScreenLook, ReviveOffer) {
    ASSERT_NE(rig.Open<tavrik::RebornForm>(UIFormId::RebornForm, std::any(LoseData(820))), nullptr);
    rig.board.RunSeconds(1.3f);
    rig.Shot("RebornForm");
}

TEST_F(EndScreenLook, GameResult) {
    rig.board.Player().UserData().bestScore = 1000;
    rig.board.Player().UserData().mFeiLiaoCount = 64;
    ASSERT_NE(rig.Open<tavrik::LoseForm>(UIFormId::LoseForm, std::any(LoseData(1234))), nullptr);
    rig.board.RunSeconds(3.f);
    rig.Shot("LoseForm");
}

}  // namespace
