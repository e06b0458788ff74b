/*
 * Checks what passes between PlatformComponent and the bridge beneath it: logins, payments, ads,
 * analytics text and device questions. Some tests use a component with the game's own bridge,
 * which answers by itself; others use a recorded component, whose bridge only notes the requests
 * while the test plays the platform and feeds result text back in. A login or payment callback
 * waits in the component until such a result arrives, is called once and is then forgotten.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "RecordingBridge.h"
#include "game/net/NetValue.h"
#include "game/platform/GamePlatformBridge.h"
#include "game/platform/PlatformComponent.h"

namespace {

using tavrik::CallBackStatus;
using tavrik::PlatformComponent;

class PlatformBridgeTest : public platformtest::PlatformFixture {};

TEST_F(PlatformBridgeTest, LoginAnswersWithTheDeviceIdAsOpenId) {
    PlatformComponent platform;
    std::vector<std::pair<std::string, CallBackStatus>> heard;
    platform.Login([&](std::any data, CallBackStatus status) {
        const auto& login = std::any_cast<const tavrik::NetLoginData&>(data);
        heard.emplace_back(login.OpenId() + "|" + login.NickName(), status);
    });
    // The answer is already there without any time running, so the game's bridge logs in within
    // the call.
    ASSERT_EQ(heard.size(), 1u);
    // Nothing follows the separator because the nickname is empty; only the device id is filled
    // in.
    EXPECT_EQ(heard[0].first, m_Config.DeviceUniqueIdentifier() + "|");
    EXPECT_EQ(heard[0].second, CallBackStatus::CALL_SUCCESS);
    EXPECT_FALSE(platform.HasCallBack("Login"));
}

TEST_F(PlatformBridgeTest, LoginKeepsThePendingCallbackAndReportsBadResultsAsFailures) {
    platformtest::RecordedPlatformComponent platform;
    std::vector<std::string> heard;
    auto record = [&](const char* who) {
        // Notes who was called, whether login data came along, and the status number. A failure
        // reads "first:2" and a success "fourth+object:1".
        return [&heard, who](std::any data, CallBackStatus status) {
            heard.push_back(std::string(who) + (data.has_value() ? "+object" : "") + ":" +
                            std::to_string(static_cast<int>(status)));
        };
    };
    platform.Login(record("first"));
    platform.Login(record("second"));  // a login is pending: this one is not kept
    // Both requests reach the bridge although only the first callback is kept, so the single
    // result below answers "first" and "second" is never called.
    EXPECT_EQ(platform.Bridge().logins, 2);
    platform.LoginData("");
    EXPECT_EQ(heard, (std::vector<std::string>{"first:2"}));

    platform.Login(record("third"));
    platform.LoginData("not json");
    platform.Login(record("fourth"));
    platform.LoginData(R"({"openid":"abc","name":"N"})");
    EXPECT_EQ(heard, (std::vector<std::string>{"first:2", "third:2", "fourth+object:1"}));
}

TEST_F(PlatformBridgeTest, PaymentResultsReachThePendingPaymentCallback) {
    platformtest::RecordedPlatformComponent platform;
    std::vector<std::pair<int, CallBackStatus>> heard;
    auto record = [&](std::any data, CallBackStatus status) {
        // The cast throws std::bad_any_cast unless the value holds exactly an int, so it also
        // checks the type of the answer.
        heard.emplace_back(std::any_cast<int>(data), status);
    };
    platform.ToPay(3, record);
    platform.ToPay(4, record);  // refused at once: the answer could not tell them apart
    EXPECT_EQ(platform.Bridge().payments, (std::vector<int>{3}));
    platform.PaymentReturnData("3#2");
    platform.PaymentReturnData("3#1");  // nobody waits any more
    // The refused payment 4 comes first because it was answered inside ToPay, while 3 had to wait
    // for its result text, where the 2 after the # means failure.
    EXPECT_EQ(heard, (std::vector<std::pair<int, CallBackStatus>>{
                         {4, CallBackStatus::CALL_FALIED}, {3, CallBackStatus::CALL_FALIED}}));

    platform.ToPay(5, record);
    platform.PaymentReturnData("5");  // unreadable: the payment fails
    // Even without a readable status the waiting callback is released and hears its own payment
    // number.
    EXPECT_EQ(heard.back(), std::make_pair(5, CallBackStatus::CALL_FALIED));

    PlatformComponent local;  // the game's bridge pays at once
    local.ToPay(9, record);
    EXPECT_EQ(heard.back(), std::make_pair(9, CallBackStatus::CALL_SUCCESS));
}

TEST_F(PlatformBridgeTest, GameBridgeDefaults) {
    m_Config.ChannelName = "tavrik_store";
    PlatformComponent platform;
    tavrik::PlatformInterface& bridge = platform.Platform();
    EXPECT_EQ(bridge.GetAbTestKeyValue("key", "fallback"), "fallback");
    EXPECT_EQ(platform.GetChannel(), "tavrik_store");
    EXPECT_FALSE(platform.IsIphoneX());
    EXPECT_FALSE(bridge.IsVisitor());
    EXPECT_FALSE(bridge.JoinQQGroup("group"));
    EXPECT_EQ(&platform.Platform(), &bridge);  // made once
}

TEST_F(PlatformBridgeTest, GameBridgeAnswersPendingAdsOnlyWhileItLives) {
    int answers = 0;
    {
        PlatformComponent platform;
        tavrik::GameEntryBase::Platform() = &platform;
        platform.ShowAd(
            tavrik::AdsType::AT_RewardVideo, "pos", [&](std::any, CallBackStatus) { ++answers; },
            0.f, 0.f);
        // The global pointer is cleared before the component leaves the scope, so it does not
        // point at a destroyed object.
        tavrik::GameEntryBase::Platform() = nullptr;
    }
    // Long enough for the bridge's delayed ad answer to have come, had the component's end not
    // removed its timer.
    Run(1.0);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(m_Timer.Count(), 0u);
}

TEST_F(PlatformBridgeTest, OrlEventTextJoinsPairsAndMarksEmptyValues) {
    // Names and values alternate between bars, and an empty value becomes be_null, so the pairs
    // can still be counted off in the joined text.
    EXPECT_EQ(PlatformComponent::OrlEventText({{"ad_type", "a"}, {"rit_id", ""}}),
              "ad_type|a|rit_id|be_null");
    EXPECT_EQ(PlatformComponent::OrlEventText({}), "");

    // Through the game's bridge the event lands in the publisher-analytics file.
    PlatformComponent platform;
    platform.SentOrlEvent("gt_ad_show", {{"ad_type", "a"}, {"rit_id", ""}});
    const auto lines = PublisherLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].event, "gt_ad_show");
    EXPECT_EQ(lines[0].parameters["values"], "ad_type|a|rit_id|be_null");
}

// Leading spaces and letter case do not matter: "  IPAD" is read as "ipa" and matches,
// "iPhone12,3" gives "iph" and does not, and "ip" is too short to match.
TEST_F(PlatformBridgeTest, TabletTestReadsTheFirstThreeLettersOfTheModel) {
    struct Case {
        const char* model;
        bool tablet;
    };
    for (const Case& c :
         {Case{"iPad8,1", true}, Case{"  IPAD", true}, Case{"iPhone12,3", false}, Case{"ip", false},
          Case{"", false}, Case{"x86_64", false}, Case{"ipa", true}}) {
        EXPECT_EQ(PlatformComponent::IsIpadModel(c.model), c.tablet) << c.model;
    }
}

TEST_F(PlatformBridgeTest, CloseAdAndChannelGoToTheBridge) {
    platformtest::RecordedPlatformComponent platform;
    platform.CloseAd(tavrik::AdsType::AT_Banner_Top);
    EXPECT_EQ(platform.Bridge().closed,
              (std::vector<tavrik::AdsType>{tavrik::AdsType::AT_Banner_Top}));
    // These answers differ from those of the game's bridge, which shows that the component asks
    // its bridge instead of deciding itself.
    EXPECT_EQ(platform.GetChannel(), "recorded");
    EXPECT_TRUE(platform.IsIphoneX());
}

}  // namespace
