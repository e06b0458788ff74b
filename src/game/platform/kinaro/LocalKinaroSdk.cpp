/*
 * Simulates a publisher ad SDK inside the process, with timers for the answers and an AdOverlay
 * for the picture. A load passes CanLoad and, after the delay, creates an entry in m_Ads whose
 * handle goes to the load listener. The interaction listener is attached to that entry, and a show
 * request then builds the single m_Overlay. The overlay's handlers carry only the handle and kind,
 * so listeners are looked up at the moment of the event. m_Overlay and m_OverlayAd change
 * together, which lets delayed show events notice that their ad has already gone.
 */
#include "game/platform/kinaro/LocalKinaroSdk.h"

#include <cstdlib>
#include <stdexcept>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// Leaves value untouched unless the whole text parses, so the caller's default survives an unset,
// empty or bad variable. The return value tells whether value was written.
bool ReadSeconds(const char* name, float& value, bool allowZero) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    // Three rejections: nothing parsed, characters left over, or out of range. "1.5" gives 1.5,
    // while "2s" stops at the "s" and is refused. The range test is written as a negation so that
    // NaN, which compares false with everything, is refused too.
    if (end == text || *end != '\0' || !(parsed > 0.f || (allowZero && parsed == 0.f))) {
        fw::Log::Warning(std::string(name) + "='" + text +
                         "' is not a number of seconds; ignored.");
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

LocalKinaroSdkDef LocalKinaroSdkDef::FromEnvironment() {
    LocalKinaroSdkDef def;
    if (const char* fail = std::getenv("FRUVIA_AD_FAIL"); fail != nullptr && *fail != '\0') {
        const std::string mode(fail);
        // "0" and an empty value keep the mode None without a warning.
        if (mode == "1" || mode == "load") {
            def.failMode = KinaroFailMode::Load;
        } else if (mode == "render") {
            def.failMode = KinaroFailMode::Render;
        } else if (mode == "error" || mode == "playback") {
            def.failMode = KinaroFailMode::Playback;
        } else if (mode == "verify") {
            def.failMode = KinaroFailMode::Verify;
        } else if (mode != "0") {
            fw::Log::Warning("FRUVIA_AD_FAIL='" + mode +
                             "' is not one of 1, load, render, error, verify; ignored.");
        }
    }
    // A delay of zero is a valid setting, but a video needs a countdown longer than zero, hence
    // the different last arguments.
    ReadSeconds("FRUVIA_AD_DELAY", def.loadDelay, true);
    ReadSeconds("FRUVIA_AD_LENGTH", def.videoSeconds, false);
    if (const char* close = std::getenv("FRUVIA_AD_AUTOCLOSE"); close != nullptr) {
        def.autoClose = std::string(close) == "1";
    }
    // Comes after the environment variable on purpose: a headless run closes its videos even with
    // FRUVIA_AD_AUTOCLOSE=0. Without an app the environment's choice stands.
    if (const fw::App* app = GameEntryBase::App(); app != nullptr && app->Options().headless) {
        def.autoClose = true;
    }
    return def;
}

LocalKinaroSdk::LocalKinaroSdk(LocalKinaroSdkDef def) : m_Def(def) {}

// The overlay goes first because its handlers point at this object. Cancelling by owner then drops
// the scheduled lambdas, which also hold this pointer. m_Timer is null if nothing was ever
// scheduled on a timer.
LocalKinaroSdk::~LocalKinaroSdk() {
    m_Overlay.reset();
    if (m_Timer != nullptr) {
        m_Timer->CancelOwner(this);
    }
}

// The timer component is looked up on each call until one is found and then kept, so the
// destructor cancels on the same component. Without one, fn runs before Later returns; callers
// must therefore have their state in order before they call it.
void LocalKinaroSdk::Later(float seconds, std::function<void()> fn) {
    if (m_Timer == nullptr) {
        m_Timer = GameEntryBase::Timer();
    }
    if (m_Timer == nullptr) {
        if (!m_WarnedNoTimer) {
            m_WarnedNoTimer = true;
            fw::Log::Warning("Kinaro SDK: no timer component; answers come at once.");
        }
        fn();
        return;
    }
    m_Timer->After(seconds, std::move(fn), this, fw::TimeDomain::Real);
}

// Handles count up from 1 and are not reused, so 0 stays free to mean "no ad" in m_OverlayAd.
KinaroAdHandle LocalKinaroSdk::NewAd(AdKind kind) {
    const KinaroAdHandle handle = m_NextAd++;
    m_Ads[handle].kind = kind;
    return handle;
}

// The kind must match as well as the handle: a splash handle passed to a video call counts as
// unknown. The pointer refers into the map and stays valid until that entry is erased.
LocalKinaroSdk::Ad* LocalKinaroSdk::Find(KinaroAdHandle ad, AdKind kind) {
    const auto it = m_Ads.find(ad);
    return it != m_Ads.end() && it->second.kind == kind ? &it->second : nullptr;
}

void LocalKinaroSdk::Start(const KinaroSdkConfig& config) {
    // m_Starting covers the time between the request and its answer, when m_Started is still
    // false. A start refused for an empty application id sets neither flag, so it can be tried
    // again.
    if (m_Started || m_Starting) {
        fw::Log::Warning("Kinaro SDK: started already; the second start is ignored.");
        return;
    }
    if (config.appId.empty()) {
        fw::Log::Warning("Kinaro SDK: no application id is configured; the SDK does not start.");
        return;
    }
    m_Starting = true;
    Later(m_Def.loadDelay, [this] {
        // The flags change before the listeners run, so a listener may load an ad from inside its
        // callback and pass CanLoad. Both listeners are read here, not in Start, so one registered
        // during the delay is still called.
        m_Starting = false;
        m_Started = true;
        if (m_Privacy != nullptr) {
            const std::vector<std::string> permissions = m_Privacy->OnPrivacyAgreed();
            fw::Log::Info("Kinaro SDK: privacy policy agreed; " +
                          std::to_string(permissions.size()) + " permissions asked for.");
        }
        if (m_Init != nullptr) {
            m_Init->OnSdkInitSuccess();
        }
    });
}

void LocalKinaroSdk::SetPrivacyPolicyCallback(IKinaroPrivacyListener* listener) {
    m_Privacy = listener;
}

void LocalKinaroSdk::RegisterInitCallback(IKinaroInitListener* listener) {
    m_Init = listener;
}

// The first failing check decides the code: with the SDK not started and an empty code id, the
// answer is kErrorNotStarted. A refusal takes the same loadDelay as a success, and the caller must
// then schedule nothing more, or the listener would get two answers.
bool LocalKinaroSdk::CanLoad(const std::string& codeId,
                             const std::function<void(int, std::string)>& onError) {
    int code = 0;
    std::string message;
    if (!m_Started) {
        code = kErrorNotStarted;
        message = "the SDK has not started";
    } else if (codeId.empty()) {
        code = kErrorNoCodeId;
        message = "the ad slot has no code id";
    } else if (m_Def.failMode == KinaroFailMode::Load) {
        code = kErrorNoFill;
        message = "no ad to fill the slot";
    } else {
        return true;
    }
    Later(m_Def.loadDelay, [onError, code, message] { onError(code, message); });
    return false;
}

void LocalKinaroSdk::LoadRewardVideoAd(const KinaroRewardVideoRequest& request,
                                       IKinaroRewardVideoLoadListener* listener) {
    if (listener == nullptr) {
        return;
    }
    if (!CanLoad(request.codeId,
                 [listener](int code, std::string message) { listener->OnError(code, message); })) {
        return;
    }
    // Copied because the request is only a reference and the lambda runs after this call has
    // returned. The handle is made when the answer is due, so an ad does not exist before its
    // listener hears of it.
    const std::string rewardName = request.rewardName;
    const int rewardAmount = request.rewardAmount;
    Later(m_Def.loadDelay, [this, listener, rewardName, rewardAmount] {
        const KinaroAdHandle handle = NewAd(AdKind::Reward);
        m_Ads[handle].rewardName = rewardName;
        m_Ads[handle].rewardAmount = rewardAmount;
        listener->OnRewardVideoAdLoad(handle);
    });
}

void LocalKinaroSdk::LoadFullScreenVideoAd(const KinaroFullScreenVideoRequest& request,
                                           IKinaroFullScreenVideoLoadListener* listener) {
    if (listener == nullptr) {
        return;
    }
    if (!CanLoad(request.codeId,
                 [listener](int code, std::string message) { listener->OnError(code, message); })) {
        return;
    }
    Later(m_Def.loadDelay,
          [this, listener] { listener->OnFullScreenVideoAdLoad(NewAd(AdKind::FullScreen)); });
}

void LocalKinaroSdk::SetRewardInteractionCallback(KinaroAdHandle ad,
                                                  IKinaroRewardInteractionListener* listener) {
    if (Ad* a = Find(ad, AdKind::Reward)) {
        a->reward = listener;
    }
}

void LocalKinaroSdk::SetFullScreenInteractionCallback(
    KinaroAdHandle ad, IKinaroFullScreenInteractionListener* listener) {
    if (Ad* a = Find(ad, AdKind::FullScreen)) {
        a->fullScreen = listener;
    }
}

void LocalKinaroSdk::SetDownloadCallback(KinaroAdHandle, IKinaroDownloadListener*) {
    // The ads of this SDK never download an app, so the listener would never hear anything.
}

int LocalKinaroSdk::GetInteractionType(KinaroAdHandle) const {
    return m_Def.interactionType;
}

// The handlers call this before they notify the listener, so the listener finds the screen free
// and can show another ad from its callback. Clearing m_OverlayAd also silences a show event still
// waiting for this ad.
void LocalKinaroSdk::EndOverlay() {
    m_Overlay.reset();
    m_OverlayAd = 0;
}

void LocalKinaroSdk::ShowRewardVideoAd(KinaroAdHandle ad) {
    ShowVideo(ad, AdKind::Reward);
}

void LocalKinaroSdk::ShowFullScreenVideoAd(KinaroAdHandle ad) {
    ShowVideo(ad, AdKind::FullScreen);
}

// The listener interfaces share no base class, so fn is a generic lambda instantiated for both.
// The setters check the kind, so an ad holds at most the listener that fits it.
template <typename Fn>
void LocalKinaroSdk::NotifyVideo(KinaroAdHandle handle, AdKind kind, Fn&& fn) {
    Ad* a = Find(handle, kind);
    if (a == nullptr) {
        return;
    }
    if (a->reward != nullptr) {
        fn(a->reward);
    } else if (a->fullScreen != nullptr) {
        fn(a->fullScreen);
    }
}

// Reports through the timer with zero delay instead of calling the listener from within the show
// request. The listener is looked up when the timer fires.
void LocalKinaroSdk::RenderFailLater(KinaroAdHandle handle, AdKind kind, int code,
                                     std::string message) {
    Later(0.f, [this, handle, kind, code, message] {
        NotifyVideo(handle, kind, [&](auto* l) { l->OnRenderFail(handle, code, message); });
    });
}

void LocalKinaroSdk::ShowVideo(KinaroAdHandle handle, AdKind kind) {
    Ad* ad = Find(handle, kind);
    if (ad == nullptr) {
        fw::Log::Warning("Kinaro SDK: show asked for an unknown video; nothing happens.");
        return;
    }
    // The refusals below leave shown unset, so a video turned away because another ad covers the
    // screen can be shown later with the same handle.
    if (ad->shown) {
        RenderFailLater(handle, kind, kErrorRender, "the video was shown already");
        return;
    }
    if (m_Overlay) {
        RenderFailLater(handle, kind, kErrorBusy, "another ad covers the screen");
        return;
    }
    if (m_Def.failMode == KinaroFailMode::Render) {
        RenderFailLater(handle, kind, kErrorRender, "the video cannot be rendered");
        return;
    }
    AdOverlayDef def;
    def.kind = kind == AdKind::Reward ? AdOverlayKind::RewardVideo : AdOverlayKind::FullScreenVideo;
    // Playback failure halves the countdown: 5 seconds become 2.5, and OnVideoFinish then reports
    // the error where completion would have been.
    def.seconds =
        m_Def.failMode == KinaroFailMode::Playback ? m_Def.videoSeconds * 0.5f : m_Def.videoSeconds;
    def.autoClose = m_Def.autoClose;
    // Each handler is one member call on copies: the overlay that owns the handler may be
    // destroyed inside that call.
    AdOverlayEvents events;
    events.onClick = [this, handle, kind] { OnVideoClick(handle, kind); };
    events.onSkip = [this, handle, kind] { OnVideoSkip(handle, kind); };
    events.onFinish = [this, handle, kind] { OnVideoFinish(handle, kind); };
    events.onClose = [this, handle, kind] { OnVideoClose(handle, kind); };
    // The AdOverlay constructor throws when there is no timer component. The listener gets that as
    // a render failure, and the ad is not marked as shown.
    try {
        m_Overlay = std::make_unique<AdOverlay>(def, std::move(events));
    } catch (const std::exception& e) {
        RenderFailLater(handle, kind, kErrorRender, e.what());
        return;
    }
    ad->shown = true;
    m_OverlayAd = handle;
    Later(0.f, [this, handle, kind] {
        // The overlay may have been skipped or closed before this runs; an OnAdShow after
        // OnAdClose would break the order of events.
        if (m_OverlayAd != handle) {
            return;
        }
        NotifyVideo(handle, kind, [&](auto* l) { l->OnAdShow(handle); });
        NotifyVideo(handle, kind, [&](auto* l) { l->OnRenderSuccess(handle); });
    });
}

void LocalKinaroSdk::OnVideoClick(KinaroAdHandle handle, AdKind kind) {
    NotifyVideo(handle, kind, [&](auto* l) { l->OnAdVideoBarClick(handle); });
}

// A skipped video reports neither completion nor a reward check, only the skip and then the close.
void LocalKinaroSdk::OnVideoSkip(KinaroAdHandle handle, AdKind kind) {
    EndOverlay();
    NotifyVideo(handle, kind, [&](auto* l) { l->OnSkippedVideo(handle); });
    NotifyVideo(handle, kind, [&](auto* l) { l->OnAdClose(handle); });
}

void LocalKinaroSdk::OnVideoFinish(KinaroAdHandle handle, AdKind kind) {
    if (m_Def.failMode == KinaroFailMode::Playback) {
        EndOverlay();
        NotifyVideo(handle, kind, [&](auto* l) { l->OnVideoError(handle); });
        return;
    }
    // The overlay stays up after a normal finish; OnAdClose follows from OnVideoClose. Only reward
    // ads have a reward listener, so full-screen videos stop after OnVideoComplete. The ad is
    // looked up again because that callback may have changed the listener.
    NotifyVideo(handle, kind, [&](auto* l) { l->OnVideoComplete(handle); });
    if (Ad* a = Find(handle, kind); a != nullptr && a->reward != nullptr) {
        const std::string name = a->rewardName;
        a->reward->OnRewardVerify(handle, m_Def.failMode != KinaroFailMode::Verify, a->rewardAmount,
                                  name);
    }
}

void LocalKinaroSdk::OnVideoClose(KinaroAdHandle handle, AdKind kind) {
    EndOverlay();
    NotifyVideo(handle, kind, [&](auto* l) { l->OnAdClose(handle); });
}

void LocalKinaroSdk::LoadStrategySplashAd(const KinaroSplashSlot& slot,
                                          IKinaroSplashLoadListener* listener) {
    if (listener == nullptr) {
        return;
    }
    if (!CanLoad(slot.codeId,
                 [listener](int code, std::string message) { listener->OnError(code, message); })) {
        return;
    }
    Later(m_Def.loadDelay, [this, listener] { listener->OnSplashAdLoad(NewAd(AdKind::Splash)); });
}

void LocalKinaroSdk::ShowSplashAd(KinaroAdHandle handle,
                                  IKinaroSplashInteractionListener* listener) {
    Ad* ad = Find(handle, AdKind::Splash);
    if (ad == nullptr) {
        fw::Log::Warning("Kinaro SDK: show asked for an unknown splash ad; nothing happens.");
        return;
    }
    // Stored before the checks so that closeNow can reach this listener too.
    ad->splash = listener;
    // The splash interaction listener has no failure event, so OnAdClose is what tells the game
    // that the splash is over when it could not be shown.
    auto closeNow = [this, handle] {
        Later(0.f, [this, handle] {
            if (IKinaroSplashInteractionListener* l = SplashListener(handle)) {
                l->OnAdClose(handle);
            }
        });
    };
    if (ad->shown || m_Overlay) {
        fw::Log::Warning("Kinaro SDK: the splash ad cannot show now; it closes at once.");
        closeNow();
        return;
    }
    AdOverlayDef def;
    def.kind = AdOverlayKind::Splash;
    // autoClose and onClose stay unset: a splash has no close button, and OnSplashFinish removes
    // the overlay when the countdown ends.
    def.seconds = m_Def.splashSeconds;
    AdOverlayEvents events;
    events.onClick = [this, handle] { OnSplashClick(handle); };
    events.onSkip = [this, handle] { OnSplashSkip(handle); };
    events.onFinish = [this, handle] { OnSplashFinish(handle); };
    try {
        m_Overlay = std::make_unique<AdOverlay>(def, std::move(events));
    } catch (const std::exception& e) {
        fw::Log::Warning(std::string("Kinaro SDK: the splash ad cannot show: ") + e.what());
        closeNow();
        return;
    }
    ad->shown = true;
    m_OverlayAd = handle;
    Later(0.f, [this, handle] {
        if (IKinaroSplashInteractionListener* l = SplashListener(handle);
            l != nullptr && m_OverlayAd == handle) {
            l->OnAdShow(handle);
        }
    });
}

IKinaroSplashInteractionListener* LocalKinaroSdk::SplashListener(KinaroAdHandle handle) {
    Ad* a = Find(handle, AdKind::Splash);
    return a != nullptr ? a->splash : nullptr;
}

void LocalKinaroSdk::OnSplashClick(KinaroAdHandle handle) {
    if (IKinaroSplashInteractionListener* l = SplashListener(handle)) {
        l->OnAdClicked(handle);
    }
}

// The listener is fetched twice because OnAdSkip may dispose the ad. The second lookup then gives
// null and OnAdClose is not sent.
void LocalKinaroSdk::OnSplashSkip(KinaroAdHandle handle) {
    EndOverlay();
    if (IKinaroSplashInteractionListener* l = SplashListener(handle)) {
        l->OnAdSkip(handle);
    }
    if (IKinaroSplashInteractionListener* l = SplashListener(handle)) {
        l->OnAdClose(handle);
    }
}

void LocalKinaroSdk::OnSplashFinish(KinaroAdHandle handle) {
    EndOverlay();
    if (IKinaroSplashInteractionListener* l = SplashListener(handle)) {
        l->OnAdTimeOver(handle);
    }
}

// Ends the overlay only if it belongs to this ad, so disposing an old splash does not disturb a
// video on screen. Once the entry is erased, SplashListener returns null and events still
// scheduled for the handle go nowhere.
void LocalKinaroSdk::DisposeSplashAd(KinaroAdHandle ad) {
    if (Find(ad, AdKind::Splash) == nullptr) {
        return;
    }
    if (m_OverlayAd == ad) {
        EndOverlay();
    }
    m_Ads.erase(ad);
}

// Needs no started SDK and does not use OnVerifyFail; the configured adult flag is the whole
// answer.
void LocalKinaroSdk::RealNameVerify(IKinaroRealNameListener* listener) {
    if (listener == nullptr) {
        return;
    }
    const bool adult = m_Def.realNameAdult;
    Later(m_Def.loadDelay, [listener, adult] { listener->OnVerifySuccess(adult); });
}

std::string LocalKinaroSdk::AdManagerName() const {
    return "LocalKinaroSdk.AdManager";
}

}  // namespace tavrik
