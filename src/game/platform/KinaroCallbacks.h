/*
 * Declares the listeners through which the ad SDK reports back. Each ad format has two: a load
 * listener, which receives the ad handle or an error, and an interaction listener, which follows
 * that ad once it is on screen. Classes that need the component hold a plain reference to it, and
 * the bodies in the .cpp file call its On... methods.
 */
#pragma once

#include <string>
#include <vector>

#include "game/platform/kinaro/KinaroSdk.h"

namespace tavrik {

// A forward declaration is enough because the classes below only store a reference; the .cpp file
// includes the full type to call it.
class KinaroComponent;

// The callback objects KinaroComponent hands to the publisher SDK, one class per kind of
// answer. Each only forwards to its component (or, for downloads, logs), so they live together.

// The SDK has started.
class SdkInitCallback final : public IKinaroInitListener {
public:
    // The owner is borrowed, here and in the classes below: the component must stay alive for as
    // long as the SDK may call the listener.
    explicit SdkInitCallback(KinaroComponent& owner) : m_Owner(owner) {}
    void OnSdkInitSuccess() override;
    // The iOS variant is ignored.
    void OnSdkInitSuccessIos() override {}

private:
    KinaroComponent& m_Owner;
};

// Consent given: answers with the permissions the game needs.
class PrivacyPolicyCallback final : public IKinaroPrivacyListener {
public:
    // The SDK takes the permissions from the return value, so no owner is needed.
    std::vector<std::string> OnPrivacyAgreed() override;
};

// Real-name verification results; only logged.
class RealNameVerifiedCallback final : public IKinaroRealNameListener {
public:
    void OnVerifySuccess(bool isAdult) override;
    void OnVerifyFail(int errorNo, const std::string& message) override;
};

// Outcome of loading a reward video: either the handle or an error code with its message goes to
// the component. Events after that belong to RewardAdInteractionCallback.
class RewardVideoAdCallback final : public IKinaroRewardVideoLoadListener {
public:
    explicit RewardVideoAdCallback(KinaroComponent& owner) : m_Owner(owner) {}
    void OnRewardVideoAdLoad(KinaroAdHandle ad) override;
    void OnError(int code, const std::string& message) override;

private:
    KinaroComponent& m_Owner;
};

// The same pair of outcomes for full-screen videos, sent to separate component methods so that the
// two formats do not mix.
class FullScreenVideoAdCallback final : public IKinaroFullScreenVideoLoadListener {
public:
    explicit FullScreenVideoAdCallback(KinaroComponent& owner) : m_Owner(owner) {}
    void OnFullScreenVideoAdLoad(KinaroAdHandle ad) override;
    void OnError(int code, const std::string& message) override;

private:
    KinaroComponent& m_Owner;
};

// Follows a loaded reward video. Close, playback error, render failure and a refused verification
// reach the component; the other events are logged or, for a successful render, ignored.
class RewardAdInteractionCallback final : public IKinaroRewardInteractionListener {
public:
    explicit RewardAdInteractionCallback(KinaroComponent& owner) : m_Owner(owner) {}
    void OnAdShow(KinaroAdHandle ad) override;
    void OnAdVideoBarClick(KinaroAdHandle ad) override;
    void OnAdClose(KinaroAdHandle ad) override;
    void OnVideoComplete(KinaroAdHandle ad) override;
    void OnVideoError(KinaroAdHandle ad) override;
    // verify is the SDK's verdict on the reward. False is treated as a failure even if the video
    // itself played without error.
    void OnRewardVerify(KinaroAdHandle ad, bool verify, int amount,
                        const std::string& name) override;
    void OnSkippedVideo(KinaroAdHandle ad) override;
    void OnRenderSuccess(KinaroAdHandle) override {}
    void OnRenderFail(KinaroAdHandle ad, int code, const std::string& message) override;

private:
    KinaroComponent& m_Owner;
};

// Follows a loaded full-screen video. It has no verification step, so only closing, playback
// errors and render failures reach the component.
class FullScreenAdInteractionCallback final : public IKinaroFullScreenInteractionListener {
public:
    explicit FullScreenAdInteractionCallback(KinaroComponent& owner) : m_Owner(owner) {}
    void OnAdShow(KinaroAdHandle ad) override;
    void OnAdVideoBarClick(KinaroAdHandle ad) override;
    void OnAdClose(KinaroAdHandle ad) override;
    void OnVideoComplete(KinaroAdHandle ad) override;
    void OnVideoError(KinaroAdHandle ad) override;
    void OnSkippedVideo(KinaroAdHandle ad) override;
    void OnRenderSuccess(KinaroAdHandle) override {}
    void OnRenderFail(KinaroAdHandle ad, int code, const std::string& message) override;

private:
    KinaroComponent& m_Owner;
};

// Download ads only log their progress.
class AppDownloadCallback final : public IKinaroDownloadListener {
public:
    void OnIdle() override;
    // The byte counts and names are left unnamed because the log lines are fixed texts that do not
    // use them.
    void OnDownloadActive(std::int64_t, std::int64_t, const std::string&,
                          const std::string&) override;
    void OnDownloadPaused(std::int64_t, std::int64_t, const std::string&,
                          const std::string&) override;
    void OnDownloadFailed(std::int64_t, std::int64_t, const std::string&,
                          const std::string&) override;
    void OnDownloadFinished(std::int64_t, const std::string&, const std::string&) override;
    void OnInstalled(const std::string&, const std::string&) override;
};

// Load result of a splash ad. The strategy event is deliberately empty, so only a loaded handle or
// an error has any effect.
class StrategySplashAdCallback final : public IKinaroSplashLoadListener {
public:
    explicit StrategySplashAdCallback(KinaroComponent& owner) : m_Owner(owner) {}
    void OnSplashAdLoad(KinaroAdHandle ad) override;
    void OnError(int code, const std::string& message) override;
    void OnStrategyTriggered(int, const std::string&) override {}

private:
    KinaroComponent& m_Owner;
};

// Follows a splash ad on screen. Instead of calling a method it clears the component's
// IsLoadAndShowAD when the ad times out or closes, so that field must stay accessible to this
// class.
class SplashAdInteractionCallback final : public IKinaroSplashInteractionListener {
public:
    explicit SplashAdInteractionCallback(KinaroComponent& owner) : m_Owner(owner) {}
    void OnAdClicked(KinaroAdHandle ad) override;
    void OnAdShow(KinaroAdHandle ad) override;
    void OnAdSkip(KinaroAdHandle ad) override;
    void OnAdTimeOver(KinaroAdHandle ad) override;
    void OnAdClose(KinaroAdHandle ad) override;

private:
    KinaroComponent& m_Owner;
};

}  // namespace tavrik
