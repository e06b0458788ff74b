/*
 * Routes SDK events to KinaroComponent or to the log. Load results, closings and failures are
 * passed on with the ad handle or the error code, so the component can act on them; shows, clicks,
 * completions and skips of video ads are only logged. No callback keeps state of its own, so if
 * the SDK reports both an error and a close for one ad, the component receives both calls. Logging
 * goes straight to fw::Log and does not depend on GMDebug's switch.
 */
#include "game/platform/KinaroCallbacks.h"

#include "framework/log/Log.h"
#include "game/platform/KinaroComponent.h"

namespace tavrik {

namespace {
// Spells the values with a capital letter, so a log line reads "isAdult:True".
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}
}  // namespace

void SdkInitCallback::OnSdkInitSuccess() {
    m_Owner.OnSdkStarted();
}

// The returned list is the answer to the SDK; the permissions themselves are defined in
// KinaroComponent, so change them there.
std::vector<std::string> PrivacyPolicyCallback::OnPrivacyAgreed() {
    return KinaroComponent::PrivacyPermissions();
}

void RealNameVerifiedCallback::OnVerifySuccess(bool isAdult) {
    fw::Log::Info(std::string("RealNameVerified onSuc isAdult:") + TrueFalse(isAdult));
}

void RealNameVerifiedCallback::OnVerifyFail(int errorNo, const std::string& message) {
    fw::Log::Info("RealNameVerified OnFail:" + std::to_string(errorNo) + ",errMsg:" + message);
}

void RewardVideoAdCallback::OnRewardVideoAdLoad(KinaroAdHandle ad) {
    m_Owner.OnRewardLoaded(ad);
}

void RewardVideoAdCallback::OnError(int code, const std::string& message) {
    m_Owner.OnRewardLoadError(code, message);
}

void FullScreenVideoAdCallback::OnFullScreenVideoAdLoad(KinaroAdHandle ad) {
    m_Owner.OnFullScreenLoaded(ad);
}

void FullScreenVideoAdCallback::OnError(int code, const std::string& message) {
    m_Owner.OnFullScreenLoadError(code, message);
}

void RewardAdInteractionCallback::OnAdShow(KinaroAdHandle) {
    fw::Log::Info("rewardVideoAd show");
}

void RewardAdInteractionCallback::OnAdVideoBarClick(KinaroAdHandle) {
    fw::Log::Info("rewardVideoAd bar click");
}

// Closing is reported whether or not the video was watched to the end; this class does not tell
// the component which.
void RewardAdInteractionCallback::OnAdClose(KinaroAdHandle ad) {
    m_Owner.OnRewardClosed(ad);
}

void RewardAdInteractionCallback::OnVideoComplete(KinaroAdHandle) {
    fw::Log::Info("rewardVideoAd complete");
}

void RewardAdInteractionCallback::OnVideoError(KinaroAdHandle ad) {
    fw::Log::Error("rewardVideoAd error");
    // The second argument tells the component why the reward failed: false for a playback or
    // render failure, true when the SDK refused to verify the reward.
    m_Owner.OnRewardFailed(ad, false);
}

void RewardAdInteractionCallback::OnRewardVerify(KinaroAdHandle ad, bool verify, int amount,
                                                 const std::string& name) {
    fw::Log::Info(std::string("verify:") + TrueFalse(verify) + " amount:" + std::to_string(amount) +
                  " name:" + name);
    // Only a refusal is forwarded. A verified reward leaves nothing but the log line here, so
    // amount and name do not reach the component.
    if (!verify) {
        m_Owner.OnRewardFailed(ad, true);
    }
}

void RewardAdInteractionCallback::OnSkippedVideo(KinaroAdHandle) {
    fw::Log::Info("rewardVideoAd OnSkippedVideo");
}

