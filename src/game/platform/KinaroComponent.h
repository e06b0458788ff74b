#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/app/TimerComponent.h"
#include "game/platform/AdSilencer.h"
#include "game/platform/KinaroCallbacks.h"
#include "game/platform/kinaro/KinaroSdk.h"
#include "game/shell/ChannelSetting.h"

namespace tavrik {

// The publisher route of advertisements (ADSetting::Kinaro) and the game's only contact with
// the publisher's SDK. It configures and starts the SDK from the configuration's settings
// (GMConfigComponent::KinaroSdkSettings, never logged), keeps one reward video and one
// full-screen video loaded (a check every ADCheckTime seconds of game time loads a missing
// one), shows them on request and turns the SDK's callbacks into the plain success / failure
// pair of a reward request, and shows a splash ad at start and on a return to the foreground,
// at most once in SplashAdCD seconds.
//
// A reward request without a loaded video shows the hint "广告加载失败,请稍后再试" and calls
// neither callback. Otherwise exactly one of the pair is called, once: success when the video
// closes (watched to the end or not), failure when it cannot render, its reward check fails, it
// reports a playback error, or a load fails while the request waits. While a video shows, the
// music is stopped, game time is paused and the "Sound" and "UISound" groups are muted; right
// before the callback runs, all three are put back as they were (the effect groups keep the
// mute state the player had chosen, and the stored sound settings are never touched).
//
// Its own lines go to the framework log, the "Kinaro-----------" ones at error level as the
// publisher's tools expect. Main thread only; timers are game-time timers of the registry.
class KinaroComponent {
public:
    // Permissions the game asks for once the player accepted the privacy policy, in order.
    static const std::vector<std::string>& PrivacyPermissions();
    // SDK application name and channel text for a channel.
    static std::string AppNameFor(ChannelSetting channel);
    static std::string ChannelFor(ChannelSetting channel);

    // sdk: the SDK to talk to; null makes the build's LocalKinaroSdk (configured from the
    // environment, see LocalKinaroSdkDef::FromEnvironment) when InitSDK runs.
    explicit KinaroComponent(std::unique_ptr<IKinaroSdk> sdk = nullptr);
    ~KinaroComponent();
    KinaroComponent(const KinaroComponent&) = delete;
    KinaroComponent& operator=(const KinaroComponent&) = delete;

    // Configures and starts the SDK; the rest of the start-up follows its start report
    // (splash unless this is the first start, both video loads, the periodic checks, real-name
    // verification).
    void InitSDK();
    // Shows the loaded reward video; see the class comment for the callbacks. A second request
    // while the video shows replaces the pending pair.
    void ShowRewardAd(std::function<void()> callBack, std::function<void()> failCallBack);
    // Shows the loaded full-screen video; without one only logs "请先加载广告".
    void ShowFullScreenVideoAd();
    void LoadRewardAdV();
    void LoadFullScreenVideoAdV();
    // Ask the SDK for a video unless one is held or a load is under way.
    void LoadRewardAd(int orientation, const std::string& codeID, bool isExpressAd);
    void LoadFullScreenVideoAd(int orientation, const std::string& codeID, bool isExpressAd);
    // Loads and shows a splash ad, at most once in 50 s.
    void LoadStrategySplashAd();
    // Releases a held splash ad.
    void DisposeSplashAds();
    void RealNameVerified();

    // An ad (video or splash) is being loaded or shown in front of the game; the shell uses it
    // to tell an ad's return from a real return to the foreground, and clears it then.
    bool IsLoadAndShowAD = false;
    // Whether this start shows a splash ad once the SDK is up (not on the very first start).
    bool m_SplashOnStart = false;
    // Seconds (game time) between the checks whether a video is loaded.
    float ADCheckTime = 30.f;
    // Splash cool-down in seconds; 0: a splash may load.
    float SplashAdCD = 0.f;
    // Seconds the splash cool-down lasts.
    static constexpr float kSplashCoolDown = 50.f;

    bool HasRewardVideo() const { return rewardVideoAd != 0; }
    bool HasFullScreenVideo() const { return fullScreenVideoAd != 0; }
    bool HasSplashAd() const { return splashAd != 0; }
    bool HasPendingReward() const {
        return static_cast<bool>(RewardVideoSuccessCallBack) ||
               static_cast<bool>(RewardVideoFailCallBack);
    }
    bool IsGamePausedForAd() const { return m_Silencer.IsGamePaused(); }
    IKinaroSdk* Sdk() const { return m_Sdk.get(); }

private:
    friend class SdkInitCallback;
    friend class RewardVideoAdCallback;
    friend class FullScreenVideoAdCallback;
    friend class RewardAdInteractionCallback;
    friend class FullScreenAdInteractionCallback;
    friend class StrategySplashAdCallback;
    friend class SplashAdInteractionCallback;

    void OnSdkStarted();
    void OnRewardLoaded(KinaroAdHandle ad);
    void OnRewardLoadError(int code, const std::string& message);
    void OnFullScreenLoaded(KinaroAdHandle ad);
    void OnFullScreenLoadError(int code, const std::string& message);
    void OnRewardClosed(KinaroAdHandle ad);
    // Render failure, playback error (the video is gone) or reward check failure (it stays on
    // the screen until closed).
    void OnRewardFailed(KinaroAdHandle ad, bool stillOnScreen);
    void OnFullScreenClosed(KinaroAdHandle ad);
    void OnFullScreenFailed(KinaroAdHandle ad);
    void OnSplashLoaded(KinaroAdHandle ad);
    void OnSplashLoadError(int code, const std::string& message);

    // Music off, game paused, effects muted (once per shown video).
    void Silence();
    // Undoes Silence; nothing when nothing is silenced.
    void Restore();
    void StartChecks();
    std::string Setting(const char* name) const;
    fw::TimerComponent* Timers();

    KinaroAdHandle rewardVideoAd = 0;
    KinaroAdHandle fullScreenVideoAd = 0;
    KinaroAdHandle splashAd = 0;
    std::function<void()> RewardVideoSuccessCallBack;
    std::function<void()> RewardVideoFailCallBack;
    fw::TimerHandle m_RewardADTimer = 0;
    fw::TimerHandle m_FullScreenADTimer = 0;
    fw::TimerHandle m_SplashAdCDTimer = 0;
    // The video now on the screen, 0 when none.
    KinaroAdHandle m_ShowingReward = 0;
    KinaroAdHandle m_ShowingFullScreen = 0;
    bool m_RewardLoading = false;
    bool m_FullScreenLoading = false;
    bool m_Silenced = false;
    AdSilencer m_Silencer;
    fw::TimerComponent* m_Timer = nullptr;  // the one its timers run on

    SdkInitCallback m_InitCallback{*this};
    PrivacyPolicyCallback m_PrivacyCallback;
    RealNameVerifiedCallback m_RealNameCallback;
    RewardVideoAdCallback m_RewardLoadCallback{*this};
    FullScreenVideoAdCallback m_FullScreenLoadCallback{*this};
    RewardAdInteractionCallback m_RewardInteraction{*this};
    FullScreenAdInteractionCallback m_FullScreenInteraction{*this};
    AppDownloadCallback m_DownloadCallback;
    StrategySplashAdCallback m_SplashLoadCallback{*this};
    SplashAdInteractionCallback m_SplashInteraction{*this};
    // Last: destroyed first, so no answer reaches a callback object that is gone.
    std::unique_ptr<IKinaroSdk> m_Sdk;
};

}  // namespace tavrik
