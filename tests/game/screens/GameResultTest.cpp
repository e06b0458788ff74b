/*
 * Checks the result screen first through its static rules for reward, bar value and drawn share,
 * then as a live form inside a game rig. Opening the form already settles the game: best score,
 * level and revive counter change and are saved. The buttons then pay the fertilizer and choose
 * where to go next, and pay at most once even when clicked twice or overtaken by a late video
 * answer. OpenResult clears the recorded game states, so the state lists in the tests hold only
 * what happened after the form was up.
 */
#include "game/screens/LoseForm.h"

#include <gtest/gtest.h>

#include <set>

#include "framework/data/DataTableComponent.h"
#include "framework/ui/Image.h"
#include "framework/ui/Slider.h"
#include "game/board/GameFormRig.h"
#include "game/screens/HintForm.h"

namespace {

using formtest::GameFormRig;
using tavrik::CallBackStatus;
using tavrik::GameState;
using tavrik::LoseData;
using tavrik::LoseForm;
using tavrik::MergeMode;
using tavrik::UIFormId;

// --- Rules ----------------------------------------------------------------------------------

TEST(GameResultRules, FertilizerIsOnePerFivePointsRoundedUp) {
    // A started group of five counts in full: 6 points give 2, and 1234 / 5 = 246.8 gives 247. A
    // negative score pays 0.
    for (const auto& [score, reward] : std::vector<std::pair<int, int>>{
             {0, 0}, {1, 1}, {4, 1}, {5, 1}, {6, 2}, {10, 2}, {11, 3}, {1234, 247}, {-7, 0}}) {
        EXPECT_EQ(LoseForm::RewardCountFor(score), reward) << score;
    }
}

TEST(GameResultRules, BarsShowWholeHundredthsOfTheEnd) {
    // The bar is score / 2500 cut down to whole hundredths and capped at 1: 24 gives 0.0096 and so
    // 0, 25 gives 0.01, and 1234 gives 0.4936 and so 0.49. The last score does not fit in 32 bits,
    // so the calculation must be done in 64.
    for (const auto& [score, value] :
         std::vector<std::pair<std::int64_t, float>>{{0, 0.f},
                                                     {24, 0.f},
                                                     {25, 0.01f},
                                                     {1000, 0.40f},
                                                     {1234, 0.49f},
                                                     {2500, 1.f},
                                                     {99999, 1.f},
                                                     {3000000000, 1.f}}) {
        EXPECT_NEAR(LoseForm::BarValue(score), value, 1e-6f) << score;
    }
    EXPECT_EQ(LoseForm::ScoreRecordsText(),
              "500           1000           1500           2000"
              "           2500+");
}

TEST(GameResultRules, TheShareIsDrawnInTheFirstRowAtOrAboveTheScore) {
    fw::DataTableComponent tables;
    tavrik::DataTableExtension::RegisterDataRowTypes(tables);
    tavrik::DataTableExtension::LoadDataTable(
        tables, "RankInfo", boardtest::BoardRig::Source("assets/tables/RankInfo.txt").string());
    tables.Update();
    const auto* table = tables.GetDataTable<tavrik::GMRankInfo>();
    ASSERT_NE(table, nullptr);
    // A fixed seed makes the draws repeatable, so the test cannot fail by chance on some runs.
    fw::Random::Reseed(99);
    struct Case {
        MergeMode mode;
        int score;
        int lo, hi;
    };
    // lo and hi are both inclusive. The pairs 50/51 and 30/31 sit on either side of a threshold: a
    // score equal to it stays in the row, and one point more moves to the next.
    for (const Case& c : std::vector<Case>{
             {MergeMode::MergeWatermelon, 0, 1, 8},   // first row
             {MergeMode::MergeWatermelon, 50, 1, 8},  // a threshold equal to the score counts
             {MergeMode::MergeWatermelon, 51, 8, 15},
             {MergeMode::MergeWatermelon, 1234, 87, 95},
             {MergeMode::MergeSesame, 30, 1, 8},  // the sesame mode has its own thresholds
             {MergeMode::MergeSesame, 31, 8, 15},
             {MergeMode::MergeWatermelon, 999999, 99, 99}}) {
        std::set<int> seen;
        // The widest range here has nine values, so 300 draws are plenty to hit both ends.
        for (int i = 0; i < 300; ++i) {
            seen.insert(LoseForm::DrawBeatShare(table, c.mode, c.score));
        }
        // std::set is ordered, so its first and last elements are the smallest and largest share
        // drawn. Exact equality shows both that the ends are reachable and that nothing lies
        // outside them.
        EXPECT_EQ(*seen.begin(), c.lo) << c.score;
        EXPECT_EQ(*seen.rbegin(), c.hi) << c.score;
    }
    // One point above 999999 no row matches any more, and the share is 0, the same result as
    // without a table.
    EXPECT_EQ(LoseForm::DrawBeatShare(table, MergeMode::MergeWatermelon, 1000000), 0);
    EXPECT_EQ(LoseForm::DrawBeatShare(nullptr, MergeMode::MergeWatermelon, 10), 0);
}

// --- The screen -----------------------------------------------------------------------------

class GameResultTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(rig.StartGame(), nullptr); }
    // Opens the result; the game states recorded so far are forgotten.
    LoseForm* OpenResult(int score) {
        LoseForm* form = rig.Open<LoseForm>(UIFormId::LoseForm, std::any(LoseData(score)));
        rig.Run(1);
        // One frame has run by now, so states recorded while opening are dropped and the tests see
        // only what the buttons cause.
        rig.board.states.clear();
        return form;
    }
    tavrik::GMUserData& User() { return rig.board.Player().UserData(); }
    float Bar(const char* name) {
        // The slider sits inside a row node that carries its own name plus "Row", so one name
        // builds both parts of the path.
        return rig.Node(std::string("LoseForm/Panel/") + name + "Row/" + name)
            .GetComponent<fw::Slider>()
            ->Value();
    }
    std::string Text(const std::string& path) { return rig.Driver().TextOf("LoseForm/" + path); }
    fw::Vec2 Center(const std::string& path) {
        return rig.Driver().ScreenCenter("LoseForm/" + path);
    }
    std::string HintText() {
        auto* hint = rig.Form<tavrik::HintForm>(UIFormId::HintForm);
        // Gives an empty text when the hint is not open or has no data, so a comparison fails
        // instead of crashing.
        return hint && hint->CacheData() ? hint->CacheData()->HintStr : "";
    }

    GameFormRig rig;
};

