/*
 * Drives the operations of a started PlayerService and checks that their results reach the store.
 * SetUp installs hooks that write into a log, fills the online reward table and runs InitData, so
 * each test begins with a new player's records. Most checks load the record again through
 * PlayerRecordStore, because the live one would look right even if the save were missing. Some
 * tests write straight into the live records, which saves nothing, to set a start state or to show
 * that an operation saves. Events are compared after DeliverEvents, and the game clock is moved
 * with SetNetTime and Advance.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "PlayerTestSupport.h"
#include "game/player/PlayerRecordStore.h"

namespace {

using tavrik::GMUserData;
using tavrik::PlayerService;

// What the hooks were asked to do.
struct HookLog {
    // Calls are kept in order with their arguments, so a test can compare the whole sequence and
    // notice one too many.
    std::vector<std::tuple<int, int, std::string, std::string>> statistics;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> custom;
    int stopMusic = 0;
};

class PlayerServiceOpsTest : public playertest::PlayerFixture {
protected:
    void SetUp() override {
        // The base set-up comes first: the store and tables used below belong to it.
        PlayerFixture::SetUp();
        tavrik::PlayerServiceHooks hooks;
        // The lambdas reach m_Hooks through this, so a test can empty the log by assigning to
        // m_Hooks without installing the hooks again.
        hooks.statisticsEvent = [this](int id, int idx, const std::string& k,
                                       const std::string& p) {
            m_Hooks.statistics.emplace_back(id, idx, k, p);
        };
        hooks.customEvent = [this](const std::string& name,
                                   const std::map<std::string, std::string>& parameters) {
            m_Hooks.custom.emplace_back(name, parameters);
        };
        hooks.stopMusic = [this] { ++m_Hooks.stopMusic; };
        PlayerService::SetHooks(hooks);
        // Pairs of row id and countdown. The ids stop at 3, which the test of the online rewards
        // relies on to walk past the end.
        SetOnLineRewards({{0, 60}, {1, 300}, {2, 600}, {3, 1200}});
        Service().InitData();
    }

    // The records as a fresh service reads them back from the store.
    template <class T>
    T Reloaded(const char* key) {
        // The result is dereferenced unchecked, so the key must hold a readable record, and T has
        // to be the type stored under that key.
        return *tavrik::PlayerRecordStore::Load<T>(*m_Setting, key);
    }
    GMUserData StoredUser() { return Reloaded<GMUserData>("UsetData"); }

    HookLog m_Hooks;
};

// Each change of the user record reaches the store before the operation returns.
TEST_F(PlayerServiceOpsTest, UserRecordChangesAreStored) {
    struct Case {
        const char* name;
        std::function<void(PlayerService&)> change;
        // One check for two places: it is applied to the live record and to the one loaded from
        // the store.
        std::function<bool(const GMUserData&)> holds;
    };
    // The cases share one service and build on each other, so their order matters: the tree
    // experience is set to 30 and then lowered by 5 to 25. The best score goes from 12 to 3, which
    // shows that SetBestScore stores a lower score too; comparing is left to the caller.
    const std::vector<Case> cases = {
        {"SetTreeExp", [](auto& s) { s.SetTreeExp(30); },
         [](auto& u) { return u.mTreeExp == 30.0f; }},
        {"AddTreeExp", [](auto& s) { s.AddTreeExp(-5); },
         [](auto& u) { return u.mTreeExp == 25.0f; }},
        {"AddADShiFeiCount", [](auto& s) { s.AddADShiFeiCount(-1); },
         [](auto& u) { return u.mADShiFeiCountToday == -1; }},
        {"SetBestScore", [](auto& s) { s.SetBestScore(12); },
         [](auto& u) { return u.bestScore == 12; }},
        {"SetBestScoreLower", [](auto& s) { s.SetBestScore(3); },
         [](auto& u) { return u.bestScore == 3; }},
        {"SetSesameBestScore", [](auto& s) { s.SetSesameBestScore(8); },
         [](auto& u) { return u.sesameBestScore == 8; }},
        {"LevelClear", [](auto& s) { s.LevelClear(); },
         [](auto& u) { return u.currentLevel == 2; }},
        {"AddHistoryGameTime", [](auto& s) { s.AddHistoryGameTime(); },
         [](auto& u) { return u.historyGameTimes == 1; }},
        {"SetHistoryMaxFruit", [](auto& s) { s.SetHistoryMaxFruit(9); },
         [](auto& u) { return u.historyMergeMaxFruit == 9; }},
        {"SetHistoryMinFruit", [](auto& s) { s.SetHistoryMinFruit(2); },
         [](auto& u) { return u.historyMergeMinFruit == 2; }},
        {"AddMergeWatermelonTimes", [](auto& s) { s.AddMergeWatermelonTimes(); },
         [](auto& u) { return u.mergeWatermelonTimes == 1; }},
        {"SetHasMergeWatermelon", [](auto& s) { s.SetHasMergeWatermelon(); },
         [](auto& u) { return u.hasMergeWatermelon; }},
        {"SetHasMergeTwoWatermelon", [](auto& s) { s.SetHasMergeTwoWatermelon(); },
         [](auto& u) { return u.hasMergeTwoWatermelon; }},
        {"SetHasMergeHalfWatermelon", [](auto& s) { s.SetHasMergeHalfWatermelon(); },
         [](auto& u) { return u.hasMergeHalfWatermelon; }},
        {"SetNeedShowPropBtn", [](auto& s) { s.SetNeedShowPropBtn(true); },
         [](auto& u) { return u.mNeedShowPropBtn; }},
        {"SetForeknowState", [](auto& s) { s.SetForeknowState(true); },
         [](auto& u) { return u.mForeknowForm; }},
        {"SetForeknowStateOff", [](auto& s) { s.SetForeknowState(false); },
         [](auto& u) { return !u.mForeknowForm; }},
        {"CompleteGuide", [](auto& s) { s.CompleteGuide(); },
         [](auto& u) { return u.iscompleteGuide; }},
        {"AgreePrivacy", [](auto& s) { s.AgreePrivacy(); },
         [](auto& u) { return u.hasAgreePrivacy; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(Service());
        EXPECT_TRUE(c.holds(Service().UserData()));
        EXPECT_TRUE(c.holds(StoredUser()));
    }
}

TEST_F(PlayerServiceOpsTest, CountsSaturateInsteadOfWrapping) {
    // Written into the live record only. LevelClear would add one to the largest value, so it must
    // stay where it is and still be saved.
    Service().UserData().currentLevel = std::numeric_limits<std::int32_t>::max();
    Service().LevelClear();
    EXPECT_EQ(StoredUser().currentLevel, std::numeric_limits<std::int32_t>::max());
    Service().AddFeiLiaoCount(std::numeric_limits<std::int32_t>::min());
    // The second call is the one that saturates. The first takes the new player's 100 to 100 above
    // the minimum, which still fits; the next would fall far below it.
    Service().AddFeiLiaoCount(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(StoredUser().mFeiLiaoCount, std::numeric_limits<std::int32_t>::min());
}

TEST_F(PlayerServiceOpsTest, PropCountsNeverGoBelowZero) {
    struct Case {
        const char* name;
        // Pointers to the method and to the field it changes, so one loop can cover the three
        // props.
        void (PlayerService::*add)(std::int32_t);
        std::int32_t tavrik::WeaponData::*count;
        std::int32_t num;
        std::int32_t expected;  // from the new player's 1
    };
    // Each case starts from 1. A delta of -3 would give -2 and is held at 0, while adding the
    // largest value would overflow and is held at that maximum.
    const Case cases[] = {
        {"HammerMinus3", &PlayerService::AddHammerNum, &tavrik::WeaponData::hammerNum, -3, 0},
        {"HammerPlus2", &PlayerService::AddHammerNum, &tavrik::WeaponData::hammerNum, 2, 3},
        {"HammerMinus1", &PlayerService::AddHammerNum, &tavrik::WeaponData::hammerNum, -1, 0},
        {"LadderMinus5", &PlayerService::AddRiseRedLineNum, &tavrik::WeaponData::riseRedLineNum, -5,
         0},
        {"ShakeHuge", &PlayerService::AddGravityModelNum, &tavrik::WeaponData::gravityModelNum,
         std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
        {"ShakeMostNegative", &PlayerService::AddGravityModelNum,
         &tavrik::WeaponData::gravityModelNum, std::numeric_limits<std::int32_t>::min(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the start in memory only; the add that follows saves it together with the change.
        Service().WeaponData().*c.count = 1;
        (Service().*c.add)(c.num);
        EXPECT_EQ(Reloaded<tavrik::WeaponData>("WeaponData").*c.count, c.expected);
    }
    Service().SetUseHammer();
    Service().SetUseRiseRedLine();
    Service().SetUseGravityModel();
    Service().SetUseForeKnow();
    // Loaded once after four setters, so a later save that lost an earlier flag would show here.
    const auto weapon = Reloaded<tavrik::WeaponData>("WeaponData");
    EXPECT_TRUE(weapon.hasUseHammer && weapon.hasUseRiseRedLine && weapon.hasUseGravityModel &&
                weapon.hasUseForeKnow);
}

TEST_F(PlayerServiceOpsTest, FertilizerSetsItsRedDotAndTellsTheScreens) {
    struct Case {
        std::int32_t count;
        std::int32_t treeLevel;
        std::int32_t delta;
        std::int32_t expectedCount;
        bool expectedDot;
    };
    // The dot depends on two things after the change: a count above 0 and a tree level below this
    // maximum. Count 8 at level 20 shows none, count 7 at level 19 does.
    m_Config.MaxTreeLevel = 20;
    const Case cases[] = {
        {5, 1, -5, 0, false},   // none left: cleared although the tree can grow
        {5, 20, 3, 8, false},   // tree at its top level
        {0, 1, 1, 1, true},     // some fertilizer, tree can grow
        {10, 19, -3, 7, true},  // one level below the top
        {2, 1, -4, -2, false},  // a negative count shows no dot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " + " + std::to_string(c.delta));
        // Events of the previous case would otherwise add to this one's list and break the exact
        // comparison.
        m_UIChanges.clear();
        Service().UserData().mFeiLiaoCount = c.count;
        Service().UserData().mTreeLevel = c.treeLevel;
        // The dot starts as the opposite of what is expected, so a case cannot pass unless the
        // operation sets it.
        Service().RedPointData().isCanGiveManure = !c.expectedDot;
        Service().AddFeiLiaoCount(c.delta);
        EXPECT_EQ(StoredUser().mFeiLiaoCount, c.expectedCount);
        EXPECT_EQ(Reloaded<tavrik::RedPointData>("RedPointData").isCanGiveManure, c.expectedDot);
        DeliverEvents();
        // Exactly one refresh is expected, whether the dot ends up on or off.
        EXPECT_EQ(m_UIChanges,
                  std::vector<tavrik::UIChangeEvent>{tavrik::UIChangeEvent::RefreshFeiLiao});
    }
}

TEST_F(PlayerServiceOpsTest, ComboAchieveSetsOnlyItsFlagButAlwaysSaves) {
    using Flag = bool GMUserData::*;
    // A null pointer marks a combo without a flag of its own. The values 4 and 9 lie just outside
    // the range 5 to 8 that has flags.
    const std::vector<std::pair<int, Flag>> cases = {{4, nullptr},
                                                     {9, nullptr},
                                                     {0, nullptr},
                                                     {5, &GMUserData::hasComboFive},
                                                     {6, &GMUserData::hasComboSix},
                                                     {7, &GMUserData::hasComboSeven},
                                                     {8, &GMUserData::hasComboEight}};
    const Flag all[] = {&GMUserData::hasComboFive, &GMUserData::hasComboSix,
                        &GMUserData::hasComboSeven, &GMUserData::hasComboEight};
    for (const auto& [combo, flag] : cases) {
        SCOPED_TRACE(combo);
        // Flags set by earlier combos would stay on, so they are cleared to see what this combo
        // alone sets.
        for (Flag f : all) {
            Service().UserData().*f = false;
        }
        // A change made in memory only: it reaches the store with the combo's save.
        Service().UserData().stamina = combo;
        Service().ComboAchieve(combo);
        const GMUserData stored = StoredUser();
        EXPECT_EQ(stored.stamina, combo);
        for (Flag f : all) {
            // For a combo without a flag the comparison is false for each field, so none of the
            // four may be set.
            EXPECT_EQ(stored.*f, f == flag);
        }
    }
}

TEST_F(PlayerServiceOpsTest, SwitchesToggleAndReport) {
    struct Case {
        const char* name;
        void (PlayerService::*toggle)();
        bool GMUserData::*field;
        // The id the switch reports to the statistics hook, one for each switch.
        int eventId;
        bool stopsMusic;
    };
    const Case cases[] = {
        {"Music", &PlayerService::ChangeMusicState, &GMUserData::mGameMusic, 8000, true},
        {"Sound", &PlayerService::ChangeSoundState, &GMUserData::mGameSoundEffect, 8001, false},
        {"Shake", &PlayerService::ChangeShakeState, &GMUserData::mGameShake, 8002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log so that each switch is checked against its own calls only.
        m_Hooks = {};
        (Service().*c.toggle)();  // on -> off
        EXPECT_FALSE(StoredUser().*c.field);
        // Only switching the music off stops it. The count is still 1 after switching it on again,
        // so that direction must not call the hook.
        EXPECT_EQ(m_Hooks.stopMusic, c.stopsMusic ? 1 : 0);
        (Service().*c.toggle)();  // off -> on
        EXPECT_TRUE(StoredUser().*c.field);
        EXPECT_EQ(m_Hooks.stopMusic, c.stopsMusic ? 1 : 0);
        using S = std::tuple<int, int, std::string, std::string>;
        // The last text is the state after the change: "0" when switched off, "1" when switched on
        // again.
        EXPECT_EQ(m_Hooks.statistics, (std::vector<S>{S{c.eventId, 0, "SettingForm", "0"},
                                                      S{c.eventId, 0, "SettingForm", "1"}}));
    }
}

TEST_F(PlayerServiceOpsTest, TreeLevelIsReportedToAnalytics) {
    Service().AddTreeLevel(2);
    EXPECT_EQ(StoredUser().mTreeLevel, 3);
    ASSERT_EQ(m_Hooks.custom.size(), 1u);
    EXPECT_EQ(m_Hooks.custom[0].first, "DevelopmentProgress1");
    // The report carries the level reached, as text, and not the step: 1 plus 2 gives "3".
    EXPECT_EQ(m_Hooks.custom[0].second, (std::map<std::string, std::string>{{"MaxTree", "3"}}));
}

TEST_F(PlayerServiceOpsTest, HooksAreOptional) {
    // Replaces the hooks from SetUp with unset ones. The two operations below would use stopMusic,
    // statisticsEvent and customEvent, so they have to skip a hook that is not set and still save.
    PlayerService::SetHooks({});
    Service().ChangeMusicState();
    Service().AddTreeLevel(1);
    EXPECT_FALSE(StoredUser().mGameMusic);
    EXPECT_EQ(StoredUser().mTreeLevel, 2);
}

TEST_F(PlayerServiceOpsTest, RedDotsAreStoredAndOnlySignInFiresAnEvent) {
    Service().SetRedPointSignIn(true);
    Service().SetRedPointOnlineReward(true);
    Service().SetRedPointGiveManure(true);
    // Switches the sign-in dot off again, so the store ends with false while the event list must
    // show both changes in order.
    Service().SetRedPointSignIn(false);
    const auto dots = Reloaded<tavrik::RedPointData>("RedPointData");
    EXPECT_FALSE(dots.isHaveSignIn);
    EXPECT_TRUE(dots.isCanGetOnlineReward);
    EXPECT_TRUE(dots.isCanGiveManure);
    DeliverEvents();
    using E = std::pair<tavrik::RedPointEvent, bool>;
    // The online reward and fertilizer dots changed too, but only the two sign-in changes may
    // appear.
    EXPECT_EQ(m_RedPoints, (std::vector<E>{E{tavrik::RedPointEvent::SignReward, true},
                                           E{tavrik::RedPointEvent::SignReward, false}}));
}

TEST_F(PlayerServiceOpsTest, OnlineRewardsWalkTheTableAndKeepTheCountdownPastItsEnd) {
    Service().ReSetOnLineReward();
    auto time = Reloaded<tavrik::PlayerTimeData>("PlayerTimeData");
    EXPECT_EQ(time.currentOnLineRewardID, 0);
    EXPECT_EQ(time.lastOnLineCountDown, 60);
    // Each call raises the id by one and takes the countdown of the row with the new id. Ids 4 and
    // 5 have no row, so the 1200 of id 3 stays while the id goes on rising.
    const std::pair<int, int> steps[] = {{1, 300}, {2, 600}, {3, 1200}, {4, 1200}, {5, 1200}};
    for (const auto& [id, countDown] : steps) {
        SCOPED_TRACE(id);
        Service().GetOnLineReward();
        time = Reloaded<tavrik::PlayerTimeData>("PlayerTimeData");
        EXPECT_EQ(time.currentOnLineRewardID, id);
        EXPECT_EQ(time.lastOnLineCountDown, countDown);
    }
    // The id stands at 5, past the end of the table. With row 0 present the refresh starts over at
    // id 0 with its countdown of 60.
    Service().RefreshOnLineReward();
    time = Reloaded<tavrik::PlayerTimeData>("PlayerTimeData");
    EXPECT_EQ(time.currentOnLineRewardID, 0);
    EXPECT_EQ(time.lastOnLineCountDown, 60);

    // Without a row 0 the reset still restarts the ids but leaves the countdown.
    SetOnLineRewards({{1, 300}});
    Service().PlayerTimeData().currentOnLineRewardID = 3;
    // A value that no row holds, so finding 17 afterwards proves the countdown was left alone and
    // not taken from the table.
    Service().PlayerTimeData().lastOnLineCountDown = 17;
    Service().ReSetOnLineReward();
    time = Reloaded<tavrik::PlayerTimeData>("PlayerTimeData");
    EXPECT_EQ(time.currentOnLineRewardID, 0);
    EXPECT_EQ(time.lastOnLineCountDown, 17);
    // Set in memory only, while the store still holds the 0 of the reset. Reading 2 back therefore
    // shows that the refresh saved without changing the id.
    Service().PlayerTimeData().currentOnLineRewardID = 2;
    Service().RefreshOnLineReward();  // no row 0: unchanged, but saved
    EXPECT_EQ(Reloaded<tavrik::PlayerTimeData>("PlayerTimeData").currentOnLineRewardID, 2);
}

TEST_F(PlayerServiceOpsTest, SignInRecordsTheGameClockAndCountsTheCycle) {
    tavrik::GMTimeUtils::SetNetTime(
        tavrik::GMDateTime::FromCalendar(2027, 1, 5, 23, 59, 58).UnixSeconds());
    Service().RefreshSignData();
    // Two calls in the same second count two days. RefreshSignData does not check the date, so its
    // caller must decide whether a sign-in is due.
    Service().RefreshSignData();
    auto time = Reloaded<tavrik::PlayerTimeData>("PlayerTimeData");
    EXPECT_EQ(time.lastSignTime, "2027-01-05 23:59:58");
    EXPECT_EQ(time.currentSignDay, 2);
    // The stored text must parse back to the same moment, or later comparisons with the sign-in
    // time would fail.
    EXPECT_EQ(*tavrik::GMTimeUtils::TryParseDateTime(time.lastSignTime),
              tavrik::GMDateTime::FromCalendar(2027, 1, 5, 23, 59, 58));
    Service().ReSetSignDay();
    EXPECT_EQ(Reloaded<tavrik::PlayerTimeData>("PlayerTimeData").currentSignDay, 0);
}

TEST_F(PlayerServiceOpsTest, DailyAdFertilizerRefillsOncePerCalendarDay) {
    m_Config.ADShiFeiCount = 3;
    // The day's amount is set to 0 so that a refill to 3 can be told from a value that was there
    // before.
    Service().UserData().mADShiFeiCountToday = 0;

    // Without network time the day is not known, so neither the count nor the refill time may
    // change.
    Service().RefreshADShiFeiCountToday();  // no network time: nothing
    EXPECT_EQ(Service().UserData().mADShiFeiCountToday, 0);
    EXPECT_EQ(StoredUser().mLastADShiFeiCountTodayRefreshTime, "");

    tavrik::GMTimeUtils::SetNetTime(
        tavrik::GMDateTime::FromCalendar(2027, 3, 1, 23, 0, 0).UnixSeconds());
    Service().RefreshADShiFeiCountToday();
    // The refill time was still empty, which counts as another day, so the first call with a known
    // time fills the count.
    EXPECT_EQ(StoredUser().mADShiFeiCountToday, 3);
    EXPECT_EQ(StoredUser().mLastADShiFeiCountTodayRefreshTime, "2027-03-01 23:00:00");

    // Uses up the day's 3, leaving 0, so a second refill on the same day would show.
    Service().AddADShiFeiCount(-3);
    Advance(3599);  // 23:59:59, the same day: used up stays used up
    Service().RefreshADShiFeiCountToday();
    EXPECT_EQ(StoredUser().mADShiFeiCountToday, 0);

    Service().AddADShiFeiCount(1);
    // Only two seconds later, but past midnight: the calendar date decides, not the time elapsed.
    // The count is 1 by now, so adding would give 4, while filling gives 3.
    Advance(2);  // 00:00:01 the next day: filled, not added
    Service().RefreshADShiFeiCountToday();
    EXPECT_EQ(StoredUser().mADShiFeiCountToday, 3);
    EXPECT_EQ(StoredUser().mLastADShiFeiCountTodayRefreshTime, "2027-03-02 00:00:01");

    // A refill time that cannot be read counts as another day.
    Service().UserData().mLastADShiFeiCountTodayRefreshTime = "yesterday-ish";
    Service().UserData().mADShiFeiCountToday = 1;
    Service().RefreshADShiFeiCountToday();
    EXPECT_EQ(StoredUser().mADShiFeiCountToday, 3);
    // The refill writes the current time over the unreadable text, so the next call has a date to
    // compare with.
    EXPECT_EQ(StoredUser().mLastADShiFeiCountTodayRefreshTime, "2027-03-02 00:00:01");
}

TEST_F(PlayerServiceOpsTest, FruitBagChangesOnlyAnExistingEntry) {
    // A new player has no bag. The call is ignored and must not create one.
    Service().ChangeFruitNum(3, -1);  // no bag
    EXPECT_FALSE(m_Setting->HasSetting("PlayerFruitData"));

    tavrik::PlayerFruitData bag;
    // Fruit 3 is listed twice, to show which of the two entries a change goes to.
    bag.MyFruit = {{3, 2}, {5, 1}, {3, 9}};
    Service().SetPlayerFruitData(bag);
    Service().ChangeFruitNum(4, -1);  // no entry
    // Still nothing in the store: SetPlayerFruitData only changes memory, and a change that finds
    // no entry does not save.
    EXPECT_FALSE(m_Setting->HasSetting("PlayerFruitData"));

    Service().ChangeFruitNum(3, -1);
    const auto stored = Reloaded<tavrik::PlayerFruitData>("PlayerFruitData");
    // The first match takes the change, so 2 becomes 1 and the later entry with 9 stays. This
    // successful change also saves the whole bag.
    EXPECT_EQ(stored.MyFruit, (std::vector<tavrik::FruitData>{{3, 1}, {5, 1}, {3, 9}}));
    EXPECT_EQ(Service().PlayerFruitData()->MyFruit[0].FruitNums, 1);
}

TEST_F(PlayerServiceOpsTest, RunValuesStartFreshAndCheckPointsAnswerZeroOutOfRange) {
    // These values describe the current run. They are checked right after InitData, before an
    // operation has touched them.
    EXPECT_EQ(Service().CurrentMergeMode(), tavrik::MergeMode::MergeWatermelon);
    EXPECT_EQ(Service().MaxFruitID(), 1);
    EXPECT_EQ(Service().MinFruitID(), 1);
    EXPECT_FALSE(Service().IsShakeState());
    EXPECT_EQ(Service().GetPlayerId(), "");

    Service().AddCheckPoint({1.f, 2.f, 3.f});
    Service().AddCheckPoint({4.f, 5.f, 6.f});
    EXPECT_EQ(Service().GetCheckPointByIndex(1).y, 5.f);
    // Index 2 is the first one past the two points, 99 is far beyond, and -1 lies before the
    // start. The answer is the zero vector, which a caller cannot tell from a real point at the
    // origin.
    for (int index : {2, 99, -1}) {
        const fw::Vec3 p = Service().GetCheckPointByIndex(index);
        EXPECT_TRUE(p.x == 0.f && p.y == 0.f && p.z == 0.f) << index;
    }
    Service().ClearCheckPoint();
    EXPECT_TRUE(Service().CheckPointList().empty());
}

}  // namespace
