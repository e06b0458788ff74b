/*
 * Checks how LocalKinaroSdk starts, loads and shows ads, by letting time pass in steps and
 * comparing the exact order of the answers. One recorder serves as the listener for the calls and
 * turns each answer into a line of text; taking the lines empties it, so a comparison covers only
 * what came since. The path is fixed: set the listeners, start with an application id, load with a
 * code id, wait past the load delay, show the returned handle with a listener attached, then let
 * time run or press the overlay's buttons. The waiting times depend on the durations the fixture
 * puts into the SDK definition.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "game/platform/kinaro/LocalKinaroSdk.h"

namespace {

using tavrik::KinaroAdHandle;
using tavrik::KinaroFailMode;
using tavrik::LocalKinaroSdk;
using tavrik::LocalKinaroSdkDef;

// Every answer of the SDK as a line of text, in order.
class Recorder final : public tavrik::IKinaroInitListener,
                       public tavrik::IKinaroPrivacyListener,
                       public tavrik::IKinaroRealNameListener,
                       public tavrik::IKinaroRewardVideoLoadListener,
                       public tavrik::IKinaroFullScreenVideoLoadListener,
                       public tavrik::IKinaroRewardInteractionListener,
                       public tavrik::IKinaroSplashLoadListener,
                       public tavrik::IKinaroSplashInteractionListener {
public:
    void OnSdkInitSuccess() override { Add("started"); }
    std::vector<std::string> OnPrivacyAgreed() override {
        Add("privacy");
        return {"p"};
    }
    void OnVerifySuccess(bool isAdult) override { Add(isAdult ? "adult" : "minor"); }
    void OnVerifyFail(int, const std::string&) override { Add("verify failed"); }
    void OnRewardVideoAdLoad(KinaroAdHandle ad) override {
        // The handle is kept besides the text because showing and disposing need it later. The
        // three load answers share this one field, so it names whichever ad loaded last.
        lastAd = ad;
        Add("reward loaded");
    }
    void OnFullScreenVideoAdLoad(KinaroAdHandle ad) override {
        lastAd = ad;
        Add("full-screen loaded");
    }
    // One override serves each base interface that declares this signature, so a failed reward
    // load and a failed splash load give the same text. A test must know from its own calls which
    // load a line belongs to.
    void OnError(int code, const std::string&) override { Add("error " + std::to_string(code)); }
    // Reward videos and splash ads both report here, and both report closing through OnAdClose, so
    // these two lines do not tell the kinds apart.
    void OnAdShow(KinaroAdHandle) override { Add("show"); }
    void OnAdVideoBarClick(KinaroAdHandle) override { Add("bar click"); }
    void OnAdClose(KinaroAdHandle) override { Add("close"); }
    void OnVideoComplete(KinaroAdHandle) override { Add("complete"); }
    void OnVideoError(KinaroAdHandle) override { Add("video error"); }
    // Flag, amount and name go into one line, as in "verify true 5 金币", so a refused reward is
    // also checked for the amount and name it carries.
    void OnRewardVerify(KinaroAdHandle, bool verify, int amount, const std::string& name) override {
        Add(std::string("verify ") + (verify ? "true " : "false ") + std::to_string(amount) + " " +
            name);
    }
    void OnSkippedVideo(KinaroAdHandle) override { Add("skipped"); }
    void OnRenderSuccess(KinaroAdHandle) override { Add("rendered"); }
    void OnRenderFail(KinaroAdHandle, int code, const std::string&) override {
        Add("render failed " + std::to_string(code));
    }
    void OnSplashAdLoad(KinaroAdHandle ad) override {
        lastAd = ad;
        Add("splash loaded");
    }
    void OnStrategyTriggered(int, const std::string&) override { Add("strategy"); }
    void OnAdClicked(KinaroAdHandle) override { Add("splash clicked"); }
    void OnAdSkip(KinaroAdHandle) override { Add("splash skip"); }
    void OnAdTimeOver(KinaroAdHandle) override { Add("splash time over"); }

    void Add(std::string line) { lines.push_back(std::move(line)); }
    // Swapping leaves the recorder empty in the same step, so the next comparison cannot see
    // events that were already checked. Tests read lines directly when they only want to look.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;
    // Zero until the first load answer. Take does not reset it, so the handle can still be read
    // after the lines were taken.
    KinaroAdHandle lastAd = 0;
};

using Texts = std::vector<std::string>;

class LocalKinaroSdkTest : public platformtest::PlatformFixture {
protected:
    // The waits in the tests are built around these values: 0.6 s passes the 0.5 s load delay, and
    // the 4 s video and 2 s splash are approached from both sides. Changing a value here means
    // changing those waits too.
    LocalKinaroSdkDef Def(KinaroFailMode failMode = KinaroFailMode::None) {
        LocalKinaroSdkDef def;
        def.loadDelay = 0.5f;
        def.videoSeconds = 4.f;
        def.splashSeconds = 2.f;
        def.failMode = failMode;
        return def;
    }
    tavrik::KinaroSdkConfig Config() {
        tavrik::KinaroSdkConfig config;
        config.appId = "id";
        return config;
    }
    // Both listeners must be set before the SDK starts, since the answers come from that start.
    // The 0.6 s wait outlasts the 0.5 s delay, and the final Take drops "privacy" and "started" so
    // that tests begin with an empty recorder.
    void Start(LocalKinaroSdk& sdk) {
        sdk.SetPrivacyPolicyCallback(&m_Recorder);
        sdk.RegisterInitCallback(&m_Recorder);
        sdk.Start(Config());
        RunReal(0.6);
        m_Recorder.Take();
    }
    // Needs a started SDK. The check is an EXPECT because gtest's ASSERT macros return without a
    // value and cannot be used in a function that returns a handle.
    KinaroAdHandle LoadReward(LocalKinaroSdk& sdk) {
        tavrik::KinaroRewardVideoRequest request;
        request.codeId = "900000001";
        sdk.LoadRewardVideoAd(request, &m_Recorder);
        RunReal(0.6);
        EXPECT_EQ(m_Recorder.Take(), (Texts{"reward loaded"}));
        // The load listener hears only about loading; the events of the show go to the listener
        // attached to this handle, so it has to be attached before the ad is shown.
        sdk.SetRewardInteractionCallback(m_Recorder.lastAd, &m_Recorder);
        return m_Recorder.lastAd;
    }

    // As a fixture member it outlives the SDK objects made inside the test bodies, which are given
    // its address as listener.
    Recorder m_Recorder;
};

TEST_F(LocalKinaroSdkTest, StartsAfterConsentOnlyWithAnApplicationId) {
    LocalKinaroSdk sdk(Def());
    sdk.SetPrivacyPolicyCallback(&m_Recorder);
    sdk.RegisterInitCallback(&m_Recorder);
    sdk.Start(tavrik::KinaroSdkConfig{});
    // Four times the load delay: without an application id the start is dropped altogether, not
    // merely late, and no listener hears of it.
    RunReal(2.0);
    EXPECT_TRUE(m_Recorder.Take().empty());
    EXPECT_FALSE(sdk.IsStarted());

    sdk.Start(Config());
    RunReal(0.4);
    EXPECT_TRUE(m_Recorder.lines.empty());  // answers come after the delay
    RunReal(0.2);
    EXPECT_EQ(m_Recorder.Take(), (Texts{"privacy", "started"}));
    // Starting again while started is ignored, so neither the privacy question nor the success
    // answer is repeated.
    sdk.Start(Config());
    RunReal(1.0);
    EXPECT_TRUE(m_Recorder.Take().empty());
}

TEST_F(LocalKinaroSdkTest, LoadsCheckWhatARealSdkChecks) {
    LocalKinaroSdk sdk(Def());
    tavrik::KinaroRewardVideoRequest request;
    request.codeId = "900000001";
    // The refusal reaches the listener as an error code; the call itself reports nothing. The same
    // request is used again further down on an SDK that has been started.
    sdk.LoadRewardVideoAd(request, &m_Recorder);
    RunReal(0.6);
    EXPECT_EQ(m_Recorder.Take(),
              (Texts{"error " + std::to_string(LocalKinaroSdk::kErrorNotStarted)}));

    Start(sdk);
    tavrik::KinaroFullScreenVideoRequest noCode;
    sdk.LoadFullScreenVideoAd(noCode, &m_Recorder);
    RunReal(0.6);
    EXPECT_EQ(m_Recorder.Take(),
              (Texts{"error " + std::to_string(LocalKinaroSdk::kErrorNoCodeId)}));

    // Load failure leaves the start untouched, so this SDK starts normally and then refuses both
    // kinds of ad with the same code, one answer per request.
    LocalKinaroSdk failing(Def(KinaroFailMode::Load));
    Start(failing);
    failing.LoadRewardVideoAd(request, &m_Recorder);
    tavrik::KinaroSplashSlot slot;
    slot.codeId = "900000003";
    failing.LoadStrategySplashAd(slot, &m_Recorder);
    RunReal(0.6);
    EXPECT_EQ(m_Recorder.Take(), (Texts{"error 20001", "error 20001"}));
}

TEST_F(LocalKinaroSdkTest, WatchedVideoCompletesVerifiesAndClosesByItselfWhenAsked) {
    LocalKinaroSdkDef def = Def();
    def.autoClose = true;
    LocalKinaroSdk sdk(def);
    Start(sdk);
    const KinaroAdHandle ad = LoadReward(sdk);
    sdk.ShowRewardVideoAd(ad);
    ASSERT_NE(sdk.Overlay(), nullptr);
    RunReal(0.1);
    EXPECT_EQ(m_Recorder.Take(), (Texts{"show", "rendered"}));
    // 0.1 + 3.5 = 3.6 s of the 4 s video have passed, so nothing new may be reported yet. The next
    // 0.5 s make 4.1 s, and completion and reward check arrive together, in that order.
    RunReal(3.5);
    EXPECT_TRUE(m_Recorder.lines.empty());
    EXPECT_GT(sdk.Overlay()->Remaining(), 0.f);
    RunReal(0.5);
    EXPECT_EQ(m_Recorder.Take(), (Texts{"complete", "verify true 5 金币"}));
    // The closing delay counts from the end of the video, so the overlay must be gone after this
    // wait without a button press.
    RunReal(tavrik::AdOverlay::kAutoCloseDelay + 0.1);
    EXPECT_EQ(m_Recorder.Take(), (Texts{"close"}));
    EXPECT_EQ(sdk.Overlay(), nullptr);

    // A video is spent once shown.
    sdk.ShowRewardVideoAd(ad);
    RunReal(0.1);
    EXPECT_EQ(m_Recorder.Take(),
              (Texts{"render failed " + std::to_string(LocalKinaroSdk::kErrorRender)}));
}

TEST_F(LocalKinaroSdkTest, OverlayButtonsMakeTheShowEvents) {
    LocalKinaroSdk sdk(Def());
    Start(sdk);
    const KinaroAdHandle skipped = LoadReward(sdk);
    sdk.ShowRewardVideoAd(skipped);
    RunReal(0.1);
    m_Recorder.Take();
    sdk.Overlay()->PressClose();  // no close button while it counts
    sdk.Overlay()->PressCard();
    sdk.Overlay()->PressSkip();
    // No time runs between the presses and this check, so the button events are delivered within
    // the press itself. Skipping reports "skipped" first and then "close", and no reward is
    // verified.
    EXPECT_EQ(m_Recorder.Take(), (Texts{"bar click", "skipped", "close"}));
    EXPECT_EQ(sdk.Overlay(), nullptr);

    const KinaroAdHandle watched = LoadReward(sdk);
    sdk.ShowRewardVideoAd(watched);
    RunReal(10.0);  // without auto close it waits for the player
    EXPECT_EQ(m_Recorder.Take(), (Texts{"show", "rendered", "complete", "verify true 5 金币"}));
    ASSERT_NE(sdk.Overlay(), nullptr);
    sdk.Overlay()->PressSkip();  // gone after the countdown
    sdk.Overlay()->PressClose();
    EXPECT_EQ(m_Recorder.Take(), (Texts{"close"}));
}

TEST_F(LocalKinaroSdkTest, FailureModesBreakTheVideoWhereTheyShould) {
    struct Case {
        KinaroFailMode mode;
        Texts events;
    };
    const std::string render = "render failed " + std::to_string(LocalKinaroSdk::kErrorRender);
    // A render failure comes before "show" and replaces it. A playback error follows "rendered"
    // and ends the show without "close". A failed verification plays to the end and only turns the
    // flag to false.
    for (const Case& c :
         {Case{KinaroFailMode::Render, {render}},
          Case{KinaroFailMode::Playback, {"show", "rendered", "video error"}},
          Case{KinaroFailMode::Verify, {"show", "rendered", "complete", "verify false 5 金币"}}}) {
        LocalKinaroSdk sdk(Def(c.mode));
        Start(sdk);
        const KinaroAdHandle ad = LoadReward(sdk);
        sdk.ShowRewardVideoAd(ad);
        RunReal(10.0);
        EXPECT_EQ(m_Recorder.Take(), c.events) << static_cast<int>(c.mode);
        // Only the refused reward leaves an overlay: that video ended normally and waits for the
        // player to close it, as auto close is off.
        EXPECT_EQ(sdk.Overlay() != nullptr, c.mode == KinaroFailMode::Verify);
    }
}

TEST_F(LocalKinaroSdkTest, SplashTimesOutSkipsOrIsDisposedSilently) {
    LocalKinaroSdk sdk(Def());
    Start(sdk);
    tavrik::KinaroSplashSlot slot;
    slot.codeId = "900000003";
    // Loads and shows one splash, leaving the events of the show in the recorder for the caller.
    // The 0.1 s after showing counts towards the splash's 2 s.
    auto load = [&] {
        sdk.LoadStrategySplashAd(slot, &m_Recorder);
        RunReal(0.6);
        EXPECT_EQ(m_Recorder.Take(), (Texts{"splash loaded"}));
        sdk.ShowSplashAd(m_Recorder.lastAd, &m_Recorder);
        RunReal(0.1);
        return m_Recorder.lastAd;
    };
    load();
    // 2.1 s since showing, just past the 2 s of the splash. Running out reports "splash time over"
    // without a "close", unlike skipping below.
    RunReal(2.0);
    EXPECT_EQ(m_Recorder.Take(), (Texts{"show", "splash time over"}));
    EXPECT_EQ(sdk.Overlay(), nullptr);

    load();
    sdk.Overlay()->PressCard();
    sdk.Overlay()->PressSkip();
    EXPECT_EQ(m_Recorder.Take(), (Texts{"show", "splash clicked", "splash skip", "close"}));

    const KinaroAdHandle disposed = load();
    sdk.DisposeSplashAd(disposed);
    EXPECT_EQ(sdk.Overlay(), nullptr);
    // Longer than the splash would have lasted: disposing cancels the countdown, so neither time
    // over nor close follows.
    RunReal(5.0);
    EXPECT_EQ(m_Recorder.Take(), (Texts{"show"}));
}

TEST_F(LocalKinaroSdkTest, DestroyedSdkDeliversNothingMore) {
    {
        LocalKinaroSdk sdk(Def());
        Start(sdk);
        tavrik::KinaroRewardVideoRequest request;
        request.codeId = "900000001";
        // Both answers are still waiting when the scope ends. Destroying the SDK must cancel them,
        // or its timers would fire for an object that no longer exists.
        sdk.LoadRewardVideoAd(request, &m_Recorder);
        sdk.RealNameVerify(&m_Recorder);
    }
    RunReal(2.0);
    EXPECT_TRUE(m_Recorder.lines.empty());
    EXPECT_EQ(m_Timer.Count(), 0u);
}

TEST_F(LocalKinaroSdkTest, EnvironmentChoosesFailureDelayAndLength) {
    setenv("FRUVIA_AD_FAIL", "verify", 1);
    setenv("FRUVIA_AD_DELAY", "0.25", 1);
    setenv("FRUVIA_AD_LENGTH", "soon", 1);  // unreadable: the default stays
    const LocalKinaroSdkDef def = LocalKinaroSdkDef::FromEnvironment();
    // The variables belong to the whole process, so they are removed right after reading, before
    // other tests could pick them up.
    unsetenv("FRUVIA_AD_FAIL");
    unsetenv("FRUVIA_AD_DELAY");
    unsetenv("FRUVIA_AD_LENGTH");
    EXPECT_EQ(def.failMode, KinaroFailMode::Verify);
    EXPECT_FLOAT_EQ(def.loadDelay, 0.25f);
    EXPECT_FLOAT_EQ(def.videoSeconds, LocalKinaroSdkDef{}.videoSeconds);
    // The variables are read at each call, so this second definition is back to no failure.
    EXPECT_EQ(LocalKinaroSdkDef::FromEnvironment().failMode, KinaroFailMode::None);
}

}  // namespace