TEST_F(GameResultTest, ANewBestCountsUpFillsTheBarsAndShowsTheBadge) {
    User().bestScore = 1000;
    User().mFeiLiaoCount = 64;
    LoseForm* form = OpenResult(1234);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->RewardCount(), 247);
    EXPECT_EQ(Text("ContinueContainer/Reward/Text (1)"), ": 247");
    // Five times the 247 of the plain reward; the button shows the total the video would pay.
    EXPECT_EQ(Text("ContinueContainer/Btn_ReBornBtn/rewardText"), "1235");
    EXPECT_EQ(Text("ContinueContainer/MyFeiLiao/Image/Text"), "64");
    // The best after this game, as the bar and as a number.
    EXPECT_FLOAT_EQ(Bar("Slider_Progres_Best"), 0.49f);
    EXPECT_EQ(Text("Panel/Slider_Progres_BestRow/Text_BestScore"), "最高分 1234");
    EXPECT_FALSE(rig.Shown("LoseForm/Panel/Text_Beat"));
    EXPECT_FALSE(rig.Shown("LoseForm/ContinueContainer/Obj_RestartText"));

    // The checks from here on depend on accumulated time: 0.5 s is in the middle of the count, 0.8
    // s just after the badge appears, 1.8 s after the count has ended and 2.8 s when the restart
    // text is up.
    rig.board.RunSeconds(0.5f);
    const int counted = std::stoi(Text("Panel/Text_Score"));
    EXPECT_GT(counted, 0);
    EXPECT_LT(counted, 1234);
    EXPECT_FALSE(rig.Shown("LoseForm/Panel/Obj_NewRecordIcon"));
    rig.board.RunSeconds(0.3f);
    ASSERT_TRUE(rig.Shown("LoseForm/Panel/Obj_NewRecordIcon"));
    auto* badge = rig.Node("LoseForm/Panel/Obj_NewRecordIcon").GetComponent<fw::Image>();
    // The badge is shown while still mostly transparent and fades in; the same pointer is checked
    // again at the end for full opacity.
    EXPECT_LT(badge->GetAlpha(), 0.5f);

    rig.board.RunSeconds(1.f);
    EXPECT_EQ(Text("Panel/Text_Score"), "1234");
    EXPECT_NEAR(Bar("Slider_Progres_Present"), 0.49f, 1e-5f);
    EXPECT_TRUE(rig.Shown("LoseForm/Panel/Text_Beat"));
    rig.board.RunSeconds(1.f);
    EXPECT_TRUE(rig.Shown("LoseForm/ContinueContainer/Obj_RestartText"));
    EXPECT_NEAR(badge->GetAlpha(), 1.f, 0.01f);
}

