/*
 * Opens the forms of a running game, brings each into a state worth looking at and takes a
 * screenshot of it. The paths handed to Look name the nodes that matter in that picture. The
 * fixture prepares the player's data before the game starts, and its TearDown fails a test if any
 * warning or error was logged along the way.
 */
#include <gtest/gtest.h>

#include "GameFormRig.h"
#include "game/board/ForeknowForm.h"
#include "game/board/GravityModelForm.h"
#include "game/board/GrowFruitForm.h"

namespace {

using formtest::GameFormRig;
using tavrik::UIFormId;

// Screenshots of every form of a game, to look at (<build>/screenshots/<form>.png). Each also
// checks that its layout opens without a warning: a missing child or sprite shows up here.
class GameFormLook : public ::testing::Test {
protected:
    void SetUp() override {
        rig.board.Player().UserData().hasMergeWatermelon = true;
        // Different counts put a weapon in stock and a used-up one into the same picture.
        rig.board.Player().WeaponData().hammerNum = 2;
        rig.board.Player().WeaponData().riseRedLineNum = 0;
        ASSERT_NE(rig.StartGame(), nullptr);
    }
    void TearDown() override {
        // GoogleTest evaluates the streamed message only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(rig.warnings.Lines().empty()) << rig.warnings.Lines().front();
        EXPECT_TRUE(rig.errors.Lines().empty()) << rig.errors.Lines().front();
    }
    GameFormRig rig;
};

TEST_F(GameFormLook, InGameScreenInHammerMode) {
    // Three drops at different places, a second apart, put some fruits on the board before the
    // hammer is chosen.
    for (float x : {-2.f, 1.5f, 0.f}) {
        rig.board.SteerAndDrop(x);
        rig.board.RunSeconds(1.f);
    }
    rig.Form<tavrik::GameForm>(UIFormId::GameForm)->OnBtnHummerClick();
    rig.Run(50);
    rig.Look("GameForm", {"GameForm/ScoreBoard", "GameForm/HammerUINode/Btn_Hammer",
                          "GameForm/RiseRedLineUINode/Btn_RiseRedLine",
                          "GameForm/GravityModelUINode/Btn_GravityMode"});
}

TEST_F(GameFormLook, PreviewOffer) {
    rig.Form<tavrik::ForeknowForm>(UIFormId::ForeknowForm)->OnForeknowClick();
    rig.Run(2);
    const std::string panel = "ForeknowForm/TipContent/Panel/";
    rig.Look("ForeknowForm",
             {panel + "Header", panel + "Desc", panel + "GetFreeBtn", panel + "CloseBtn"});
}

TEST_F(GameFormLook, GrowOffer) {
    // This form is given a value when it opens: the 4 is the fruit it offers to grow.
    ASSERT_NE(rig.Open<tavrik::GrowFruitForm>(UIFormId::GrowFruitForm, std::any(4)), nullptr);
    rig.Run(3);
    const std::string panel = "GrowFruitForm/Panel/";
    rig.Look("GrowFruitForm", {panel + "Header", panel + "Image_FruitBefore", panel + "Arrow",
                               panel + "Image_FruitAfter", panel + "Desc", panel + "BtnAD"});
}

TEST_F(GameFormLook, GravityMode) {
    ASSERT_NE(rig.Open<tavrik::GravityModelForm>(UIFormId::GravityModelForm), nullptr);
    rig.Run(10);
    const std::string panel = "GravityModelForm/TransfBg/";
    // The same form is captured twice, because its look changes: first the title and tip, then the
    // shaking icon alone.
    rig.Look("GravityModelForm", {panel + "Title", panel + "Tip"});
    rig.board.RunSeconds(2.5f);
    // The explanation has flown into the corner icon.
    rig.Look("GravityModelForm_Shaking", {"GravityModelForm/ShakeAnimator"});
}

}  // namespace
