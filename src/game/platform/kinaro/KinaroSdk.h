#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {

// The publisher's SDK as the game uses it: configuration and start, privacy consent, real-name
// verification, reward, full-screen and splash ads. The game talks to it only through
// IKinaroSdk; LocalKinaroSdk is the implementation this build runs with, tests use doubles.
//
// Every answer arrives later, on the main thread, through a listener the game passed in. The
// SDK keeps the listener pointers; their owner outlives the SDK. Ads are named by handles that
// the SDK hands out when they are loaded; 0 is "no ad".

using KinaroAdHandle = std::uint64_t;

// One carrier's credentials for one-key phone login.
struct KinaroCarrierLogin {
    std::string appId;
    std::string appKey;
};

// What the game passes when it starts the SDK. Ids, keys and names are settings of the build
// and are never logged.
struct KinaroSdkConfig {
    std::string appId;  // the encoded application id
    std::string appName;
    std::string channel;
    std::string companyName;
    std::string companyRegisteredName;
    std::string privacyPolicyUpdateDate = "2021-01-29";
    std::string privacyPolicyValidDate = "2021-01-29";
    bool debug = false;
    bool normalLoginMode = true;
    std::vector<KinaroCarrierLogin> carrierLogins;  // the three mobile carriers, in order
    bool showDefaultLogo = false;
    bool askNickname = false;
};

struct KinaroRewardVideoRequest {
    std::string codeId;
    int orientation = 1;
    bool isExpress = false;
    std::string userId = "user123";
    std::string rewardName = "金币";
    int rewardAmount = 5;
    std::string mediaExtra = "media_extra";
    int imageWidth = 1080;  // pixels
    int imageHeight = 1920;
};

struct KinaroFullScreenVideoRequest {
    std::string codeId;
    int orientation = 1;
    bool isExpress = false;
    int imageWidth = 1080;
    int imageHeight = 1920;
};

struct KinaroSplashSlot {
    std::string codeId;
    bool allowDeepLink = true;
    int imageWidth = 1080;
    int imageHeight = 1920;
};

class IKinaroInitListener {
public:
    virtual ~IKinaroInitListener() = default;
    // The SDK has started (Android).
    virtual void OnSdkInitSuccess() = 0;
    // The iOS variant of the start report.
    virtual void OnSdkInitSuccessIos() {}
};

class IKinaroPrivacyListener {
public:
    virtual ~IKinaroPrivacyListener() = default;
    // The user agreed to the privacy policy; returns the permissions the SDK then asks for.
    virtual std::vector<std::string> OnPrivacyAgreed() = 0;
};

class IKinaroRealNameListener {
public:
    virtual ~IKinaroRealNameListener() = default;
    virtual void OnVerifySuccess(bool isAdult) = 0;
    virtual void OnVerifyFail(int errorNo, const std::string& message) = 0;
};

class IKinaroRewardVideoLoadListener {
public:
    virtual ~IKinaroRewardVideoLoadListener() = default;
    virtual void OnRewardVideoAdLoad(KinaroAdHandle ad) = 0;
    virtual void OnError(int code, const std::string& message) = 0;
};

class IKinaroFullScreenVideoLoadListener {
public:
    virtual ~IKinaroFullScreenVideoLoadListener() = default;
    virtual void OnFullScreenVideoAdLoad(KinaroAdHandle ad) = 0;
    virtual void OnError(int code, const std::string& message) = 0;
};

// Show events of a reward video, each naming the ad.
class IKinaroRewardInteractionListener {
public:
    virtual ~IKinaroRewardInteractionListener() = default;
    virtual void OnAdShow(KinaroAdHandle ad) = 0;
    virtual void OnAdVideoBarClick(KinaroAdHandle ad) = 0;
    virtual void OnAdClose(KinaroAdHandle ad) = 0;
    virtual void OnVideoComplete(KinaroAdHandle ad) = 0;
    virtual void OnVideoError(KinaroAdHandle ad) = 0;
    virtual void OnRewardVerify(KinaroAdHandle ad, bool verify, int amount,
                                const std::string& name) = 0;
    virtual void OnSkippedVideo(KinaroAdHandle ad) = 0;
    virtual void OnRenderSuccess(KinaroAdHandle ad) = 0;
    virtual void OnRenderFail(KinaroAdHandle ad, int code, const std::string& message) = 0;
};