TEST_F(GameResultTest, TheGameIsSettledWhenTheResultAppearsSoQuittingLosesNothing) {
    User().bestScore = 1000;
    // Stands for a revive used in this game; settling must bring it back to 0 so that the next
    // game can offer one again.
    rig.Data().SetInt(tavrik::DataNodeKey::RebornTime, 1);
    const int level = User().currentLevel;
    LoseForm* form = OpenResult(1234);
    ASSERT_NE(form, nullptr);
    // No button has been pressed yet, so these changes come from opening the form alone.
    EXPECT_EQ(User().bestScore, 1234);
    EXPECT_EQ(User().currentLevel, level + 1);
    EXPECT_EQ(rig.Data().GetInt(tavrik::DataNodeKey::RebornTime), 0);
    // Saved: the record survives the app stopping right now.
    const auto stored = rig.board.Setting().GetObjectJson("UsetData");
    ASSERT_TRUE(stored.has_value());
    // Reads the stored JSON instead of the object in memory, which would hold the new best even if
    // nothing had been saved.
    EXPECT_EQ(nlohmann::json::parse(*stored).at("bestScore"), 1234);
    // A button settles nothing a second time.
    form->OnContinueClick();
    rig.Run(2);
    EXPECT_EQ(User().currentLevel, level + 1);
}

TEST_F(GameResultTest, RestartSettlesTheGameOnceAndPaysTheFertilizer) {
    User().bestScore = 1000;
    User().mFeiLiaoCount = 10;
    rig.Data().SetInt(tavrik::DataNodeKey::RebornTime, 1);
    const int level = User().currentLevel;
    LoseForm* form = OpenResult(1234);
    ASSERT_NE(form, nullptr);
    // Settling has already put the revive counter back to 0 by this time, so the form must base
    // the offer on the value from before the reset.
    EXPECT_FALSE(rig.Shown("LoseForm/ContinueContainer/Btn_ReBornBtn"))
        << "no five-fold video after a revive";
    // The restart button takes the video button's place instead of leaving a gap.
    EXPECT_NEAR(Center("ContinueContainer/Obj_ReStartCon").y,
                Center("ContinueContainer/Btn_ReBornBtn").y, 0.5f);
    form->OnReStartBtnClick();
    // The second click arrives before any frame has run and must have no effect: the level rises
    // by 1 and the fertilizer by 247 once.
    form->OnReStartBtnClick();
    rig.Run(3);
    EXPECT_FALSE(rig.IsOpen(UIFormId::LoseForm));
    EXPECT_EQ(User().bestScore, 1234);
    EXPECT_EQ(User().currentLevel, level + 1);
    EXPECT_EQ(User().mFeiLiaoCount, 10 + 247);
    EXPECT_EQ(rig.Data().GetInt(tavrik::DataNodeKey::RebornTime), 0);
    // Restart first ends the old game and then starts the next. A double click that got through
    // would add further states here.
    EXPECT_EQ(rig.board.states, (std::vector<GameState>{GameState::Lose, GameState::StartGame}));
    EXPECT_EQ(HintText(), "恭喜！您获得 247 个");

    // Offered again in the next game: the video button is back above the restart button.
    ASSERT_NE(OpenResult(10), nullptr);
    EXPECT_TRUE(rig.Shown("LoseForm/ContinueContainer/Btn_ReBornBtn"));
    // Screen y grows downwards, so a larger value means that the restart button is below the video
    // button, here by more than 50.
    EXPECT_GT(Center("ContinueContainer/Obj_ReStartCon").y,
              Center("ContinueContainer/Btn_ReBornBtn").y + 50.f);
}

TEST_F(GameResultTest, ALowerOrEqualScoreKeepsTheBest) {
    User().bestScore = 500;
    LoseForm* form = OpenResult(500);
    ASSERT_NE(form, nullptr);
    rig.board.RunSeconds(0.8f);
    // The score equals the old best of 500, so the badge appears although the stored value does
    // not change.
    EXPECT_TRUE(rig.Shown("LoseForm/Panel/Obj_NewRecordIcon")) << "equal counts as a record";
    form->OnContinueClick();
    EXPECT_EQ(User().bestScore, 500);

    // The second result starts with a cleared state list, so the check below sees only the effect
    // of its close button.
    form = OpenResult(20);
    ASSERT_NE(form, nullptr);
    rig.board.RunSeconds(0.8f);
    EXPECT_FALSE(rig.Shown("LoseForm/Panel/Obj_NewRecordIcon"));
    form->OnCloseClick();
    rig.Run(3);
    EXPECT_EQ(User().bestScore, 500);
    // Closing ends the game but starts no new one, unlike restart, and leads to the home screen.
    EXPECT_EQ(rig.board.states, std::vector<GameState>{GameState::Lose});
    EXPECT_TRUE(rig.IsOpen(UIFormId::HomeForm));
}

