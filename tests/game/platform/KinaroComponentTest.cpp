/*
 * Tests the publisher ad bridge against a hand-driven SDK: what it sends at start, when it loads
 * and shows videos, who gets paid, and how the game is silenced and restored around an ad. A test
 * starts the bridge, answers its load, requests a video and then plays SDK events, reading the
 * outcome from counters and from the fake's records. The second fixture adds a real app and sound
 * component, because mute flags and time scale can be seen only there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeKinaroSdk.h"
#include "PlatformTestSupport.h"
#include "framework/app/App.h"
#include "framework/audio/SoundComponent.h"
#include "game/platform/KinaroComponent.h"
#include "game/platform/PlatformComponent.h"
#include "game/platform/RewardedVideo.h"
#include "game/shell/ADSetting.h"

namespace {

using platformtest::FakeKinaroSdk;
using tavrik::KinaroAdHandle;
using tavrik::KinaroComponent;

class KinaroComponentTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        auto sdk = std::make_unique<FakeKinaroSdk>();
        // The plain pointer is taken before ownership moves into the component, and it is good
        // only as long as that component lives.
        m_Sdk = sdk.get();
        m_Kinaro = std::make_unique<KinaroComponent>(std::move(sdk));
        // The platform component and the rewarded video entry point are not handed the bridge in
        // these tests; they find it through this registry.
        tavrik::PlatformRegistry::Kinaro() = m_Kinaro.get();
        // The app id and the carrier key share the word SECRET, so a single search of the log
        // finds a leak of either.
        m_Config.KinaroSdkSettings["AppId"] = "SECRET-APP-ID";
        m_Config.KinaroSdkSettings["CompanyName"] = "Tavrik Games";
        m_Config.KinaroSdkSettings["CarrierAppKey2"] = "SECRET-CARRIER-KEY";
        m_Config.KinaroSdkSettings["RewardVideoCodeId"] = "900000001";
        m_Config.KinaroSdkSettings["FullScreenVideoCodeId"] = "900000002";
        m_Config.KinaroSdkSettings["SplashAdCodeId"] = "900000003";
    }
    void TearDown() override {
        // The registry lets go of the bridge before the bridge is destroyed.
        tavrik::PlatformRegistry::Init();
        m_Kinaro.reset();
        PlatformFixture::TearDown();
    }

    // SDK started, both videos asked for.
    void Started() {
        // The order matters: InitSDK registers the listener that ReportStarted calls, and only
        // that report sends the two loads.
        m_Kinaro->InitSDK();
        m_Sdk->ReportStarted();
    }
    // Started with a reward video held; returns its handle.
    KinaroAdHandle WithReward() {
        Started();
        return m_Sdk->LoadReward();
    }
    // A reward request whose outcomes are counted.
    void Request() {
        m_Kinaro->ShowRewardAd([this] { ++m_Successes; }, [this] { ++m_Failures; });
    }

    FakeKinaroSdk* m_Sdk = nullptr;
    std::unique_ptr<KinaroComponent> m_Kinaro;
    int m_Successes = 0;
    int m_Failures = 0;
};

TEST_F(KinaroComponentTest, StartPassesTheSettingsWithoutLoggingThem) {
    fwtest::LogCapture log;
    m_Config.Channel = tavrik::ChannelSetting::tap;
    m_Kinaro->InitSDK();
    ASSERT_EQ(m_Sdk->starts, 1);
    EXPECT_EQ(m_Sdk->config.appId, "SECRET-APP-ID");
    EXPECT_EQ(m_Sdk->config.appName, "Fruvia_android_tap");
    EXPECT_EQ(m_Sdk->config.channel, "tap");
    EXPECT_EQ(m_Sdk->config.companyName, "Tavrik Games");
    // Three logins are passed although only one key was set. The settings count from 1 and the
    // list from 0, so "CarrierAppKey2" lands at index 1.
    ASSERT_EQ(m_Sdk->config.carrierLogins.size(), 3u);
    EXPECT_EQ(m_Sdk->config.carrierLogins[1].appKey, "SECRET-CARRIER-KEY");
    EXPECT_EQ(m_Sdk->config.privacyPolicyUpdateDate, "2021-01-29");
    EXPECT_FALSE(m_Sdk->config.debug);
    EXPECT_EQ(m_Sdk->performanceAgents, 1);
    // The start line is expected at error level, not info.
    EXPECT_EQ(log.Count(fw::LogLevel::Error, "Kinaro-----------初始化开始"), 1);
    ASSERT_NE(m_Sdk->privacy, nullptr);
    EXPECT_EQ(m_Sdk->privacy->OnPrivacyAgreed(), KinaroComponent::PrivacyPermissions());

    // The start report and a load run before the search, so the lines they write are covered too.
    m_Sdk->ReportStarted();
    m_Sdk->LoadReward();
    EXPECT_EQ(log.Count("SECRET"), 0);

    struct Case {
        tavrik::ChannelSetting channel;
        const char* name;
        const char* text;
    };
    // The qemt channel adds no suffix to the app name while mi does. The cast value 9 gets the
    // same two names as qemt.
    for (const Case& c : {Case{tavrik::ChannelSetting::qemt, "Fruvia_android", "qemt"},
                          Case{tavrik::ChannelSetting::mi, "Fruvia_android_mi", "mi"},
                          Case{static_cast<tavrik::ChannelSetting>(9), "Fruvia_android", "qemt"}}) {
        EXPECT_EQ(KinaroComponent::AppNameFor(c.channel), c.name);
        EXPECT_EQ(KinaroComponent::ChannelFor(c.channel), c.text);
    }
}

TEST_F(KinaroComponentTest, StartReportLoadsBothVideosAndNoSplashOnTheFirstStart) {
    Started();
    ASSERT_EQ(m_Sdk->rewardRequests.size(), 1u);
    const tavrik::KinaroRewardVideoRequest& r = m_Sdk->rewardRequests[0];
    EXPECT_EQ(r.codeId, "900000001");
    EXPECT_EQ(r.orientation, 1);
    EXPECT_EQ(r.userId, "user123");
    EXPECT_EQ(r.rewardName, "金币");
    EXPECT_EQ(r.rewardAmount, 5);
    ASSERT_EQ(m_Sdk->fullScreenRequests.size(), 1u);
    EXPECT_EQ(m_Sdk->fullScreenRequests[0].codeId, "900000002");
    // The start report also asks for the real-name check, which hands over its listener.
    EXPECT_NE(m_Sdk->realName, nullptr);
    EXPECT_TRUE(m_Sdk->splashRequests.empty());
    EXPECT_FALSE(m_Kinaro->IsLoadAndShowAD);
}

TEST_F(KinaroComponentTest, LaterStartsShowASplashAtMostOnceInFiftySeconds) {
    // This stored value marks an earlier start. It must be set before Started, because the start
    // report is what decides about the splash.
    m_Preferences->SetInt("FristOpen", 1);
    Started();
    ASSERT_EQ(m_Sdk->splashRequests.size(), 1u);
    EXPECT_EQ(m_Sdk->splashRequests[0].codeId, "900000003");
    EXPECT_TRUE(m_Kinaro->IsLoadAndShowAD);
    const KinaroAdHandle splash = m_Sdk->LoadSplash();
    // The splash is shown from inside the load answer; no further call is needed.
    EXPECT_EQ(m_Sdk->splashShows, (std::vector<KinaroAdHandle>{splash}));
    m_Sdk->splashListener->OnAdClose(splash);
    EXPECT_FALSE(m_Kinaro->IsLoadAndShowAD);

    // Returning to the foreground: the held splash goes, a new one waits for the cool-down.
    tavrik::PlatformComponent platform;
    platform.EnterForeground();
    EXPECT_EQ(m_Sdk->disposed, (std::vector<KinaroAdHandle>{splash}));
    EXPECT_EQ(m_Sdk->splashRequests.size(), 1u);
    // The steps straddle the limit: after 49 seconds a return to the foreground still asks for
    // nothing, and 1.1 seconds more make 50.1, so the next return sends the second request.
    Run(49.0);
    platform.EnterForeground();
    EXPECT_EQ(m_Sdk->splashRequests.size(), 1u);
    Run(1.1);
    platform.EnterForeground();
    EXPECT_EQ(m_Sdk->splashRequests.size(), 2u);

    // A failed splash load, or one that times out, frees the flag.
    m_Sdk->splashLoad->OnError(3, "none");
    EXPECT_FALSE(m_Kinaro->IsLoadAndShowAD);
    // The failed load has just cleared the flag, so it is set by hand to see the time-out clear
    // it. The listener is still the one from the first splash.
    m_Kinaro->IsLoadAndShowAD = true;
    m_Sdk->splashListener->OnAdTimeOver(splash);
    EXPECT_FALSE(m_Kinaro->IsLoadAndShowAD);
}

TEST_F(KinaroComponentTest, RequestBeforeAnyVideoShowsTheHintAndWorksOnceTheCheckLoadedOne) {
    Started();
    // The failed load leaves no video to show, so the request below is turned away.
    m_Sdk->rewardLoad->OnError(20001, "no fill");
    Request();
    EXPECT_EQ(m_Hints, (std::vector<std::string>{"广告加载失败,请稍后再试"}));
    EXPECT_TRUE(m_Sdk->rewardShows.empty());
    // The refused request is forgotten, not queued. Neither of its callbacks ever runs, which is
    // why the counters at the end show one success and no failure.
    EXPECT_FALSE(m_Kinaro->HasPendingReward());

    fwtest::LogCapture log;
    Run(30.1);  // the periodic check finds no video and loads one
    EXPECT_EQ(log.Count(fw::LogLevel::Error, "检测激励视频是否为空----空则调用加载激励视频---True"),
              1);
    ASSERT_EQ(m_Sdk->rewardRequests.size(), 2u);
    // The loaded video does not revive the refused request; the player has to ask again.
    const KinaroAdHandle ad = m_Sdk->LoadReward();
    Request();
    EXPECT_EQ(m_Sdk->rewardShows, (std::vector<KinaroAdHandle>{ad}));
    m_Sdk->Reward(ad).OnAdClose(ad);
    EXPECT_EQ(m_Successes, 1);
    EXPECT_EQ(m_Failures, 0);
}

TEST_F(KinaroComponentTest, ClosedVideoPaysOnceEvenWhenSkippedAndRestoresTheGameFirst) {
    const KinaroAdHandle ad = WithReward();
    // Starts as true, so the check below fails both when the reward callback never runs and when
    // it runs while the game is still paused.
    bool quietDuringReward = true;
    m_Kinaro->ShowRewardAd(
        [&] {
            ++m_Successes;
            quietDuringReward = m_Kinaro->IsGamePausedForAd();
        },
        [&] { ++m_Failures; });
    EXPECT_TRUE(m_Kinaro->IsLoadAndShowAD);
    EXPECT_TRUE(m_Kinaro->IsGamePausedForAd());
    EXPECT_EQ(m_MusicStops, 1);

    m_Sdk->Reward(ad).OnAdShow(ad);
    // Skipping alone decides nothing; the close that follows it pays, and only once.
    m_Sdk->Reward(ad).OnSkippedVideo(ad);
    m_Sdk->Reward(ad).OnAdClose(ad);
    EXPECT_EQ(m_Successes, 1);
    EXPECT_EQ(m_Failures, 0);
    EXPECT_FALSE(quietDuringReward);
    EXPECT_EQ(m_MusicStarts, 1);
    EXPECT_TRUE(m_Kinaro->IsLoadAndShowAD);  // cleared by the next return to the foreground
    // A video can be used once. The close drops it and asks for a replacement, which makes two
    // requests with the one sent at start.
    EXPECT_FALSE(m_Kinaro->HasRewardVideo());
    EXPECT_EQ(m_Sdk->rewardRequests.size(), 2u);  // the next one is on its way

    // The callbacks were used up by the first close, and the music is not started a second time
    // either.
    m_Sdk->Reward(ad).OnAdClose(ad);  // a late second close changes nothing
    EXPECT_EQ(m_Successes, 1);
    EXPECT_EQ(m_MusicStarts, 1);
}

TEST_F(KinaroComponentTest, EveryFailurePathCallsTheFailureCallbackOnce) {
    enum class Path { Render, Verify, Playback };
    for (Path path : {Path::Render, Path::Verify, Path::Playback}) {
        SCOPED_TRACE(static_cast<int>(path));
        // Each path gets a fresh bridge and fake, so a held video, a flag or a request count
        // cannot leak from the path before.
        auto sdk = std::make_unique<FakeKinaroSdk>();
        m_Sdk = sdk.get();
        // This assignment destroys the previous bridge together with its fake, so m_Sdk has to
        // point to the new fake by now.
        m_Kinaro = std::make_unique<KinaroComponent>(std::move(sdk));
        // These counters belong to the fixture and would otherwise add up over the three paths.
        m_Successes = m_Failures = m_MusicStarts = 0;
        m_Hints.clear();
        const KinaroAdHandle ad = WithReward();
        Request();
        auto& events = m_Sdk->Reward(ad);
        switch (path) {
            case Path::Render:
                events.OnRenderFail(ad, 1, "bad");
                break;
            case Path::Verify:
                events.OnVideoComplete(ad);
                // A close on its own would pay, so the refused verification has to settle the
                // request first. The later close must then add neither a success nor a second
                // failure.
                events.OnRewardVerify(ad, false, 5, "金币");
                events.OnAdClose(ad);  // the player closes the video afterwards
                break;
            case Path::Playback:
                events.OnVideoError(ad);
                break;
        }
        EXPECT_EQ(m_Failures, 1);
        EXPECT_EQ(m_Successes, 0);
        // A failure clears the flag at once, whereas a normal close leaves it set until the next
        // return to the foreground.
        EXPECT_FALSE(m_Kinaro->IsLoadAndShowAD);
        EXPECT_FALSE(m_Kinaro->IsGamePausedForAd());
        EXPECT_EQ(m_MusicStarts, 1);
        EXPECT_EQ(m_Hints, (std::vector<std::string>{"广告加载失败,请稍后再试"}));
        // One request from the start and one replacement for the failed video.
        EXPECT_EQ(m_Sdk->rewardRequests.size(), 2u);
    }
}

TEST_F(KinaroComponentTest, SecondRequestWhileShowingKeepsOnlyTheLaterCallbacks) {
    const KinaroAdHandle ad = WithReward();
    int first = 0;
    // Both outcomes raise the same counter, so zero at the end proves that the first caller heard
    // nothing at all.
    m_Kinaro->ShowRewardAd([&] { ++first; }, [&] { ++first; });
    Request();
    // The second request only replaces the callbacks; it neither shows the video again nor stops
    // the music again.
    EXPECT_EQ(m_Sdk->rewardShows.size(), 1u);
    m_Sdk->Reward(ad).OnAdClose(ad);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(m_Successes, 1);
    EXPECT_EQ(m_MusicStops, 1);
    EXPECT_EQ(m_MusicStarts, 1);
}

TEST_F(KinaroComponentTest, LoadErrorsOnlyRestoreWhatAVideoSilenced) {
    Started();
    // Both loads fail with no video on screen, so there is nothing to restore and the music must
    // not be started.
    m_Sdk->rewardLoad->OnError(1, "x");
    m_Sdk->fullScreenLoad->OnError(1, "y");
    EXPECT_EQ(m_MusicStarts, 0);  // nothing was silenced
    EXPECT_FALSE(m_Kinaro->IsGamePausedForAd());

    // One load at a time: a second ask while one runs sends nothing.
    Run(30.1);
    // The periodic check has just sent the second request and it is still unanswered, so this call
    // adds nothing and the count stays at 2.
    m_Kinaro->LoadRewardAdV();
    EXPECT_EQ(m_Sdk->rewardRequests.size(), 2u);
    const KinaroAdHandle ad = m_Sdk->LoadReward();
    fwtest::LogCapture log;
    // Now a video is held and no load is running. The call is refused for that other reason, and
    // this time it leaves a log line.
    m_Kinaro->LoadRewardAdV();
    EXPECT_EQ(log.Count(fw::LogLevel::Error, "广告已经加载"), 1);
    EXPECT_EQ(m_Sdk->rewardRequests.size(), 2u);

    // A load error while a video shows leaves the game quiet.
    Request();
    // The failed load is for the other kind of video and must not end the silence of the reward
    // video on screen; only that video's own close does.
    m_Sdk->fullScreenLoad->OnError(1, "z");
    EXPECT_TRUE(m_Kinaro->IsGamePausedForAd());
    m_Sdk->Reward(ad).OnAdClose(ad);
    EXPECT_FALSE(m_Kinaro->IsGamePausedForAd());
}

TEST_F(KinaroComponentTest, FullScreenVideoShowsOnlyWhenLoadedAndRestoresOnClose) {
    fwtest::LogCapture log;
    Started();
    // Without a loaded video this call only writes a log line. The player sees no hint, unlike
    // with a reward request.
    m_Kinaro->ShowFullScreenVideoAd();
    EXPECT_EQ(log.Count(fw::LogLevel::Error, "请先加载广告"), 1);
    EXPECT_TRUE(m_Sdk->fullScreenShows.empty());
    EXPECT_TRUE(m_Hints.empty());

    const KinaroAdHandle ad = m_Sdk->LoadFullScreen();
    m_Kinaro->ShowFullScreenVideoAd();
    EXPECT_EQ(m_Sdk->fullScreenShows, (std::vector<KinaroAdHandle>{ad}));
    EXPECT_TRUE(m_Kinaro->IsGamePausedForAd());
    m_Sdk->FullScreen(ad).OnAdClose(ad);
    EXPECT_FALSE(m_Kinaro->IsGamePausedForAd());
    // As with a reward video, closing restores the game but leaves this flag set, and the
    // replacement is requested at once.
    EXPECT_TRUE(m_Kinaro->IsLoadAndShowAD);
    EXPECT_EQ(m_Sdk->fullScreenRequests.size(), 2u);

    const KinaroAdHandle next = m_Sdk->LoadFullScreen();
    m_Kinaro->ShowFullScreenVideoAd();
    m_Sdk->FullScreen(next).OnVideoError(next);
    // A playback error clears the flag that the normal close above left set.
    EXPECT_FALSE(m_Kinaro->IsLoadAndShowAD);
    EXPECT_FALSE(m_Kinaro->IsGamePausedForAd());
}

TEST_F(KinaroComponentTest, RewardedVideoRequestTakesTheKinaroRoute) {
    // This setting picks the route, so the request must end at the bridge in the registry and be
    // paid by its close.
    m_Config.ADSetting = tavrik::ADSetting::Kinaro;
    const KinaroAdHandle ad = WithReward();
    int granted = 0;
    int failed = 0;
    EXPECT_TRUE(tavrik::RewardedVideo::Request(
        "GameForm_OnBtnHummerClick", [&] { ++granted; }, [&] { ++failed; }));
    m_Sdk->Reward(ad).OnAdClose(ad);
    EXPECT_EQ(granted, 1);

    // A value with no route behind it makes the request return false and calls neither callback,
    // so the counts stay as they were.
    m_Config.ADSetting = static_cast<tavrik::ADSetting>(7);
    EXPECT_FALSE(tavrik::RewardedVideo::Request(
        "x", [&] { ++granted; }, [&] { ++failed; }));
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(failed, 0);
}

// A real sound component and app, to see the groups and the time scale.
class KinaroSilenceTest : public KinaroComponentTest {
protected:
    void SetUp() override {
        KinaroComponentTest::SetUp();
        fw::AppOptions options;
        options.headless = true;
        options.dataDir = m_Dir.Path().string();
        options.assetDir = m_Dir.Path().string();
        m_App = std::make_unique<fw::App>(options);
        m_App->Init();
        m_Sound = std::make_unique<fw::SoundComponent>(
            *m_App, [](std::string_view p) { return std::filesystem::path(p); });
        for (const char* group : {"Music", "Sound", "UISound"}) {
            m_Sound->AddSoundGroup(group);
        }
        // The globals only borrow the app and the sound component; this fixture owns both and has
        // to clear the pointers again.
        tavrik::GameEntryBase::App() = m_App.get();
        tavrik::GameEntryBase::Sound() = m_Sound.get();
    }
    void TearDown() override {
        // Pointers are cleared before their objects go. The sound component was built on the app,
        // so it is destroyed earlier, and the app outlives the bridge as well.
        tavrik::GameEntryBase::Sound() = nullptr;
        tavrik::GameEntryBase::App() = nullptr;
        m_Sound.reset();
        KinaroComponentTest::TearDown();
        m_App.reset();
    }

    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<fw::SoundComponent> m_Sound;
};

TEST_F(KinaroSilenceTest, EffectGroupsReturnToThePlayersChoiceAndSettingsStayUntouched) {
    // One group is muted beforehand and "UISound" is not, so the test can tell a real restore from
    // one that simply unmutes everything.
    m_Sound->GetSoundGroup("Sound")->SetMute(true);  // the player switched effects off
    // A scale other than 1 shows that the earlier value comes back and not a fixed one.
    m_App->SetTimeScale(0.5f);
    const KinaroAdHandle ad = WithReward();
    Request();
    EXPECT_EQ(m_App->TimeScale(), 0.f);
    EXPECT_TRUE(m_Sound->GetSoundGroup("Sound")->Mute());
    EXPECT_TRUE(m_Sound->GetSoundGroup("UISound")->Mute());

    m_Sdk->Reward(ad).OnAdClose(ad);
    EXPECT_EQ(m_App->TimeScale(), 0.5f);
    EXPECT_TRUE(m_Sound->GetSoundGroup("Sound")->Mute());
    EXPECT_FALSE(m_Sound->GetSoundGroup("UISound")->Mute());
    // The mute for the ad goes to the groups alone. Neither key may appear in the settings, or the
    // silence of an ad would be stored as the player's own choice.
    EXPECT_FALSE(m_Setting->HasSetting("Setting.SoundMuted"));
    EXPECT_FALSE(m_Setting->HasSetting("Setting.UISoundMuted"));
}

}  // namespace
