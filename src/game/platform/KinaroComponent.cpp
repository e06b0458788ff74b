/*
 * Keeps one reward video and one full-screen video ready and follows each through load, show and
 * close by ad handle, where 0 means none. InitSDK starts the SDK; its start report leads to
 * OnSdkStarted, which begins the splash, both loads and the periodic checks. The held handle says
 * what can be shown, the showing handle which close or failure report counts. Both kinds share one
 * silence state, so the handlers of one kind look at the other before they call Restore.
 */
#include "game/platform/KinaroComponent.h"

#include "framework/log/Log.h"
#include "framework/settings/PreferenceStore.h"
#include "game/platform/PlatformHooks.h"
#include "game/platform/kinaro/LocalKinaroSdk.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "game/ui/GameText.h"

namespace tavrik {

namespace {
constexpr const char* kRewardCheckKey = "reward video check";
constexpr const char* kFullScreenCheckKey = "full-screen video check";
constexpr const char* kSplashCoolDownKey = "splash cool-down";
}  // namespace

const std::vector<std::string>& KinaroComponent::PrivacyPermissions() {
    static const std::vector<std::string> permissions{
        "android.permission.READ_PHONE_STATE", "android.permission.WRITE_EXTERNAL_STORAGE",
        "android.permission.READ_EXTERNAL_STORAGE", "android.permission.ACCESS_COARSE_LOCATION",
        "android.permission.ACCESS_FINE_LOCATION"};
    return permissions;
}

std::string KinaroComponent::AppNameFor(ChannelSetting channel) {
    switch (channel) {
        case ChannelSetting::tap:
            return "Fruvia_android_tap";
        case ChannelSetting::mi:
            return "Fruvia_android_mi";
        // The qemt channel and values without a case of their own get the plain name. ChannelFor
        // falls back in the same way, so a new channel needs a case in both.
        default:
            return "Fruvia_android";
    }
}

std::string KinaroComponent::ChannelFor(ChannelSetting channel) {
    switch (channel) {
        case ChannelSetting::tap:
            return "tap";
        case ChannelSetting::mi:
            return "mi";
        default:
            return "qemt";
    }
}

KinaroComponent::KinaroComponent(std::unique_ptr<IKinaroSdk> sdk) : m_Sdk(std::move(sdk)) {}

KinaroComponent::~KinaroComponent() {
    // The SDK goes first: it may still hold answers for the callback objects.
    m_Sdk.reset();
    // The timer lambdas capture this, so nothing scheduled under this owner may fire after the
    // destructor. A null m_Timer means that Timers() never found a component, so nothing was
    // scheduled.
    if (m_Timer != nullptr) {
        m_Timer->CancelOwner(this);
    }
}

fw::TimerComponent* KinaroComponent::Timers() {
    if (m_Timer == nullptr) {
        m_Timer = GameEntryBase::Timer();
    }
    return m_Timer;
}

// A missing configuration and a missing entry both give an empty string, which callers pass on to
// the SDK without an error here.
std::string KinaroComponent::Setting(const char* name) const {
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    if (config == nullptr) {
        return {};
    }
    const auto it = config->KinaroSdkSettings.find(name);
    return it != config->KinaroSdkSettings.end() ? it->second : std::string();
}

// --- Start-up ------------------------------------------------------------------------------------

void KinaroComponent::InitSDK() {
    fw::Log::Error("Kinaro-----------初始化开始");
    // Decided now, not when the SDK answers: the home screen marks the first start within the
    // SDK's start-up time, and a brand-new player must not meet a splash ad.
    const fw::PreferenceStore* prefs = GameEntryBase::Preferences();
    // Without a preference store or a stored value, the start counts as the first one and gets no
    // splash.
    m_SplashOnStart = prefs != nullptr && prefs->GetInt("FristOpen", 0) != 0;
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    const ChannelSetting channel = config != nullptr ? config->Channel : ChannelSetting::qemt;
    KinaroSdkConfig sdkConfig;
    sdkConfig.appId = Setting("AppId");
    sdkConfig.appName = AppNameFor(channel);
    sdkConfig.channel = ChannelFor(channel);
    sdkConfig.companyName = Setting("CompanyName");
    sdkConfig.companyRegisteredName = Setting("CompanyRegisteredName");
    // Reads CarrierAppId1 with CarrierAppKey1, and so on up to 3. A pair missing from the settings
    // still adds an entry of empty strings, so pair n stays at index n - 1.
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        sdkConfig.carrierLogins.push_back(
            {Setting(("CarrierAppId" + n).c_str()), Setting(("CarrierAppKey" + n).c_str())});
    }
    if (!m_Sdk) {
        m_Sdk = std::make_unique<LocalKinaroSdk>(LocalKinaroSdkDef::FromEnvironment());
    }
    m_Sdk->Start(sdkConfig);
    m_Sdk->SetPrivacyPolicyCallback(&m_PrivacyCallback);
    m_Sdk->RegisterInitCallback(&m_InitCallback);
    m_Sdk->StartPerformanceAgent();
}

