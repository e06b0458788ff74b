/*
 * Runs the whole game headless and plays rewarded ads on two routes, the publisher SDK with its
 * drawn overlay and the platform component, checking that a request ends in one outcome. SetUp
 * starts the app and the game's entry and lays a full-screen button under the ad; each test then
 * installs the bridge for its route, requests a video and steps frames until a counter moves.
 * Extra frames after the outcome would show a second payment. Teardown follows the pointers
 * between these objects, so its order matters.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/app/App.h"
#include "framework/render/ImageCheck.h"
#include "framework/ui/Button.h"
#include "framework/ui/Image.h"
#include "framework/ui/RectTransform.h"
#include "framework/ui/UIComponent.h"
#include "game/platform/KinaroComponent.h"
#include "game/platform/PlatformComponent.h"
#include "game/platform/PlatformHooks.h"
#include "game/platform/PlatformRegistry.h"
#include "game/platform/RewardedVideo.h"
#include "game/platform/kinaro/LocalKinaroSdk.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntry.h"
#include "support/TempDir.h"
#include "support/UiDriver.h"

namespace {

using tavrik::GameEntryBase;

// The real app, headless, with the registry filled by the game's entry, a UI with one button
// under the ad, and the ad routes' components.
class AdRoutesHeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Values inherited from the shell are removed before an ad SDK is built, so a run does not
        // depend on who starts it.
        for (const char* name :
             {"FRUVIA_AD_FAIL", "FRUVIA_AD_DELAY", "FRUVIA_AD_LENGTH", "FRUVIA_AD_AUTOCLOSE"}) {
            unsetenv(name);
        }
        fw::AppOptions options;
        options.headless = true;
        options.dataDir = m_Dir.Path().string();
        options.assetDir = FRUVIA_ASSET_DIR;
        options.seed = 1;
        // The entry starts on the platform route, so its own publisher bridge stays idle and
        // each test brings the bridge it means to drive.
        const auto config = m_Dir.Path() / "platform-route.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the app is initialised.
        std::ofstream(config) << "{\"ADSetting\": 1}";
        options.configFile = config.string();
        m_App = std::make_unique<fw::App>(options);
        m_App->Init();
        m_Entry = std::make_unique<tavrik::GameEntry>(*m_App);
        m_Entry->Start();
        // A UI is built here only when the entry has not made one. A filled m_Ui later tells
        // TearDown that the fixture owns it and must clear the global pointer.
        if (GameEntryBase::UI() == nullptr) {
            m_Ui = std::make_unique<fw::UIComponent>(*m_App, *GameEntryBase::Resource(),
                                                     GameEntryBase::Render());
            GameEntryBase::UI() = m_Ui.get();
        }
        // The button fills the screen, so a tap at any point raises m_Clicks unless something
        // above takes it. That makes the counter a test of whether the ad blocks touches.
        fw::Node* node = GameEntryBase::UI()->Root().CreateChild("UnderTheAd");
        node->AddComponent<fw::RectTransform>()->StretchToParent();
        node->AddComponent<fw::Image>();
        node->AddComponent<fw::Button>()->onClick.Connect([this] { ++m_Clicks; });
        tavrik::PlatformHooks hooks;
        hooks.openHint = [this](const std::string&) { ++m_Hints; };
        tavrik::PlatformHooks::Set(std::move(hooks));
    }

    void TearDown() override {
        // Global pointers are cleared before the objects they point to are destroyed. The UI was
        // built on the app, so it goes before it, and the app itself goes last.
        tavrik::PlatformRegistry::Init();
        m_Kinaro.reset();
        GameEntryBase::Platform() = nullptr;
        m_Platform.reset();
        if (m_Ui) {
            GameEntryBase::UI() = nullptr;
            m_Ui.reset();
        }
        m_Entry.reset();
        m_App.reset();
        tavrik::PlatformHooks::Set({});
    }

    // Both callbacks only count. The outcome comes in a later frame, so a test has to run frames
    // before it reads the counters.
    void Request() {
        ASSERT_TRUE(tavrik::RewardedVideo::Request(
            "GameForm_OnBtnHummerClick", [this] { ++m_Successes; }, [this] { ++m_Failures; }));
    }
    // Runs frames until cond holds; false after maxFrames.
    bool RunUntil(const std::function<bool()>& cond, int maxFrames) {
        // The condition is tested before each frame, so one that already holds costs no frames,
        // and once more after the last frame.
        for (int i = 0; i < maxFrames && !cond(); ++i) {
            m_App->RunFrames(1);
        }
        return cond();
    }
    void Tap(fw::Vec2 at) {
        // Press and release fall into different frames, so the app sees them one after the other;
        // two more frames let the effects of the release arrive.
        m_App->GetInput().InjectDown(at);
        m_App->RunFrames(1);
        m_App->GetInput().InjectUp(at);
        m_App->RunFrames(2);
    }
    // Given no SDK, the component chooses its own, which the first test expects to be the local
    // one. The wait for a loaded video is needed because a request made before that is turned
    // down.
    void StartKinaro(std::unique_ptr<tavrik::IKinaroSdk> sdk = nullptr) {
        GameEntryBase::GmConfig()->ADSetting = tavrik::ADSetting::Kinaro;
        m_Kinaro = std::make_unique<tavrik::KinaroComponent>(std::move(sdk));
        tavrik::PlatformRegistry::Kinaro() = m_Kinaro.get();
        m_Kinaro->InitSDK();
        ASSERT_TRUE(RunUntil([this] { return m_Kinaro->HasRewardVideo(); }, 600));
    }

    fwtest::TempDir m_Dir;
    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<tavrik::GameEntry> m_Entry;
    std::unique_ptr<fw::UIComponent> m_Ui;
    std::unique_ptr<tavrik::PlatformComponent> m_Platform;
    std::unique_ptr<tavrik::KinaroComponent> m_Kinaro;
    int m_Successes = 0;
    int m_Failures = 0;
    int m_Hints = 0;
    int m_Clicks = 0;
};

TEST_F(AdRoutesHeadlessTest, PublisherRouteCoversTheGamePaysOnceAndGivesTheScreenBack) {
    StartKinaro();
    // This is canvas point (540, 960), from which the card sample below is scaled. On a 540 by 960
    // output, canvas (300, 1150) becomes x = 270 * 300 / 540 = 150 and y = 480 * 1150 / 960 = 575.
    const fw::Vec2 centre = m_App->GetBackend().OutputSize() * 0.5f;
    Request();
    m_App->RunFrames(2);
    // Game time stands still during the ad, yet the countdown has to finish further down, so the
    // overlay cannot run on the game's scaled time.
    EXPECT_EQ(m_App->TimeScale(), 0.f);
    EXPECT_TRUE(GameEntryBase::Sound()->GetSoundGroup("Sound")->Mute());

    // The overlay is drawn over everything: the card's colour at the centre, the dark cover
    // in the corner.
    auto frame = fw::ImageCheck::Capture(m_App->GetBackend().Renderer());
    ASSERT_TRUE(frame);
    m_App->GetBackend().SaveScreenshot((fwtest::UiDriver::ShotDir() / "ad_overlay.png").string());
    // Canvas (300, 1150): an empty part of the card.
    const auto card =
        fw::ImageCheck::PixelAt(frame.get(), static_cast<int>(centre.x * 300.f / 540.f),
                                static_cast<int>(centre.y * 1150.f / 960.f));
    const auto corner = fw::ImageCheck::PixelAt(frame.get(), 5, 5);
    // Both samples are optional values and must hold a colour before they are read.
    ASSERT_TRUE(card && corner);
    EXPECT_NEAR(card->r, 40, 6);
    EXPECT_NEAR(card->b, 64, 6);
    EXPECT_LT(corner->r, 40);

    // Touches go to the ad, not to the UI under it.
    Tap({5.f, 5.f});
    EXPECT_EQ(m_Clicks, 0);

    // Headless, the video closes by itself shortly after its countdown.
    auto* sdk = dynamic_cast<tavrik::LocalKinaroSdk*>(m_Kinaro->Sdk());
    ASSERT_NE(sdk, nullptr);
    // The overlay pointer can be null, so it is tested before Finished is asked.
    ASSERT_TRUE(RunUntil([sdk] { return sdk->Overlay() && sdk->Overlay()->Finished(); }, 60 * 6));
    m_App->RunFrames(1);
    m_App->GetBackend().SaveScreenshot(
        (fwtest::UiDriver::ShotDir() / "ad_overlay_done.png").string());
    EXPECT_EQ(m_Successes, 0);  // paid on close, not before
    // Waiting for either outcome lets a failure end the loop early and show up in the counters
    // below instead of as a time-out.
    ASSERT_TRUE(RunUntil([this] { return m_Successes + m_Failures > 0; }, 60 * 10));
    m_App->RunFrames(60 * 5);
    EXPECT_EQ(m_Successes, 1);
    EXPECT_EQ(m_Failures, 0);
    EXPECT_EQ(m_App->TimeScale(), 1.f);
    EXPECT_FALSE(GameEntryBase::Sound()->GetSoundGroup("Sound")->Mute());
    // The same point that gave no click during the ad gives one now, which shows that the overlay
    // blocked it and not that the spot was dead.
    Tap({5.f, 5.f});
    EXPECT_EQ(m_Clicks, 1);
}

TEST_F(AdRoutesHeadlessTest, TappingSkipOnTheOverlayEndsTheVideoAndStillPays) {
    tavrik::LocalKinaroSdkDef def = tavrik::LocalKinaroSdkDef::FromEnvironment();
    def.autoClose = false;  // as in a window: only the player closes it
    StartKinaro(std::make_unique<tavrik::LocalKinaroSdk>(def));
    Request();
    m_App->RunFrames(2);
    // The tap points are the centres of rectangles computed from the output size, so they follow
    // the layout instead of fixed pixels.
    const auto layout = tavrik::AdOverlay::LayoutFor(m_App->GetBackend().OutputSize());
    Tap({layout.close.x + layout.close.w * 0.5f, layout.close.y + layout.close.h * 0.5f});
    EXPECT_EQ(m_Successes, 0);  // no close button while it counts
    Tap({layout.skip.x + layout.skip.w * 0.5f, layout.skip.y + layout.skip.h * 0.5f});
    EXPECT_EQ(m_Successes, 1);
    // The tap that ended the ad must not reach the button under it as well.
    EXPECT_EQ(m_Clicks, 0);
    m_App->RunFrames(60 * 10);
    EXPECT_EQ(m_Successes, 1);
    EXPECT_EQ(m_Failures, 0);
}

TEST_F(AdRoutesHeadlessTest, PublisherRoutePlaybackErrorFailsOnce) {
    tavrik::LocalKinaroSdkDef def = tavrik::LocalKinaroSdkDef::FromEnvironment();
    // Only playback fails in this mode; loading still works, or StartKinaro would stop at its wait
    // for a video.
    def.failMode = tavrik::KinaroFailMode::Playback;
    StartKinaro(std::make_unique<tavrik::LocalKinaroSdk>(def));
    Request();
    ASSERT_TRUE(RunUntil([this] { return m_Successes + m_Failures > 0; }, 60 * 10));
    m_App->RunFrames(60 * 5);
    EXPECT_EQ(m_Successes, 0);
    EXPECT_EQ(m_Failures, 1);
    EXPECT_EQ(m_Hints, 2);  // the bridge's own and the button's
    EXPECT_EQ(m_App->TimeScale(), 1.f);
}

TEST_F(AdRoutesHeadlessTest, PlatformRouteSucceedsOnceHalfASecondLater) {
    GameEntryBase::GmConfig()->ADSetting = tavrik::ADSetting::OneSDK;
    m_Platform = std::make_unique<tavrik::PlatformComponent>();
    GameEntryBase::Platform() = m_Platform.get();
    Request();
    // At 60 frames a second, half a second is 30 frames, so the reward must be absent after 20
    // frames and present after 40.
    m_App->RunFrames(20);
    EXPECT_EQ(m_Successes, 0);
    m_App->RunFrames(20);
    EXPECT_EQ(m_Successes, 1);
    // Time for a second success to appear, if the route were to pay twice.
    m_App->RunFrames(120);
    EXPECT_EQ(m_Successes, 1);
    EXPECT_EQ(m_Failures, 0);
    EXPECT_FALSE(m_Platform->IsShowingAd());
}

}  // namespace