// Show events of a full-screen video.
class IKinaroFullScreenInteractionListener {
public:
    virtual ~IKinaroFullScreenInteractionListener() = default;
    virtual void OnAdShow(KinaroAdHandle ad) = 0;
    virtual void OnAdVideoBarClick(KinaroAdHandle ad) = 0;
    virtual void OnAdClose(KinaroAdHandle ad) = 0;
    virtual void OnVideoComplete(KinaroAdHandle ad) = 0;
    virtual void OnVideoError(KinaroAdHandle ad) = 0;
    virtual void OnSkippedVideo(KinaroAdHandle ad) = 0;
    virtual void OnRenderSuccess(KinaroAdHandle ad) = 0;
    virtual void OnRenderFail(KinaroAdHandle ad, int code, const std::string& message) = 0;
};

// Progress of an ad that downloads an app.
class IKinaroDownloadListener {
public:
    virtual ~IKinaroDownloadListener() = default;
    virtual void OnIdle() = 0;
    virtual void OnDownloadActive(std::int64_t totalBytes, std::int64_t currBytes,
                                  const std::string& fileName, const std::string& appName) = 0;
    virtual void OnDownloadPaused(std::int64_t totalBytes, std::int64_t currBytes,
                                  const std::string& fileName, const std::string& appName) = 0;
    virtual void OnDownloadFailed(std::int64_t totalBytes, std::int64_t currBytes,
                                  const std::string& fileName, const std::string& appName) = 0;
    virtual void OnDownloadFinished(std::int64_t totalBytes, const std::string& fileName,
                                    const std::string& appName) = 0;
    virtual void OnInstalled(const std::string& fileName, const std::string& appName) = 0;
};

class IKinaroSplashLoadListener {
public:
    virtual ~IKinaroSplashLoadListener() = default;
    virtual void OnSplashAdLoad(KinaroAdHandle ad) = 0;
    virtual void OnError(int code, const std::string& message) = 0;
    // The publisher's strategy decided against a splash this time.
    virtual void OnStrategyTriggered(int code, const std::string& message) = 0;
};

class IKinaroSplashInteractionListener {
public:
    virtual ~IKinaroSplashInteractionListener() = default;
    virtual void OnAdClicked(KinaroAdHandle ad) = 0;
    virtual void OnAdShow(KinaroAdHandle ad) = 0;
    virtual void OnAdSkip(KinaroAdHandle ad) = 0;
    virtual void OnAdTimeOver(KinaroAdHandle ad) = 0;
    virtual void OnAdClose(KinaroAdHandle ad) = 0;
};

// The SDK operations the game relies on.
class IKinaroSdk {
public:
    IKinaroSdk() = default;
    IKinaroSdk(const IKinaroSdk&) = delete;
    IKinaroSdk& operator=(const IKinaroSdk&) = delete;
    virtual ~IKinaroSdk() = default;

    // Builds the configuration and starts; the start is reported once to the start callback.
    virtual void Start(const KinaroSdkConfig& config) = 0;
    virtual void SetPrivacyPolicyCallback(IKinaroPrivacyListener* listener) = 0;
    virtual void RegisterInitCallback(IKinaroInitListener* listener) = 0;
    virtual void StartPerformanceAgent() = 0;

    // Exactly one answer each: loaded (with the handle) or error.
    virtual void LoadRewardVideoAd(const KinaroRewardVideoRequest& request,
                                   IKinaroRewardVideoLoadListener* listener) = 0;
    virtual void LoadFullScreenVideoAd(const KinaroFullScreenVideoRequest& request,
                                       IKinaroFullScreenVideoLoadListener* listener) = 0;
    virtual void SetRewardInteractionCallback(KinaroAdHandle ad,
                                              IKinaroRewardInteractionListener* listener) = 0;
    virtual void SetFullScreenInteractionCallback(
        KinaroAdHandle ad, IKinaroFullScreenInteractionListener* listener) = 0;
    virtual void SetDownloadCallback(KinaroAdHandle ad, IKinaroDownloadListener* listener) = 0;
    // A value the game only logs.
    virtual int GetInteractionType(KinaroAdHandle ad) const = 0;
    // The video covers the game; its show events follow.
    virtual void ShowRewardVideoAd(KinaroAdHandle ad) = 0;
    virtual void ShowFullScreenVideoAd(KinaroAdHandle ad) = 0;

    // Loaded, error or strategy triggered.
    virtual void LoadStrategySplashAd(const KinaroSplashSlot& slot,
                                      IKinaroSplashLoadListener* listener) = 0;
    virtual void ShowSplashAd(KinaroAdHandle ad, IKinaroSplashInteractionListener* listener) = 0;
    // Releases the ad; no further events come for it.
    virtual void DisposeSplashAd(KinaroAdHandle ad) = 0;

    virtual void RealNameVerify(IKinaroRealNameListener* listener) = 0;
    // A description of the SDK's ad manager, for the log.
    virtual std::string AdManagerName() const = 0;
};

}  // namespace tavrik