void KinaroComponent::OnSdkStarted() {
    fw::Log::Error("Kinaro-----------初始化成功Android");
    fw::Log::Error("Kinaro-----------调用开屏");
    DisposeSplashAds();
    // The very first start has no splash; the home screen marks later starts.
    if (m_SplashOnStart) {
        LoadStrategySplashAd();
    }
    LoadRewardAdV();
    LoadFullScreenVideoAdV();
    // Started whatever becomes of the two loads above, because the load error handlers do not ask
    // again. With ADCheckTime at 30, a load that fails after 5 seconds is repeated at the 30
    // second check.
    StartChecks();
    RealNameVerified();
}

void KinaroComponent::StartChecks() {
    fw::TimerComponent* timers = Timers();
    if (timers == nullptr) {
        fw::Log::Warning("KinaroComponent: no timer component; missing videos are not reloaded.");
        return;
    }
    fw::TimerDef check;
    // The first check comes one full period from now, as the loads have just been requested: with
    // 30 the checks fall at 30, 60 and 90 seconds.
    check.delay = ADCheckTime;
    check.interval = ADCheckTime;
    check.owner = this;
    check.key = kRewardCheckKey;
    m_RewardADTimer = timers->Schedule(check, [this] {
        const bool none = rewardVideoAd == 0;
        fw::Log::Error(std::string("检测激励视频是否为空----空则调用加载激励视频---") +
                       (none ? "True" : "False"));
        // The handle is also 0 while a load is under way. LoadRewardAd then returns because of
        // m_RewardLoading, so the check does not start a second load.
        if (none) {
            LoadRewardAdV();
        }
    });
    check.key = kFullScreenCheckKey;
    m_FullScreenADTimer = timers->Schedule(check, [this] {
        const bool none = fullScreenVideoAd == 0;
        fw::Log::Error(std::string("检测全屏视频是否为空----空则调用加载全屏视频---") +
                       (none ? "True" : "False"));
        if (none) {
            LoadFullScreenVideoAdV();
        }
    });
}

void KinaroComponent::RealNameVerified() {
    if (m_Sdk) {
        m_Sdk->RealNameVerify(&m_RealNameCallback);
    }
}

// --- Silence -------------------------------------------------------------------------------------

void KinaroComponent::Silence() {
    if (m_Silenced) {
        return;
    }
    m_Silenced = true;
    m_Silencer.StopMusic();
    m_Silencer.PauseGame();
}

// Does not look at what is on the screen; the caller must first make sure that no video of the
// other kind is still showing.
void KinaroComponent::Restore() {
    if (!m_Silenced) {
        return;
    }
    m_Silenced = false;
    m_Silencer.RestartMusic();
    m_Silencer.ResumeGame();
}

// --- Loading -------------------------------------------------------------------------------------

void KinaroComponent::LoadRewardAdV() {
    LoadRewardAd(1, Setting("RewardVideoCodeId"), false);
}

void KinaroComponent::LoadFullScreenVideoAdV() {
    fw::Log::Error("Kinaro--------------开始加载全屏");
    LoadFullScreenVideoAd(1, Setting("FullScreenVideoCodeId"), false);
}

void KinaroComponent::LoadRewardAd(int orientation, const std::string& codeID, bool isExpressAd) {
    if (rewardVideoAd != 0) {
        fw::Log::Error("广告已经加载");
        return;
    }
    // One load at a time: two answers would leave one video orphaned.
    if (m_RewardLoading || !m_Sdk) {
        return;
    }
    KinaroRewardVideoRequest request;
    request.codeId = codeID;
    request.orientation = orientation;
    request.isExpress = isExpressAd;
    // Set before the call, because an SDK that answers inside it clears the flag at once. Set
    // afterwards, it would stay true and block later loads.
    m_RewardLoading = true;
    m_Sdk->LoadRewardVideoAd(request, &m_RewardLoadCallback);
}

void KinaroComponent::LoadFullScreenVideoAd(int orientation, const std::string& codeID,
                                            bool isExpressAd) {
    if (fullScreenVideoAd != 0) {
        fw::Log::Error("广告已经加载");
        return;
    }
    if (m_FullScreenLoading || !m_Sdk) {
        return;
    }
    KinaroFullScreenVideoRequest request;
    request.codeId = codeID;
    request.orientation = orientation;
    request.isExpress = isExpressAd;
    m_FullScreenLoading = true;
    m_Sdk->LoadFullScreenVideoAd(request, &m_FullScreenLoadCallback);
}

