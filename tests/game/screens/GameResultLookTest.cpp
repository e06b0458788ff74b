/*
 * Opens the revive and result screens over a running game, lets their animations play and hands
 * the rig the elements to look at for a screenshot. The fixture starts the game first and, after
 * each test, requires the captured warnings and errors to be empty. The result screen is covered
 * with and without its video button, which depends on the RebornTime node set before the form
 * opens.
 */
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
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(rig.warnings.Lines().empty()) << rig.warnings.Lines().front();
        EXPECT_TRUE(rig.errors.Lines().empty()) << rig.errors.Lines().front();
    }
    // What the result shows, top to bottom; the video button only when it is offered.
    static std::vector<std::string> Elements(bool video) {
        std::vector<std::string> e{"LoseForm/Panel/Header",
                                   "LoseForm/Panel/Text_Score",
                                   "LoseForm/Panel/Text_Beat",
                                   "LoseForm/Panel/Slider_Progres_PresentRow",
                                   "LoseForm/Panel/Slider_Progres_BestRow",
                                   "LoseForm/Panel/Text_ScoreRecords",
                                   "LoseForm/ContinueContainer/Reward",
                                   "LoseForm/ContinueContainer/MyFeiLiao",
                                   "LoseForm/ContinueContainer/Obj_ReStartCon",
                                   "LoseForm/ContinueContainer/Obj_RestartText"};
        if (video) {
            e.push_back("LoseForm/ContinueContainer/Btn_ReBornBtn");
        }
        return e;
    }
    GameFormRig rig;
};

TEST_F(EndScreenLook, ReviveOffer) {
    ASSERT_NE(rig.Open<tavrik::RebornForm>(UIFormId::RebornForm, std::any(LoseData(820))), nullptr);
    // Time must pass between opening and looking, because parts of the form may appear late.
    rig.board.RunSeconds(1.3f);
    const std::string panel = "RebornForm/RebornContainer/";
    rig.Look("RebornForm", {panel + "Header", panel + "Timer", panel + "Desc", panel + "Btn_Reborn",
                            panel + "CloseBtn"});
}

TEST_F(EndScreenLook, GameResult) {
    rig.board.Player().UserData().bestScore = 1000;
    rig.board.Player().UserData().mFeiLiaoCount = 64;
    ASSERT_NE(rig.Open<tavrik::LoseForm>(UIFormId::LoseForm, std::any(LoseData(1234))), nullptr);
    // The result counts up and shows its restart text late, so the picture is taken after 3
    // seconds.
    rig.board.RunSeconds(3.f);
    rig.Look("LoseForm", Elements(true));
}

TEST_F(EndScreenLook, GameResultAfterARevive) {
    // One revive already used means no video offer, hence Elements(false). It has to be set before
    // the form opens.
    rig.Data().SetInt(tavrik::DataNodeKey::RebornTime, 1);
    ASSERT_NE(rig.Open<tavrik::LoseForm>(UIFormId::LoseForm, std::any(LoseData(640))), nullptr);
    rig.board.RunSeconds(3.f);
    rig.Look("LoseForm_AfterRevive", Elements(false));
}

}  // namespace