// The code and message are dropped without a log line; the component learns only that this ad
// failed.
void RewardAdInteractionCallback::OnRenderFail(KinaroAdHandle ad, int, const std::string&) {
    m_Owner.OnRewardFailed(ad, false);
}

void FullScreenAdInteractionCallback::OnAdShow(KinaroAdHandle) {
    fw::Log::Info("fullScreenVideoAd show");
}

void FullScreenAdInteractionCallback::OnAdVideoBarClick(KinaroAdHandle) {
    fw::Log::Info("fullScreenVideoAd bar click");
}

void FullScreenAdInteractionCallback::OnAdClose(KinaroAdHandle ad) {
    m_Owner.OnFullScreenClosed(ad);
}

void FullScreenAdInteractionCallback::OnVideoComplete(KinaroAdHandle) {
    fw::Log::Info("fullScreenVideoAd complete");
}

// Unlike the reward variant, this is logged at information level and OnFullScreenFailed takes no
// reason.
void FullScreenAdInteractionCallback::OnVideoError(KinaroAdHandle ad) {
    fw::Log::Info("fullScreenVideoAd OnVideoError");
    m_Owner.OnFullScreenFailed(ad);
}

void FullScreenAdInteractionCallback::OnSkippedVideo(KinaroAdHandle) {
    fw::Log::Info("fullScreenVideoAd OnSkippedVideo");
}

void FullScreenAdInteractionCallback::OnRenderFail(KinaroAdHandle ad, int, const std::string&) {
    m_Owner.OnFullScreenFailed(ad);
}

void AppDownloadCallback::OnIdle() {
    fw::Log::Info("OnIdle");
}

void AppDownloadCallback::OnDownloadActive(std::int64_t, std::int64_t, const std::string&,
                                           const std::string&) {
    // The text says that the download is running and that a tap on the download area pauses it.
    // The four messages below cover paused, failed, finished and installed, with failure alone
    // logged as an error.
    fw::Log::Info("下载中，点击下载区域暂停");
}

void AppDownloadCallback::OnDownloadPaused(std::int64_t, std::int64_t, const std::string&,
                                           const std::string&) {
    fw::Log::Info("下载暂停，点击下载区域继续");
}

void AppDownloadCallback::OnDownloadFailed(std::int64_t, std::int64_t, const std::string&,
                                           const std::string&) {
    fw::Log::Error("下载失败，点击下载区域重新下载");
}

void AppDownloadCallback::OnDownloadFinished(std::int64_t, const std::string&, const std::string&) {
    fw::Log::Info("下载完成，点击下载区域重新下载");
}

void AppDownloadCallback::OnInstalled(const std::string&, const std::string&) {
    fw::Log::Info("安装完成，点击下载区域打开");
}

void StrategySplashAdCallback::OnSplashAdLoad(KinaroAdHandle ad) {
    m_Owner.OnSplashLoaded(ad);
}

void StrategySplashAdCallback::OnError(int code, const std::string& message) {
    m_Owner.OnSplashLoadError(code, message);
}

void SplashAdInteractionCallback::OnAdClicked(KinaroAdHandle) {
    fw::Log::Info("example splash Clicked.");
}

void SplashAdInteractionCallback::OnAdShow(KinaroAdHandle) {
    fw::Log::Info("example splash show.");
}

void SplashAdInteractionCallback::OnAdSkip(KinaroAdHandle) {
    fw::Log::Info("example splash skip.");
}

void SplashAdInteractionCallback::OnAdTimeOver(KinaroAdHandle) {
    fw::Log::Info("example splash timeOver.");
    // Running out of time and closing both clear the component's flag directly. Skip and click
    // leave it alone, so after a skip it stays set until one of these two events arrives.
    m_Owner.IsLoadAndShowAD = false;
}

void SplashAdInteractionCallback::OnAdClose(KinaroAdHandle) {
    fw::Log::Info("example splash close.");
    m_Owner.IsLoadAndShowAD = false;
}

}  // namespace tavrik