void KinaroComponent::OnRewardLoaded(KinaroAdHandle ad) {
    m_RewardLoading = false;
    fw::Log::Info("OnRewardVideoAdLoad");
    m_Sdk->SetRewardInteractionCallback(ad, &m_RewardInteraction);
    m_Sdk->SetDownloadCallback(ad, &m_DownloadCallback);
    // From here on ShowRewardAd accepts the video, so the interaction callback has to be attached
    // first; its reports are what ends a request.
    rewardVideoAd = ad;
    fw::Log::Info("type:" + std::to_string(m_Sdk->GetInteractionType(ad)));
}

void KinaroComponent::OnRewardLoadError(int code, const std::string& message) {
    m_RewardLoading = false;
    fw::Log::Error("OnRewardError-- code : " + std::to_string(code) + "--message : " + message);
    if (rewardVideoAd != m_ShowingReward) {
        rewardVideoAd = 0;
    }
    RewardVideoSuccessCallBack = nullptr;
    // Both members are emptied before the failure callback runs, so a new request made from inside
    // it keeps its own pair.
    std::function<void()> fail = std::move(RewardVideoFailCallBack);
    RewardVideoFailCallBack = nullptr;
    // A video on the screen keeps the game quiet until it goes.
    if (m_ShowingReward == 0 && m_ShowingFullScreen == 0) {
        Restore();
    }
    if (fail) {
        fail();
    }
}

void KinaroComponent::OnFullScreenLoaded(KinaroAdHandle ad) {
    m_FullScreenLoading = false;
    fw::Log::Info("OnFullScreenAdLoad");
    m_Sdk->SetFullScreenInteractionCallback(ad, &m_FullScreenInteraction);
    m_Sdk->SetDownloadCallback(ad, &m_DownloadCallback);
    fullScreenVideoAd = ad;
    fw::Log::Info("type:" + std::to_string(m_Sdk->GetInteractionType(ad)));
}

void KinaroComponent::OnFullScreenLoadError(int code, const std::string& message) {
    m_FullScreenLoading = false;
    fw::Log::Error("OnFullScreenError-- code : " + std::to_string(code) + "--message : " + message);
    if (m_ShowingReward == 0 && m_ShowingFullScreen == 0) {
        Restore();
    }
}

// --- Reward video --------------------------------------------------------------------------------

void KinaroComponent::ShowRewardAd(std::function<void()> callBack,
                                   std::function<void()> failCallBack) {
    if (rewardVideoAd == 0 || !m_Sdk) {
        fw::Log::Error("请先加载广告");
        PlatformHooks::OpenHint(GameText::Get(kAdFailedHint));
        return;
    }
    // Replaced before the test for a video already showing: the newest pair gets the result, and
    // the one it displaces is dropped without a call.
    RewardVideoSuccessCallBack = std::move(callBack);
    RewardVideoFailCallBack = std::move(failCallBack);
    IsLoadAndShowAD = true;
    Silence();
    if (m_ShowingReward == rewardVideoAd) {
        return;  // on the screen already: only the callbacks change
    }
    // Recorded before the SDK is asked, since OnRewardFailed drops reports whose handle differs; a
    // failure reported during the call would otherwise go unanswered.
    m_ShowingReward = rewardVideoAd;
    m_Sdk->ShowRewardVideoAd(rewardVideoAd);
}

void KinaroComponent::OnRewardClosed(KinaroAdHandle ad) {
    fw::Log::Info("rewardVideoAd close");
    // A repeated report ends here. After ad 7 closes, m_ShowingReward is 0, so a second close for
    // 7 neither runs the reward again nor clears a newer video.
    if (ad != m_ShowingReward) {
        return;
    }
    m_ShowingReward = 0;
    // After a failed reward check the next video may be held already: ad 7 still shows while 8 is
    // loaded. Closing 7 then leaves 8 in place, and the load below returns at once.
    if (rewardVideoAd == ad) {
        rewardVideoAd = 0;
    }
    LoadRewardAdV();
    std::function<void()> success = std::move(RewardVideoSuccessCallBack);
    RewardVideoSuccessCallBack = nullptr;
    RewardVideoFailCallBack = nullptr;
    // Before the reward: its sounds are heard, and a video it asks for stays quiet.
    if (m_ShowingFullScreen == 0) {
        Restore();
    }
    if (success) {
        success();
    }
}

