#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/app/TimerComponent.h"
#include "game/platform/kinaro/AdOverlay.h"
#include "game/platform/kinaro/KinaroSdk.h"

namespace tavrik {

// Which part of the ad flow LocalKinaroSdk makes fail, for tests and demos.
enum class KinaroFailMode {
    None,
    Load,      // every ad load answers with an error
    Render,    // showing a video fails before it appears
    Playback,  // a video stops half-way with a playback error
    Verify,    // a reward video's reward check fails at its end
};

// How LocalKinaroSdk behaves. Defaults suit a windowed run.
struct LocalKinaroSdkDef {
    float loadDelay = 1.f;      // real seconds from a load request (or the start) to its answer
    float videoSeconds = 5.f;   // real seconds of a video's countdown
    float splashSeconds = 3.f;  // real seconds of a splash ad
    KinaroFailMode failMode = KinaroFailMode::None;
    bool autoClose = false;     // videos close by themselves after the countdown
    bool realNameAdult = true;  // the answer of real-name verification
    int interactionType = 4;    // what GetInteractionType answers

    // The defaults changed by the environment: FRUVIA_AD_FAIL ("1" or "load", "render",
    // "error", "verify"), FRUVIA_AD_DELAY (seconds), FRUVIA_AD_LENGTH (seconds of a video),
    // FRUVIA_AD_AUTOCLOSE ("1"). autoClose is also on when the app in the registry is headless.
    // A value that cannot be read is warned about and ignored.
    static LocalKinaroSdkDef FromEnvironment();
};

// The publisher SDK of this build. The real one cannot run here, so this one keeps its
// contract on its own: the start is reported after the privacy consent, loads answer after
// loadDelay, and showing a video puts an AdOverlay over the game whose buttons produce the show
// events (shown, bar clicked, skipped, completed, reward verified, closed). It checks what a
// real SDK checks (started, application id and code ids set, handle known and not spent) and
// answers a bad request with an error instead of silence. Its timers run on real time and are
// keyed to it, so destroying it cancels every answer still due. Configuration values are never
// logged. Main thread only; needs the registry's timer component to answer anything.
class LocalKinaroSdk final : public IKinaroSdk {
public:
    // Error codes of its answers.
    static constexpr int kErrorNotStarted = 4001;
    static constexpr int kErrorNoCodeId = 4002;
    static constexpr int kErrorNoFill = 20001;
    static constexpr int kErrorBusy = 4003;
    static constexpr int kErrorRender = 4004;

    explicit LocalKinaroSdk(LocalKinaroSdkDef def = {});
    ~LocalKinaroSdk() override;

    void Start(const KinaroSdkConfig& config) override;
    void SetPrivacyPolicyCallback(IKinaroPrivacyListener* listener) override;
    void RegisterInitCallback(IKinaroInitListener* listener) override;
    void StartPerformanceAgent() override {}
    void LoadRewardVideoAd(const KinaroRewardVideoRequest& request,
                           IKinaroRewardVideoLoadListener* listener) override;
    void LoadFullScreenVideoAd(const KinaroFullScreenVideoRequest& request,
                               IKinaroFullScreenVideoLoadListener* listener) override;
    void SetRewardInteractionCallback(KinaroAdHandle ad,
                                      IKinaroRewardInteractionListener* listener) override;
    void SetFullScreenInteractionCallback(KinaroAdHandle ad,
                                          IKinaroFullScreenInteractionListener* listener) override;
    void SetDownloadCallback(KinaroAdHandle ad, IKinaroDownloadListener* listener) override;
    int GetInteractionType(KinaroAdHandle ad) const override;
    void ShowRewardVideoAd(KinaroAdHandle ad) override;
    void ShowFullScreenVideoAd(KinaroAdHandle ad) override;
    void LoadStrategySplashAd(const KinaroSplashSlot& slot,
                              IKinaroSplashLoadListener* listener) override;
    void ShowSplashAd(KinaroAdHandle ad, IKinaroSplashInteractionListener* listener) override;
    void DisposeSplashAd(KinaroAdHandle ad) override;
    void RealNameVerify(IKinaroRealNameListener* listener) override;
    std::string AdManagerName() const override;

    const LocalKinaroSdkDef& Def() const { return m_Def; }
    bool IsStarted() const { return m_Started; }
    // The overlay that covers the game now, or null.
    AdOverlay* Overlay() const { return m_Overlay.get(); }

private:
    enum class AdKind { Reward, FullScreen, Splash };
    struct Ad {
        AdKind kind = AdKind::Reward;
        bool shown = false;  // a video is spent once shown
        IKinaroRewardInteractionListener* reward = nullptr;
        IKinaroFullScreenInteractionListener* fullScreen = nullptr;
        IKinaroSplashInteractionListener* splash = nullptr;
        std::string rewardName;
        int rewardAmount = 0;
    };

    // Runs fn after seconds of real time (at once, with a warning, without a timer component).
    void Later(float seconds, std::function<void()> fn);
    KinaroAdHandle NewAd(AdKind kind);
    Ad* Find(KinaroAdHandle ad, AdKind kind);
    // Checks before any load; false after scheduling the error through onError.
    bool CanLoad(const std::string& codeId, const std::function<void(int, std::string)>& onError);
    // Calls fn with the video's reward or full-screen listener, if the ad has one.
    template <typename Fn>
    void NotifyVideo(KinaroAdHandle handle, AdKind kind, Fn&& fn);
    void RenderFailLater(KinaroAdHandle handle, AdKind kind, int code, std::string message);
    void ShowVideo(KinaroAdHandle handle, AdKind kind);
    // The overlay's buttons and countdown.
    void OnVideoClick(KinaroAdHandle handle, AdKind kind);
    void OnVideoSkip(KinaroAdHandle handle, AdKind kind);
    void OnVideoFinish(KinaroAdHandle handle, AdKind kind);
    void OnVideoClose(KinaroAdHandle handle, AdKind kind);
    IKinaroSplashInteractionListener* SplashListener(KinaroAdHandle handle);
    void OnSplashClick(KinaroAdHandle handle);
    void OnSplashSkip(KinaroAdHandle handle);
    void OnSplashFinish(KinaroAdHandle handle);
    void EndOverlay();

    LocalKinaroSdkDef m_Def;
    bool m_Started = false;
    bool m_Starting = false;
    IKinaroPrivacyListener* m_Privacy = nullptr;
    IKinaroInitListener* m_Init = nullptr;
    std::map<KinaroAdHandle, Ad> m_Ads;
    KinaroAdHandle m_NextAd = 1;
    std::unique_ptr<AdOverlay> m_Overlay;
    KinaroAdHandle m_OverlayAd = 0;
    fw::TimerComponent* m_Timer = nullptr;  // the one its answers were scheduled on
    bool m_WarnedNoTimer = false;
};

}  // namespace tavrik
