/*
 * Plays the revive offer against a running game: a countdown from five, a late close button and a
 * video that may succeed, fail or answer too late. SetUp brings the game to the open offer, and
 * the tests then advance time, press buttons and answer the video through the rig's platform. The
 * outcome is read from the recorded game states, the data nodes and a count of opened result
 * screens.
 */
#include "game/screens/RebornForm.h"

#include <gtest/gtest.h>

#include "framework/ui/Button.h"
#include "framework/ui/CanvasGroup.h"
#include "framework/ui/Image.h"
#include "framework/ui/OpenUIFormSuccessEventArgs.h"
#include "game/board/GameFormRig.h"
#include "game/screens/LoseForm.h"

namespace {

using formtest::GameFormRig;
using tavrik::CallBackStatus;
using tavrik::DataNodeKey;
using tavrik::GameState;
using tavrik::LoseData;
using tavrik::RebornForm;
using tavrik::UIFormId;

// The revive offer over a running game, as the in-game screen opens it at the first loss.
class RebornTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(rig.StartGame(), nullptr);
        // Subscribed before the offer opens, so that no result screen is missed. The score is
        // added before the offer too, because the result must later show the same 321.
        rig.board.App().Event().Subscribe(fw::OpenUIFormSuccessEventArgs::EventId(), this,
                                          &RebornTest::OnOpened);
        rig.board.App().Event().Fire<tavrik::AddScoreEventArgs>(nullptr, 321);
        rig.board.Fire(GameState::OpenReborn);
        rig.Driver().WaitUntil([&] { return rig.IsOpen(UIFormId::RebornForm); }, 10);
        form = rig.Form<RebornForm>(UIFormId::RebornForm);
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override { rig.board.App().Event().UnsubscribeAll(this); }
    // Counts openings of the result by asset name; a second opening shows up here, while IsOpen
    // would still just say true.
    void OnOpened(fw::EventSender, const fw::OpenUIFormSuccessEventArgs& e) {
        results +=
            e.UIFormAssetName() == tavrik::UIExtension::GetAssetPath(UIFormId::LoseForm) ? 1 : 0;
    }
    std::string Digit() {
        auto* image = rig.Node("RebornForm/RebornContainer/Timer").GetComponent<fw::Image>();
        return image->GetSprite() ? image->GetSprite()->name : "";
    }
    fw::Node& CloseButton() { return rig.Node("RebornForm/RebornContainer/CloseBtn"); }
    int Reborns() const {
        const auto& s = rig.board.states;
        return static_cast<int>(std::count(s.begin(), s.end(), GameState::Reborn));
    }

    GameFormRig rig;
    RebornForm* form = nullptr;
    int results = 0;  // result screens opened
};

TEST_F(RebornTest, DoingNothingCountsFiveToOneThenOpensTheResult) {
    std::vector<std::string> digits;
    for (int second = 0; second < 5; ++second) {
        // The digit is read before time moves on, so the five readings fall at 0, 1, 2, 3 and 4
        // seconds.
        digits.push_back(Digit());
        rig.board.RunSeconds(1.f);
    }
    EXPECT_EQ(digits, (std::vector<std::string>{"num_5", "num_4", "num_3", "num_2", "num_1"}));
    // The half-second dim, then the result with the same score.
    EXPECT_TRUE(rig.IsOpen(UIFormId::RebornForm));
    rig.board.RunSeconds(0.25f);
    // Half of the dim has passed and alpha has lost a quarter; the tolerance of 0.05 allows for
    // whole frames. The next 0.35 s bring the total to 0.6 s, past the end of the dim.
    EXPECT_NEAR(form->CachedCanvasGroup()->GetAlpha(), 0.75f, 0.05f);
    rig.board.RunSeconds(0.35f);
    EXPECT_FALSE(rig.IsOpen(UIFormId::RebornForm));
    rig.Run(3);
    auto* result = rig.Form<tavrik::LoseForm>(UIFormId::LoseForm);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetLoseData()->Score, 321);
    EXPECT_EQ(results, 1);
    EXPECT_EQ(Reborns(), 0);
}