void KinaroComponent::OnRewardFailed(KinaroAdHandle ad, bool stillOnScreen) {
    if (ad != m_ShowingReward) {
        return;
    }
    // When the video stays up its handle is kept, so its later close is still recognised. The
    // callbacks of the failed request are gone by then, so it gets no success after its failure.
    if (!stillOnScreen) {
        m_ShowingReward = 0;
    }
    if (rewardVideoAd == ad) {
        rewardVideoAd = 0;
    }
    LoadRewardAdV();
    RewardVideoSuccessCallBack = nullptr;
    std::function<void()> fail = std::move(RewardVideoFailCallBack);
    RewardVideoFailCallBack = nullptr;
    if (m_ShowingFullScreen == 0) {
        Restore();
    }
    // Cleared before the callback, so that the flag set by an ad the callback starts is not wiped.
    IsLoadAndShowAD = false;
    if (fail) {
        fail();
    }
    PlatformHooks::OpenHint(GameText::Get(kAdFailedHint));
}

// --- Full-screen video ---------------------------------------------------------------------------

void KinaroComponent::ShowFullScreenVideoAd() {
    if (fullScreenVideoAd == 0 || !m_Sdk) {
        fw::Log::Error("请先加载广告");
        return;
    }
    if (m_ShowingFullScreen == fullScreenVideoAd) {
        return;
    }
    IsLoadAndShowAD = true;
    Silence();
    m_ShowingFullScreen = fullScreenVideoAd;
    m_Sdk->ShowFullScreenVideoAd(fullScreenVideoAd);
}

void KinaroComponent::OnFullScreenClosed(KinaroAdHandle ad) {
    fw::Log::Info("fullScreenVideoAd close");
    if (ad != m_ShowingFullScreen) {
        return;
    }
    m_ShowingFullScreen = 0;
    if (fullScreenVideoAd == ad) {
        fullScreenVideoAd = 0;
    }
    LoadFullScreenVideoAdV();
    // The last video to go ends the silence. With reward ad 3 and full-screen ad 4 both up,
    // closing 4 restores nothing; closing 3 afterwards finds m_ShowingFullScreen at 0 and
    // restores.
    if (m_ShowingReward == 0) {
        Restore();
    }
}

void KinaroComponent::OnFullScreenFailed(KinaroAdHandle ad) {
    if (ad != m_ShowingFullScreen) {
        return;
    }
    m_ShowingFullScreen = 0;
    if (fullScreenVideoAd == ad) {
        fullScreenVideoAd = 0;
    }
    LoadFullScreenVideoAdV();
    if (m_ShowingReward == 0) {
        Restore();
    }
    IsLoadAndShowAD = false;
}

// --- Splash --------------------------------------------------------------------------------------

void KinaroComponent::LoadStrategySplashAd() {
    if (SplashAdCD > 0.f) {
        return;
    }
    if (!m_Sdk) {
        fw::Log::Warning("KinaroComponent: the SDK was not started; no splash ad.");
        return;
    }
    // The cool-down runs from the request, not from the show, and a failed load does not shorten
    // it: a request at second 100 that fails at 102 blocks others until 150. The value does not
    // count down; it stays at 50 until the timer sets it to 0.
    SplashAdCD = kSplashCoolDown;
    if (fw::TimerComponent* timers = Timers()) {
        fw::TimerDef coolDown;
        coolDown.delay = kSplashCoolDown;
        coolDown.owner = this;
        coolDown.key = kSplashCoolDownKey;
        m_SplashAdCDTimer = timers->Schedule(coolDown, [this] {
            SplashAdCD = 0.f;
            m_SplashAdCDTimer = 0;
        });
    } else {
        // Without a timer component nothing would end the cool-down and later splash ads would
        // stay blocked, so it is lifted at once.
        SplashAdCD = 0.f;
    }
    IsLoadAndShowAD = true;
    fw::Log::Error("Kinaro--------------开始加载开屏");
    KinaroSplashSlot slot;
    slot.codeId = Setting("SplashAdCodeId");
    fw::Log::Info("the adManager is ---" + m_Sdk->AdManagerName());
    m_Sdk->LoadStrategySplashAd(slot, &m_SplashLoadCallback);
}

void KinaroComponent::DisposeSplashAds() {
    if (splashAd != 0 && m_Sdk) {
        m_Sdk->DisposeSplashAd(splashAd);
    }
    splashAd = 0;
}

void KinaroComponent::OnSplashLoaded(KinaroAdHandle ad) {
    fw::Log::Error("Kinaro----------开屏广告加载成功");
    splashAd = ad;
    m_Sdk->ShowSplashAd(ad, &m_SplashInteraction);
}

void KinaroComponent::OnSplashLoadError(int code, const std::string& message) {
    fw::Log::Error("Kinaro----------开屏广告加载失败code=" + std::to_string(code) +
                   "errorMessage=" + message);
    // No splash comes to the front now, so the next return to the foreground must not be taken for
    // an ad's return.
    IsLoadAndShowAD = false;
}

}  // namespace tavrik
