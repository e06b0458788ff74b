/*
 * Drives TimeRepeat one tick at a time and checks what it does to the player's stored times, the
 * online reward countdown and the red point events. The hooks passed to it are lambdas over the
 * fixture's counters and one flag, so calls towards the platform become numbers a test can
 * compare. A test sets the clock with SetNow, writes a starting state into the player service,
 * ticks, and then reads the service, the settings store or Fired. A test that leaves out SetNow
 * runs without server time, where a tick only asks for it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/GMTimeUtils.h"
#include "game/player/PlayerTestSupport.h"
#include "game/shell/TimeRepeat.h"

namespace {

using tavrik::GMDateTime;
using tavrik::GMTimeUtils;
using tavrik::RedPointEvent;
using tavrik::TimeRepeat;

// The tick against a loaded player service, the game clock set to server times of our choice.
class TimeRepeatTest : public playertest::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        SetOnLineRewards({{0, 60}, {1, 300}});
        // With four rewards a day, a currentOnLineRewardID of 4 means that all of them are
        // collected; the tests below rely on this.
        m_Config.OnLineRewardNum = 4;
        Service().InitData();
        m_Hooks.initCommandHandler = [this] { ++m_InitCommandHandler; };
        m_Hooks.initSdk = [this] { ++m_InitSdk; };
        m_Hooks.isLoadAndShowAd = [this] { return m_LoadAndShowAd; };
        m_Hooks.clearLoadAndShowAd = [this] { m_LoadAndShowAd = false; };
        m_Hooks.enterForeground = [this] { ++m_EnterForeground; };
    }

    // Server time: that calendar time in UTC+8.
    static void SetNow(int year, int month, int day, int hour = 12) {
        GMTimeUtils::SetNetTime(GMDateTime::FromCalendar(year, month, day, hour).UnixSeconds());
    }
    // Shares the default hour with SetNow, so Text(2027, 3, 5) is exactly what the tick stores
    // after SetNow(2027, 3, 5).
    static std::string Text(int year, int month, int day, int hour = 12) {
        return GMTimeUtils::FormatDateTime(GMDateTime::FromCalendar(year, month, day, hour));
    }
    // Red points fired by the tick (delivered).
    int Fired(RedPointEvent which) {
        // Events are queued until delivered, so counting before this would miss those of the
        // latest tick.
        DeliverEvents();
        int n = 0;
        for (const auto& [e, show] : m_RedPoints) {
            n += e == which && show ? 1 : 0;
        }
        // Drops the events of the other kinds too: each call covers only the time since the last
        // one, and a second kind cannot be asked about afterwards.
        m_RedPoints.clear();
        return n;
    }

    tavrik::TimeRepeatHooks m_Hooks;
    int m_InitCommandHandler = 0;
    int m_InitSdk = 0;
    int m_EnterForeground = 0;
    bool m_LoadAndShowAd = false;
};

TEST_F(TimeRepeatTest, WithoutServerTimeTheTickOnlyAsksForIt) {
    TimeRepeat tick(m_Hooks);
    const std::string before = Service().UserData().mLastOfflineTime;
    tick.Tick();
    tick.Tick();
    EXPECT_EQ(m_InitCommandHandler, 2);
    EXPECT_EQ(Service().UserData().mLastOfflineTime, before);
    EXPECT_EQ(Fired(RedPointEvent::SignReward), 0);
}

TEST_F(TimeRepeatTest, ANewPlayerGetsTodayAndTheSignInReminderOnTheFirstTick) {
    SetNow(2027, 3, 5);
    TimeRepeat tick(m_Hooks);
    tick.Tick();
    EXPECT_EQ(Service().UserData().mLastOfflineTime, Text(2027, 3, 5));
    EXPECT_EQ(Fired(RedPointEvent::SignReward), 1);
    EXPECT_EQ(m_InitCommandHandler, 0);
}

TEST_F(TimeRepeatTest, TheOnlineCountdownRunsOutAndThenRemindsEverySecond) {
    SetNow(2027, 3, 5);
    // An earlier hour of the same day, so that the tick sees no new day and leaves the countdown
    // of 3 in place.
    Service().UserData().mLastOfflineTime = Text(2027, 3, 5, 8);
    Service().PlayerTimeData().lastSignTime = Text(2027, 3, 5, 9);  // signed in today
    Service().PlayerTimeData().lastOnLineCountDown = 3;
    TimeRepeat tick(m_Hooks);
    std::vector<int> reminders;
    for (int i = 0; i < 6; ++i) {
        tick.Tick();
        reminders.push_back(Fired(RedPointEvent::OnLineReward));
    }
    // Ticks one to three take the countdown from 3 to 0 without a reminder; from the fourth on it
    // is already 0, and each tick reminds.
    EXPECT_EQ(reminders, (std::vector<int>{0, 0, 0, 1, 1, 1}));
    EXPECT_TRUE(Service().RedPointData().isCanGetOnlineReward);

    // All of today's rewards collected: no countdown, no reminder.
    Service().PlayerTimeData().currentOnLineRewardID = 4;
    Service().PlayerTimeData().lastOnLineCountDown = 2;
    tick.Tick();
    EXPECT_EQ(Service().PlayerTimeData().lastOnLineCountDown, 2);
    EXPECT_EQ(Fired(RedPointEvent::OnLineReward), 0);
}

TEST_F(TimeRepeatTest, ANewDayRestartsTheOnlineRewardsOnce) {
    SetNow(2027, 3, 6, 0);
    // Only an hour before the current time but on the previous date: the calendar day decides, not
    // the hours passed.
    Service().UserData().mLastOfflineTime = Text(2027, 3, 5, 23);
    Service().PlayerTimeData().lastSignTime = Text(2027, 3, 6, 0);
    Service().PlayerTimeData().currentOnLineRewardID = 4;
    TimeRepeat tick(m_Hooks);
    tick.Tick();
    EXPECT_EQ(Service().UserData().mLastOfflineTime, Text(2027, 3, 6, 0));
    EXPECT_EQ(Service().PlayerTimeData().currentOnLineRewardID, 0);
    // The 60 seconds of reward 0 from SetUp, still whole: the tick that restarts the day does not
    // count down as well.
    EXPECT_EQ(Service().PlayerTimeData().lastOnLineCountDown, 60);
    // Reads the settings store, which shows that the tick saved the record and did not just change
    // it in memory.
    EXPECT_EQ(Stored("UsetData")->at("mLastOfflineTime"), Text(2027, 3, 6, 0));
    // The next tick is on the same day again: it counts down instead.
    tick.Tick();
    EXPECT_EQ(Service().PlayerTimeData().lastOnLineCountDown, 59);
}

TEST_F(TimeRepeatTest, TheSignInReminderComparesTheWholeDate) {
    const struct {
        int month, day;
        int reminders;
    } cases[] = {
        {3, 5, 0},  // signed in today
        {4, 5, 1},  // the same day number a month later is another day
        {3, 6, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "-" + std::to_string(c.day));
        SetNow(2027, c.month, c.day, 18);
        // Keeps the last offline time on the current day in each case, so only lastSignTime can
        // make the difference.
        Service().UserData().mLastOfflineTime = Text(2027, c.month, c.day, 7);
        Service().PlayerTimeData().lastSignTime = Text(2027, 3, 5, 9);
        TimeRepeat tick(m_Hooks);
        tick.Tick();
        EXPECT_EQ(Fired(RedPointEvent::SignReward), c.reminders);
    }
}

TEST_F(TimeRepeatTest, AnEmptyOrUnreadableStoredTimeReadsAsNoOfflineTime) {
    // A signed-in player whose stored time is missing or damaged: the tick starts today afresh
    // and keeps counting and reminding, every second.
    for (const std::string stored : {"", "garbage"}) {
        SCOPED_TRACE("'" + stored + "'");
        SetNow(2027, 3, 5);
        Service().UserData().mLastOfflineTime = stored;
        Service().PlayerTimeData().lastSignTime = Text(2027, 3, 1);
        Service().PlayerTimeData().currentOnLineRewardID = 0;
        Service().PlayerTimeData().lastOnLineCountDown = 5;
        TimeRepeat tick(m_Hooks);
        tick.Tick();
        tick.Tick();
        EXPECT_EQ(Service().UserData().mLastOfflineTime, Text(2027, 3, 5));
        // Two ticks take 5 to 3. Had the unreadable time been taken for a new day, the countdown
        // would have restarted from 60 instead.
        EXPECT_EQ(Service().PlayerTimeData().lastOnLineCountDown, 3);
        EXPECT_EQ(Fired(RedPointEvent::SignReward), 2);
    }
}

TEST_F(TimeRepeatTest, StartTicksAtOnceThenEverySecondOfGameTime) {
    // No server time is set here, so each tick calls initCommandHandler once and that counter
    // counts the ticks.
    TimeRepeat tick(m_Hooks);
    m_Config.ADSetting = tavrik::ADSetting::Kinaro;
    tick.Start();
    EXPECT_EQ(m_InitCommandHandler, 1);
    EXPECT_EQ(m_InitSdk, 1);
    // 150 frames at 60 a second make 2.5 s, which passes the 1 s and 2 s marks but stops short of
    // the third.
    for (int frame = 1; frame <= 150; ++frame) {
        m_Timer.Update(frame / 60.0, frame / 60.0);
    }
    EXPECT_EQ(m_InitCommandHandler, 3);  // at 0 s, 1 s and 2 s

    TimeRepeat other(m_Hooks);
    m_Config.ADSetting = tavrik::ADSetting::OneSDK;
    other.Start();
    EXPECT_EQ(m_InitSdk, 1);  // not on the other route
}

TEST_F(TimeRepeatTest, ForegroundAfterTheSdksOwnAdDoesNotAskThePlatform) {
    TimeRepeat tick(m_Hooks);
    m_Config.ADSetting = tavrik::ADSetting::Kinaro;
    m_LoadAndShowAd = true;
    // The flag is used up by the first return to the foreground, so it holds back one call of
    // enterForeground and the next return goes through.
    tick.OnForeground();
    EXPECT_FALSE(m_LoadAndShowAd);
    EXPECT_EQ(m_EnterForeground, 0);
    tick.OnForeground();  // after the home key
    EXPECT_EQ(m_EnterForeground, 1);
    m_Config.ADSetting = tavrik::ADSetting::OneSDK;
    tick.OnForeground();
    EXPECT_EQ(m_EnterForeground, 1);
    m_Config.ADSetting = tavrik::ADSetting::Kinaro;
    // An exception from the hook has to stay inside OnForeground.
    m_Hooks.enterForeground = [] { throw std::runtime_error("bridge gone"); };
    TimeRepeat throwing(m_Hooks);
    EXPECT_NO_THROW(throwing.OnForeground());
}

TEST_F(TimeRepeatTest, BackgroundAndQuitStoreTheGameTimeButNeverAnEmptyOne) {
    // Without the server's time the last known time stays.
    m_Setting->SetString(TimeRepeat::kOfflineTimeKey, Text(2027, 3, 4));
    Service().UserData().mLastOfflineTime = Text(2027, 3, 4);
    // Puts the known time into the store first, so the check after OnQuit has a record to compare
    // with.
    Service().SaveUserData();
    TimeRepeat tick(m_Hooks);
    tick.OnBackground();
    tick.OnQuit();
    EXPECT_EQ(m_Setting->GetString(TimeRepeat::kOfflineTimeKey), Text(2027, 3, 4));
    EXPECT_EQ(Service().UserData().mLastOfflineTime, Text(2027, 3, 4));
    EXPECT_EQ(Stored("UsetData")->at("mLastOfflineTime"), Text(2027, 3, 4));

    SetNow(2027, 3, 5, 10);
    // Going to the background writes the time under kOfflineTimeKey; the user record is checked
    // only after OnQuit.
    tick.OnBackground();
    EXPECT_EQ(m_Setting->GetString(TimeRepeat::kOfflineTimeKey), Text(2027, 3, 5, 10));
    tick.OnQuit();
    EXPECT_EQ(Stored("UsetData")->at("mLastOfflineTime"), Text(2027, 3, 5, 10));
}

}  // namespace