TEST_F(GameResultTest, TheSesameModeKeepsItsOwnBest) {
    rig.board.Player().SetCurrentMergeMode(MergeMode::MergeSesame);
    // The two bests start at different values, so a read or write of the wrong field would show.
    User().bestScore = 10;
    User().sesameBestScore = 300;
    LoseForm* form = OpenResult(400);
    ASSERT_NE(form, nullptr);
    // 400 / 2500 = 0.16, the new sesame best. The old sesame best of 300 would give 0.12, and the
    // other mode's 10 would give 0.
    EXPECT_FLOAT_EQ(Bar("Slider_Progres_Best"), 0.16f);
    form->OnContinueClick();
    EXPECT_EQ(User().sesameBestScore, 400);
    EXPECT_EQ(User().bestScore, 10);
}

TEST_F(GameResultTest, ScoreZeroPaysNothingButStillCongratulates) {
    LoseForm* form = OpenResult(0);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Text("ContinueContainer/Reward/Text (1)"), ": 0");
    EXPECT_EQ(Text("ContinueContainer/Btn_ReBornBtn/rewardText"), "0");
    // Taken after the form has opened, so the comparison covers only what the restart button pays.
    const int fertilizer = User().mFeiLiaoCount;
    form->OnReStartBtnClick();
    rig.Run(3);
    EXPECT_EQ(User().mFeiLiaoCount, fertilizer);
    EXPECT_EQ(HintText(), "恭喜！您获得 0 个");
}

TEST_F(GameResultTest, TheFiveFoldVideoPaysOnceEvenWhenAnotherButtonWasFaster) {
    User().mFeiLiaoCount = 0;
    const int level = User().currentLevel;
    LoseForm* form = OpenResult(100);
    ASSERT_NE(form, nullptr);
    form->OnReBornBtnClick();
    ASSERT_EQ(rig.platform.positions, std::vector<std::string>{"LoseForm_OnReBornBtnClick"});
    rig.platform.Answer(CallBackStatus::CALL_SUCCESS);
    rig.Run(3);
    // A score of 100 is worth 20, and the video pays five times that. The count started at 0, so a
    // plain reward paid on top would show as 120.
    EXPECT_EQ(User().mFeiLiaoCount, 100);
    EXPECT_EQ(User().currentLevel, level + 1);
    // On the platform route the game ends with Lose (the full-screen video is the SDK's).
    EXPECT_EQ(rig.board.states, (std::vector<GameState>{GameState::Lose, GameState::StartGame}));
    EXPECT_EQ(rig.States("VideoInfo17"), (std::vector<std::string>{"1", "2", "3"}));

    // Restart pressed while the video plays: the late success pays nothing more.
    form = OpenResult(100);
    ASSERT_NE(form, nullptr);
    form->OnReBornBtnClick();
    // Restart is pressed while the video request is still open, so the success below reaches a
    // result that has already paid.
    form->OnReStartBtnClick();
    rig.platform.Answer(CallBackStatus::CALL_SUCCESS);
    rig.Run(3);
    // 100 from the first game plus the plain 20 of the second. If the late answer paid as well,
    // another 100 would be added.
    EXPECT_EQ(User().mFeiLiaoCount, 100 + 20);
    // One level for each of the two games; neither the video answer nor the button adds a second
    // one.
    EXPECT_EQ(User().currentLevel, level + 2);
    EXPECT_EQ(rig.board.states, (std::vector<GameState>{GameState::Lose, GameState::StartGame}));
}

TEST_F(GameResultTest, TheFirstTenGamesReportTheirLevel) {
    // The second number is the running total of Level_10 events, not the count per game: game 10
    // sends one, and game 11 leaves it at 1.
    for (const auto& [games, levelEvents] :
         std::vector<std::pair<int, std::size_t>>{{10, 1}, {11, 1}}) {
        User().historyGameTimes = games;
        LoseForm* form = OpenResult(77);
        ASSERT_NE(form, nullptr);
        form->OnContinueClick();
        rig.Run(2);
        EXPECT_EQ(rig.Analytics("Level_10").size(), levelEvents) << games;
    }
    const auto complete = rig.Analytics("AdventureComplete");
    // AdventureComplete has no such limit and is sent for both games, so index 1 is game 11 with
    // its score of 77.
    ASSERT_EQ(complete.size(), 2u);
    EXPECT_EQ(complete[1].value("ThisFraction", ""), "77");
    EXPECT_EQ(complete[1].value("Times", ""), "11");
    EXPECT_EQ(complete[1].value("Type", ""), "1");
    // Rules out that game 11 reported under its own number, which the Level_10 total alone would
    // not reveal.
    EXPECT_TRUE(rig.Analytics("Level_11").empty());
}

}  // namespace
