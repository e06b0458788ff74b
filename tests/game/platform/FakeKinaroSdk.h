/*
 * Stands in for the publisher's ad SDK in tests: calls from the component are only recorded, and
 * nothing is answered until a test asks for it. A test lets the component request a load, answers
 * with a helper that makes up a new ad handle, and then sends show, skip, close or error events
 * through the listener stored for that handle. Listeners are borrowed pointers, so they may be
 * used only while the component that registered them is alive.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/platform/kinaro/KinaroSdk.h"

namespace platformtest {

// The publisher SDK answered by hand: it records every request with its listener, and the test
// plays the SDK's answers through the recorded listeners.
class FakeKinaroSdk final : public tavrik::IKinaroSdk {
public:
    // Counting the starts lets a test prove there was only one, and the copied config can be
    // inspected afterwards.
    void Start(const tavrik::KinaroSdkConfig& c) override {
        ++starts;
        config = c;
    }
    void SetPrivacyPolicyCallback(tavrik::IKinaroPrivacyListener* l) override { privacy = l; }
    void RegisterInitCallback(tavrik::IKinaroInitListener* l) override { init = l; }
    void StartPerformanceAgent() override { ++performanceAgents; }
    void LoadRewardVideoAd(const tavrik::KinaroRewardVideoRequest& request,
                           tavrik::IKinaroRewardVideoLoadListener* l) override {
        // Requests pile up, so their number shows how many loads were sent, but only the latest
        // listener is kept. An answer does not clear it, so a test can send another error through
        // it later.
        rewardRequests.push_back(request);
        rewardLoad = l;
    }
    void LoadFullScreenVideoAd(const tavrik::KinaroFullScreenVideoRequest& request,
                               tavrik::IKinaroFullScreenVideoLoadListener* l) override {
        fullScreenRequests.push_back(request);
        fullScreenLoad = l;
    }
    void SetRewardInteractionCallback(tavrik::KinaroAdHandle ad,
                                      tavrik::IKinaroRewardInteractionListener* l) override {
        // Listeners are kept per ad, so events for an old ad can still be sent after a newer one
        // has loaded.
        rewardListeners[ad] = l;
    }
    void SetFullScreenInteractionCallback(
        tavrik::KinaroAdHandle ad, tavrik::IKinaroFullScreenInteractionListener* l) override {
        fullScreenListeners[ad] = l;
    }
    void SetDownloadCallback(tavrik::KinaroAdHandle ad,
                             tavrik::IKinaroDownloadListener* l) override {
        downloadListeners[ad] = l;
    }
    int GetInteractionType(tavrik::KinaroAdHandle) const override { return 2; }
    // Showing sends no events back; the test must play the show, skip and close itself.
    void ShowRewardVideoAd(tavrik::KinaroAdHandle ad) override { rewardShows.push_back(ad); }
    void ShowFullScreenVideoAd(tavrik::KinaroAdHandle ad) override {
        fullScreenShows.push_back(ad);
    }
    void LoadStrategySplashAd(const tavrik::KinaroSplashSlot& slot,
                              tavrik::IKinaroSplashLoadListener* l) override {
        splashRequests.push_back(slot);
        splashLoad = l;
    }
    void ShowSplashAd(tavrik::KinaroAdHandle ad,
                      tavrik::IKinaroSplashInteractionListener* l) override {
        // The splash listener comes with the show call, so it is null until the first splash has
        // been shown.
        splashShows.push_back(ad);
        splashListener = l;
    }
    // Only the handle is noted. The splash listener stays in place and can still receive events
    // after this.
    void DisposeSplashAd(tavrik::KinaroAdHandle ad) override { disposed.push_back(ad); }
    void RealNameVerify(tavrik::IKinaroRealNameListener* l) override { realName = l; }
    std::string AdManagerName() const override { return "fake manager"; }

    // --- Answers ------------------------------------------------------------------------------
    void ReportStarted() {
        // The component must have registered its init listener first; without one the helper stops
        // here, before the pointer is used.
        ASSERT_NE(init, nullptr);
        init->OnSdkInitSuccess();
    }
    // Answers the last reward load with a new ad; returns its handle.
    tavrik::KinaroAdHandle LoadReward() {
        // The fatal ASSERT checks work only in functions returning void, so this helper, which
        // returns a handle, uses EXPECT. A load must have been requested before it is called.
        EXPECT_NE(rewardLoad, nullptr);
        // The number is taken before the listener runs, so a handle is already used up if the
        // component reacts by asking for more.
        const tavrik::KinaroAdHandle ad = nextAd++;
        rewardLoad->OnRewardVideoAdLoad(ad);
        return ad;
    }
    tavrik::KinaroAdHandle LoadFullScreen() {
        EXPECT_NE(fullScreenLoad, nullptr);
        const tavrik::KinaroAdHandle ad = nextAd++;
        fullScreenLoad->OnFullScreenVideoAdLoad(ad);
        return ad;
    }
    tavrik::KinaroAdHandle LoadSplash() {
        EXPECT_NE(splashLoad, nullptr);
        const tavrik::KinaroAdHandle ad = nextAd++;
        splashLoad->OnSplashAdLoad(ad);
        return ad;
    }
    tavrik::IKinaroRewardInteractionListener& Reward(tavrik::KinaroAdHandle ad) {
        // Throws when no listener was registered for the ad, so a test that uses a wrong handle
        // fails there and does not touch a missing entry.
        return *rewardListeners.at(ad);
    }
    tavrik::IKinaroFullScreenInteractionListener& FullScreen(tavrik::KinaroAdHandle ad) {
        return *fullScreenListeners.at(ad);
    }

    int starts = 0;
    int performanceAgents = 0;
    tavrik::KinaroSdkConfig config;
    tavrik::IKinaroPrivacyListener* privacy = nullptr;
    tavrik::IKinaroInitListener* init = nullptr;
    tavrik::IKinaroRewardVideoLoadListener* rewardLoad = nullptr;
    tavrik::IKinaroFullScreenVideoLoadListener* fullScreenLoad = nullptr;
    tavrik::IKinaroSplashLoadListener* splashLoad = nullptr;
    tavrik::IKinaroSplashInteractionListener* splashListener = nullptr;
    tavrik::IKinaroRealNameListener* realName = nullptr;
    std::vector<tavrik::KinaroRewardVideoRequest> rewardRequests;
    std::vector<tavrik::KinaroFullScreenVideoRequest> fullScreenRequests;
    std::vector<tavrik::KinaroSplashSlot> splashRequests;
    std::map<tavrik::KinaroAdHandle, tavrik::IKinaroRewardInteractionListener*> rewardListeners;
    std::map<tavrik::KinaroAdHandle, tavrik::IKinaroFullScreenInteractionListener*>
        fullScreenListeners;
    std::map<tavrik::KinaroAdHandle, tavrik::IKinaroDownloadListener*> downloadListeners;
    // The show lists keep the order of the calls, so one comparison checks both which ads were
    // shown and how often.
    std::vector<tavrik::KinaroAdHandle> rewardShows;
    std::vector<tavrik::KinaroAdHandle> fullScreenShows;
    std::vector<tavrik::KinaroAdHandle> splashShows;
    std::vector<tavrik::KinaroAdHandle> disposed;
    // Reward, full-screen and splash ads share this counter: the first ad gets 100 and the next
    // 101, whatever their kinds. No two ads of one fake can be confused in the lists and maps
    // above.
    tavrik::KinaroAdHandle nextAd = 100;
};

}  // namespace platformtest