TEST_F(RebornTest, TheCloseButtonWakesUpAtTheThirdSecond) {
    auto* button = CloseButton().GetComponent<fw::Button>();
    auto* image = CloseButton().GetComponent<fw::Image>();
    rig.board.RunSeconds(2.9f);
    EXPECT_FALSE(button->Interactable());
    EXPECT_FLOAT_EQ(image->GetAlpha(), 0.f);
    rig.Driver().Tap("RebornForm/RebornContainer/CloseBtn", 2);
    EXPECT_TRUE(rig.IsOpen(UIFormId::RebornForm)) << "a press before the third second is lost";
    rig.board.RunSeconds(0.15f);
    EXPECT_TRUE(button->Interactable());
    EXPECT_GT(image->GetAlpha(), 0.f);
    EXPECT_LT(image->GetAlpha(), 1.f);
    rig.board.RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(image->GetAlpha(), 1.f);

    // Declining at the fourth second opens the result at once; the countdown is gone.
    rig.Driver().Tap("RebornForm/RebornContainer/CloseBtn", 3);
    EXPECT_FALSE(rig.IsOpen(UIFormId::RebornForm));
    EXPECT_TRUE(rig.IsOpen(UIFormId::LoseForm));
    // Three more seconds lead past the fifth second and the dim, where a countdown still alive
    // would open a second result.
    rig.board.RunSeconds(3.f);
    EXPECT_EQ(results, 1);
}

TEST_F(RebornTest, AWatchedVideoRevivesAndNoResultFollows) {
    rig.board.RunSeconds(2.f);
    form->OnBtnRebornClick();
    ASSERT_EQ(rig.platform.positions, std::vector<std::string>{"RebornForm_OnBtnRebornClick"});
    rig.board.RunSeconds(1.f);  // the countdown keeps running meanwhile
    // Three seconds have passed in all, so 5 - 3 = 2 remain although the video is pending.
    EXPECT_EQ(form->TimerCount(), 2);
    rig.platform.Answer(CallBackStatus::CALL_SUCCESS);
    EXPECT_FALSE(rig.IsOpen(UIFormId::RebornForm));
    EXPECT_EQ(rig.Data().GetInt(DataNodeKey::RebornTime), 1);
    EXPECT_TRUE(rig.Data().GetBool(DataNodeKey::CanMove));
    // Runs to about the seventh second, well past the point where an uncancelled countdown would
    // have opened the result.
    rig.board.RunSeconds(4.f);
    EXPECT_EQ(Reborns(), 1);
    EXPECT_EQ(results, 0);
    EXPECT_EQ(rig.States("VideoInfo11"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(rig.Analytics("VideoInfo11").back().value("Times", ""),
              std::to_string(rig.board.Player().UserData().historyGameTimes));
}

TEST_F(RebornTest, AFailedVideoAtTheLastSecondStillEndsInTheResult) {
    rig.board.RunSeconds(4.9f);
    form->OnBtnRebornClick();
    rig.platform.Answer(CallBackStatus::CALL_FALIED);
    EXPECT_TRUE(rig.IsOpen(UIFormId::RebornForm));
    // A failed video leaves the countdown alone: 4.9 s and 1 s make 5.9 s, beyond the five seconds
    // and the half-second dim.
    rig.board.RunSeconds(1.f);
    EXPECT_FALSE(rig.IsOpen(UIFormId::RebornForm));
    EXPECT_EQ(results, 1);
    EXPECT_EQ(Reborns(), 0);
    EXPECT_EQ(rig.States("VideoInfo11"), (std::vector<std::string>{"1", "2", "4"}));
}

TEST_F(RebornTest, AVideoThatSucceedsAfterTheOfferWasDeclinedRevivesNothing) {
    rig.board.RunSeconds(3.5f);
    form->OnBtnRebornClick();
    form->OnBtnNoThanksClick();
    // The answer arrives after the offer has been declined, so the form must ignore it: no Reborn
    // state, no counted revive and no permission to move.
    rig.platform.Answer(CallBackStatus::CALL_SUCCESS);
    rig.Run(3);
    EXPECT_EQ(Reborns(), 0);
    EXPECT_EQ(rig.Data().GetInt(DataNodeKey::RebornTime), 0);
    EXPECT_FALSE(rig.Data().GetBool(DataNodeKey::CanMove));
    EXPECT_TRUE(rig.IsOpen(UIFormId::LoseForm));
}

}  // namespace
