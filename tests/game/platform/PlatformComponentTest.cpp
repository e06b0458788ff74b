/*
 * Checks how PlatformComponent handles an ad request from ShowAd to its result. A request may be
 * answered at once, by a skip setting, a server condition, an ad already playing or the one-minute
 * limit, or it goes to the bridge with its callback stored under the position. Result messages of
 * the form type#status#position then reach OnVideoAdReward, which calls the callback and restores
 * flag and music, while AdStatusListen takes similar messages and only sends statistics. Most
 * tests use a recording bridge and send these messages themselves; the first uses the game's own
 * bridge and lets time run.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <utility>
#include <vector>

#include "PlatformTestSupport.h"
#include "RecordingBridge.h"
#include "game/platform/PlatformComponent.h"

namespace {

using tavrik::AdsType;
using tavrik::CallBackStatus;
using tavrik::PlatformComponent;

constexpr const char* kHammer = "GameForm_OnBtnHummerClick";

// The (type, status) pairs a callback heard.
struct Heard {
    std::vector<std::pair<AdsType, CallBackStatus>> calls;
    PlatformComponent::CallBack Callback() {
        return [this](std::any type, CallBackStatus status) {
            // The cast throws std::bad_any_cast unless the answer carries exactly an AdsType.
            calls.emplace_back(std::any_cast<AdsType>(type), status);
        };
    }
};

class PlatformComponentTest : public platformtest::PlatformFixture {
protected:
    // The base fixture is set up first, then the global pointer is aimed at the recorded
    // component. A test that uses a component of its own has to redirect the pointer itself.
    void SetUp() override {
        PlatformFixture::SetUp();
        tavrik::GameEntryBase::Platform() = &m_Platform;
    }

    platformtest::RecordedPlatformComponent m_Platform;
};

TEST_F(PlatformComponentTest, RewardVideoWithTheGameBridgeSucceedsHalfASecondLaterOnce) {
    PlatformComponent platform;  // the game's own bridge
    tavrik::GameEntryBase::Platform() = &platform;
    Heard heard;
    platform.ShowAd(AdsType::AT_RewardVideo, kHammer, heard.Callback(), 0.f, 0.f);
    EXPECT_TRUE(platform.IsShowingAd());
    EXPECT_EQ(m_MusicStops, 1);

    // 0.4 s is before the half second and 0.6 s after it, which brackets the moment of the answer.
    Run(0.4);
    EXPECT_TRUE(heard.calls.empty());
    Run(0.2);
    ASSERT_EQ(heard.calls.size(), 1u);
    EXPECT_EQ(heard.calls[0],
              std::make_pair(AdsType::AT_RewardVideo, CallBackStatus::CALL_SUCCESS));
    EXPECT_FALSE(platform.IsShowingAd());
    EXPECT_EQ(m_MusicStarts, 1);
    // The status message of the answer sent the success statistics.
    EXPECT_EQ(Events(tavrik::AnalyticsLog::EventAnalytics()),
              (std::vector<std::string>{"1001", "1003", "adClosedWithAdUnitId"}));

    // Far beyond the delay, to show that the answer does not repeat.
    Run(5.0);
    EXPECT_EQ(heard.calls.size(), 1u);
}

TEST_F(PlatformComponentTest, SecondBlockingRequestFailsAtOnceWhileTheFirstStillCompletes) {
    fwtest::LogCapture log;
    Heard first;
    Heard second;
    m_Platform.ShowAd(AdsType::AT_RewardVideo, kHammer, first.Callback(), 0.f, 0.f);
    m_Platform.ShowAd(AdsType::AT_RewardVideo, "GameForm_OnBtnRiseRedLineClick", second.Callback(),
                      0.f, 0.f);

    // The second request is refused inside ShowAd, before the bridge hears of it, so the bridge
    // still holds a single ad.
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(second.calls[0].second, CallBackStatus::CALL_FALIED);
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "[Tavrik] Ad is playing!"), 1);
    ASSERT_EQ(m_Platform.Bridge().ads.size(), 1u);

    // Type 4 is the reward video and status 1 is success. The position selects the callback, so
    // only the first request is answered and the refused one hears nothing more.
    m_Platform.OnVideoAdReward(std::string("4#1#") + kHammer);
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].second, CallBackStatus::CALL_SUCCESS);
    EXPECT_EQ(second.calls.size(), 1u);

    // Passive ads are never refused, even while a blocking one shows.
    m_Platform.ShowAd(AdsType::AT_RewardVideo, kHammer, first.Callback(), 0.f, 0.f);
    m_Platform.ShowAd(AdsType::AT_Banner_Bottom, "banner", second.Callback(), 0.f, 0.f);
    // The first video, the second video and the banner; the refused request is not among them.
    EXPECT_EQ(m_Platform.Bridge().ads.size(), 3u);
    EXPECT_EQ(second.calls.size(), 1u);
}

TEST_F(PlatformComponentTest, FullScreenVideosAreLimitedToOneAMinute) {
    fwtest::LogCapture log;
    Heard heard;
    // Answers the video whenever it was let through. Otherwise the showing flag would stay set and
    // the next request would be refused for that reason instead of the time limit.
    auto request = [&] {
        m_Platform.ShowAd(AdsType::AT_FullScreenVideo, "1", heard.Callback(), 0.f, 0.f);
        if (m_Platform.IsShowingAd()) {
            m_Platform.OnVideoAdReward("6#1#1");
        }
    };
    // The first one after installation is always allowed.
    request();
    ASSERT_EQ(heard.calls.size(), 1u);
    EXPECT_EQ(heard.calls.back().second, CallBackStatus::CALL_SUCCESS);
    // The time is saved under this key, and the limit is measured from it.
    EXPECT_EQ(tavrik::GMDictionaryData::Instance().GetLong("ShowInterstitial", 0),
              tavrik::GMTimeUtils::CurrentTimeMillis());

    // The waits add up: 30000 and 60000 ms after the first video are refused and 60001 ms is
    // allowed, so the gap must be longer than a minute. That success restarts the count, and 59000
    // ms later is refused again. The refusals do not move the saved time, or 60001 ms would not
    // have been enough.
    struct Case {
        std::int64_t advanceMillis;
        CallBackStatus expected;
    };
    // Each step is measured from the last video that was shown.
    for (const Case& c :
         {Case{30000, CallBackStatus::CALL_FALIED},
          Case{30000, CallBackStatus::CALL_FALIED},  // exactly 60000 ms
          Case{1, CallBackStatus::CALL_SUCCESS}, Case{59000, CallBackStatus::CALL_FALIED}}) {
        AdvanceClock(c.advanceMillis);
        request();
        EXPECT_EQ(heard.calls.back().first, AdsType::AT_FullScreenVideo);
        EXPECT_EQ(heard.calls.back().second, c.expected) << "after " << c.advanceMillis << " ms";
    }
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "[Tavrik] Time is not up"), 3);
    // The first video and the one at 60001 ms; refused requests never reach the bridge.
    EXPECT_EQ(m_Platform.Bridge().ads.size(), 2u);
}

TEST_F(PlatformComponentTest, FullScreenTimeFromAnotherClockInTheFutureDoesNotBlock) {
    // A saved time one day ahead, 86400000 ms, makes the elapsed time negative. Comparing that
    // with a minute alone would block full-screen videos until the clock caught up.
    tavrik::GMDictionaryData::Instance().SetValue(
        "ShowInterstitial",
        static_cast<std::int64_t>(tavrik::GMTimeUtils::CurrentTimeMillis() + 86400000LL));
    Heard heard;
    m_Platform.ShowAd(AdsType::AT_FullScreenVideo, "1", heard.Callback(), 0.f, 0.f);
    // No answer yet means no refusal: the request is waiting at the bridge.
    EXPECT_TRUE(heard.calls.empty());
    EXPECT_EQ(m_Platform.Bridge().ads.size(), 1u);
}

TEST_F(PlatformComponentTest, SkipAdSucceedsBlockingAdsAtOnceButBannersStillGoToTheBridge) {
    m_Config.SkipAd = true;
    fwtest::LogCapture log;
    Heard heard;
    m_Platform.ShowAd(AdsType::AT_RewardVideo, kHammer, heard.Callback(), 0.f, 0.f);
    ASSERT_EQ(heard.calls.size(), 1u);
    EXPECT_EQ(heard.calls[0].second, CallBackStatus::CALL_SUCCESS);
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "[Tavrik] Ad is Skip!"), 1);
    EXPECT_TRUE(m_Platform.Bridge().ads.empty());
    EXPECT_TRUE(EventLines().empty());  // no statistics
    EXPECT_EQ(m_MusicStops, 0);

    m_Platform.ShowAd(AdsType::AT_Banner_Top, "banner", heard.Callback(), 0.f, 0.f);
    // The count stays at one because the banner was really requested and its answer is still to
    // come.
    EXPECT_EQ(heard.calls.size(), 1u);
    ASSERT_EQ(m_Platform.Bridge().ads.size(), 1u);
    EXPECT_EQ(m_Platform.Bridge().ads[0].type, AdsType::AT_Banner_Top);
}

TEST_F(PlatformComponentTest, ServerConditionFiveSucceedsEveryTypeAtOnce) {
    SetConditions({{5, 1}});
    for (int type = 0; type <= 6; ++type) {
        // A fresh recorder for each type, so the count of one proves that this very type was
        // answered, once and inside the call.
        Heard heard;
        m_Platform.ShowAd(static_cast<AdsType>(type), kHammer, heard.Callback(), 0.f, 0.f);
        ASSERT_EQ(heard.calls.size(), 1u) << "type " << type;
        // The answer carries the requested type back, not a fixed one.
        EXPECT_EQ(heard.calls[0],
                  std::make_pair(static_cast<AdsType>(type), CallBackStatus::CALL_SUCCESS));
    }
    EXPECT_TRUE(m_Platform.Bridge().ads.empty());
}

TEST_F(PlatformComponentTest, RewardRequestSendsTheRequestStatisticsBeforeAsking) {
    AddStatisticsRow(2, 1001, 0, "{0}", "");
    AddAdvertisingRow(2, "RewardVideo", kHammer, "锤子");
    // The position is the table id "2", and the publisher event below shows the type and both
    // position names from that row. The empty callback shows that the statistics do not depend on
    // anyone listening.
    m_Platform.ShowAd(AdsType::AT_RewardVideo, "2", {}, 0.f, 0.f);
    const auto events = EventLines();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, "1001");
    EXPECT_EQ(events[0].parameters["label"], "2");
    // The unit id is written as be_null, as the request does not name a unit.
    ASSERT_EQ(m_Platform.Bridge().orlEvents.size(), 1u);
    EXPECT_EQ(m_Platform.Bridge().orlEvents[0],
              std::make_pair(std::string("gt_ad_button_click"),
                             std::string("ad_type|RewardVideo|ad_position|") + kHammer +
                                 "|ad_position_type|锤子|rit_id|be_null"));
}

// What one status message sends: numbered and labelled events in order, publisher events.
struct StatusCase {
    // Read as type#status#position#unit#code#text: "4#7#7#u1#500#timeout" is type 4, status 7,
    // position 7, unit u1, error 500 with its text. The other cases leave the last two fields
    // blank.
    std::string message;
    std::vector<std::string> events;
    std::vector<std::string> publisher;
};

// The same status can mean different statistics by type: status 2 sends 1002 for type 4 but only
// the closing event for type 3, and status 8 sends 1000 for type 4 but 1100 for type 3.
TEST_F(PlatformComponentTest, StatusMessagesSendTheirStatisticsInTableOrder) {
    // Position "7" is an ad-table id, so the publisher events are sent too.
    AddAdvertisingRow(7, "RewardVideo", "RebornForm_OnBtnRebornClick", "复活");
    const std::vector<StatusCase> cases = {
        {"4#1#7#u1##", {"1003", "adClosedWithAdUnitId"}, {"gt_ad_show_end"}},
        {"4#2#7#u1##", {"1002", "adClosedWithAdUnitId"}, {"gt_ad_show_end"}},
        {"3#2#7#u1##", {"adClosedWithAdUnitId"}, {"gt_ad_show_end"}},
        {"4#4#7#u1##", {"1002", "1005"}, {"gt_ad_show_end"}},
        {"4#7#7#u1#500#timeout", {"adErrorWithAdUnitId"}, {}},
        {"4#8#7#u1##", {"1000", "adShowWithAdUnitId"}, {"gt_ad_show"}},
        {"3#8#7#u1##", {"1100", "adShowWithAdUnitId"}, {"gt_ad_show"}},
        {"4#9#7#u1##", {"1004", "adClickedWithAdUnitId"}, {}},
        {"6#10#7#u1##", {"adLoadedWithAdUnitId"}, {}},
        {"4#13#7#u1##", {"1002", "1005"}, {}},
        {"4#14#7#u1##", {"1002", "1005", "adClickSkip"}, {}},
        {"6#14#7#u1##", {"adClickSkip"}, {}},
        {"4#3#7#u1##", {}, {}},
        {"4#0#7#u1##", {}, {}},
        {"4#15#7#u1##", {}, {}},
    };
    for (const StatusCase& c : cases) {
        // Events add up in the files and in the bridge, so both are emptied to leave only what
        // this one message sends.
        std::filesystem::remove_all(m_Dir.Path() / "analytics");
        m_Platform.Bridge().orlEvents.clear();
        m_Platform.AdStatusListen(c.message);
        EXPECT_EQ(Events(tavrik::AnalyticsLog::EventAnalytics()), c.events) << c.message;
        std::vector<std::string> publisher;
        for (const auto& [name, text] : m_Platform.Bridge().orlEvents) {
            publisher.push_back(name);
        }
        EXPECT_EQ(publisher, c.publisher) << c.message;
    }
}

TEST_F(PlatformComponentTest, FailedRewardStatusCarriesPositionUnitAndResult) {
    fwtest::LogCapture log;
    m_Platform.AdStatusListen("4#2#RebornForm_OnBtnRebornClick#u1##");
    const auto events = EventLines();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, "1002");
    EXPECT_EQ(events[0].parameters["label"], "RebornForm_OnBtnRebornClick");
    EXPECT_EQ(events[1].event, "adClosedWithAdUnitId");
    // The key joins the ad type's name and the unit, and the value is the result in words. For an
    // error message the value is built from the code and the text, as in the next check.
    EXPECT_EQ(events[1].parameters["attributes"], (nlohmann::json{{"激励视频-u1", "失败"}}));
    // The position is no ad-table id: only the debug line, no publisher event.
    EXPECT_EQ(log.Count(fw::LogLevel::Info, "[Tavrik] ad info is null"), 1);
    EXPECT_TRUE(m_Platform.Bridge().orlEvents.empty());

    std::filesystem::remove_all(m_Dir.Path() / "analytics");
    m_Platform.AdStatusListen("4#7#pos#u2#500#timeout");
    EXPECT_EQ(EventLines().at(0).parameters["attributes"],
              (nlohmann::json{{"激励视频-u2", "【500】timeout"}}));

    std::filesystem::remove_all(m_Dir.Path() / "analytics");
    m_Platform.AdStatusListen("4#4#pos#u3");  // the error fields may be missing altogether
    const auto cancel = EventLines();
    ASSERT_EQ(cancel.size(), 2u);
    EXPECT_EQ(cancel[1].parameters["attributes"], (nlohmann::json{{"pos", "0"}}));
}

TEST_F(PlatformComponentTest, MessagesWithTooFewOrUnreadableFieldsAreIgnored) {
    Heard heard;
    m_Platform.ShowAd(AdsType::AT_RewardVideo, kHammer, heard.Callback(), 0.f, 0.f);
    std::filesystem::remove_all(m_Dir.Path() / "analytics");  // the request's own statistics
    fwtest::LogCapture log;
    // The first three have fewer than three fields; in the last two the type or the status is not
    // a number.
    for (const char* message :
         {"", "4", "4#1", "x#1#GameForm_OnBtnHummerClick", "4#ok#GameForm_OnBtnHummerClick"}) {
        m_Platform.AdStatusListen(message);
        m_Platform.OnVideoAdReward(message);
    }
    EXPECT_TRUE(heard.calls.empty());
    // The waiting request survives the bad messages: its callback stays uncalled and the flag
    // stays set, so a proper result can still finish it.
    EXPECT_TRUE(m_Platform.IsShowingAd());
    EXPECT_TRUE(EventLines().empty());
    // Five messages, each given to both methods, and each logged once by either.
    EXPECT_EQ(log.Count("unreadable message"), 10);
}

TEST_F(PlatformComponentTest, ResultMessageCallsThePositionsCallbackOnceAndRestartsMusic) {
    fwtest::LogCapture log;
    Heard hammer;
    Heard ladder;
    m_Platform.ShowAd(AdsType::AT_RewardVideo, kHammer, hammer.Callback(), 0.f, 0.f);
    m_Platform.OnVideoAdReward(std::string("4#1#") + kHammer);
    ASSERT_EQ(hammer.calls.size(), 1u);
    EXPECT_EQ(hammer.calls[0],
              std::make_pair(AdsType::AT_RewardVideo, CallBackStatus::CALL_SUCCESS));
    EXPECT_EQ(m_MusicStarts, 1);
    EXPECT_EQ(
        log.Count(fw::LogLevel::Info, std::string("[Tavrik] OnVideoAdReward:") + kHammer + "  1"),
        1);

    // A result without a stored callback only restores the flag and the music.
    m_Platform.OnVideoAdReward(std::string("4#2#") + kHammer);
    // The callback was removed when it was called, so a second result for the same position finds
    // none, yet the music is still started again.
    EXPECT_EQ(hammer.calls.size(), 1u);
    EXPECT_EQ(m_MusicStarts, 2);

    // A newer request for a position replaces the older callback, which is never called.
    m_Platform.ShowAd(AdsType::AT_Banner_Top, "slot", ladder.Callback(), 0.f, 0.f);
    // Banners are not blocked by one another, so both requests go through and the second takes
    // over the position's stored callback.
    m_Platform.ShowAd(AdsType::AT_Banner_Top, "slot", hammer.Callback(), 0.f, 0.f);
    m_Platform.OnVideoAdReward("1#1#slot");
    EXPECT_TRUE(ladder.calls.empty());
    EXPECT_EQ(hammer.calls.size(), 2u);
    EXPECT_EQ(m_MusicStarts, 2);  // banners never stopped it
}

TEST_F(PlatformComponentTest, CallbackMayAskForTheSamePositionAgain) {
    Heard later;
    int firstCalls = 0;
    m_Platform.ShowAd(
        AdsType::AT_RewardVideo, kHammer,
        [&](std::any, CallBackStatus) {
            ++firstCalls;
            // Asks again from inside the answer. This works only if the component has cleared its
            // flag and removed the old callback before calling it; otherwise the request would be
            // refused, or its new callback thrown away with the old one.
            m_Platform.ShowAd(AdsType::AT_RewardVideo, kHammer, later.Callback(), 0.f, 0.f);
        },
        0.f, 0.f);
    m_Platform.OnVideoAdReward(std::string("4#1#") + kHammer);
    EXPECT_EQ(firstCalls, 1);
    // The flag belongs to the new request, so nothing may clear it after the callback returns.
    EXPECT_TRUE(m_Platform.IsShowingAd());
    EXPECT_EQ(m_Platform.Bridge().ads.size(), 2u);
    // The second result must reach the callback stored during the first answer, not the first
    // callback again.
    m_Platform.OnVideoAdReward(std::string("4#1#") + kHammer);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(later.calls.size(), 1u);
}

}  // namespace
