/*
 * Puts a recorder where the platform component expects its device bridge.
 * RecordedPlatformComponent overrides the factory method to supply a RecordingBridge, which
 * appends ad, payment and publisher-event calls to public lists and counts logins. The other calls
 * do nothing or return a fixed value. The bridge never reports a result back, so an ad or login
 * stays unanswered until the test itself delivers the answer.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/platform/PlatformComponent.h"
#include "game/platform/PlatformInterface.h"

namespace platformtest {

// A bridge that only records what the component asks of it; the test answers by hand.
class RecordingBridge final : public tavrik::PlatformInterface {
public:
    struct AdRequest {
        tavrik::AdsType type;
        std::string placeId;
    };

    void InitSdk(int) override {}
    void HideLogo() override {}
    void Vibrate(int) override {}
    void CheckVersion() override {}
    bool IsIphoneX() override { return true; }
    std::string GetChannel() override { return "recorded"; }
    void Login(int) override { ++logins; }
    bool IsVisitor() override { return false; }
    void ShowAd(tavrik::AdsType type, std::string_view placeId, float, float) override {
        // The id is copied into a string because the record is read long after the caller's view
        // may have ended.
        ads.push_back({type, std::string(placeId)});
    }
    void CloseAd(tavrik::AdsType type) override { closed.push_back(type); }
    void ToPay(int payId, int) override { payments.push_back(payId); }
    void SubmitScore(int, std::int64_t) override {}
    void OpenLeaderboards() override {}
    void ToShare(std::string_view, std::string_view, std::string_view) override {}
    std::string GetAbTestKeyValue(std::string_view, std::string_view d) override {
        // Hands back the caller's own default, so code under test behaves as if no value were set
        // for the key.
        return std::string(d);
    }
    void SentOrlEvent(std::string_view eventName, std::string_view values) override {
        orlEvents.emplace_back(std::string(eventName), std::string(values));
    }
    void ShowIOSStarWindow() override {}
    void Rate(int) override {}
    bool JoinQQGroup(std::string_view) override { return false; }
    void CopyToClipboard(std::string_view) override {}
    void SavePhotoAlubm(std::string_view) override {}
    void SendTalkingDataEvent(std::string_view,
                              const std::map<std::string, std::string>&) override {}

    std::vector<AdRequest> ads;
    std::vector<tavrik::AdsType> closed;
    std::vector<int> payments;
    std::vector<std::pair<std::string, std::string>> orlEvents;
    int logins = 0;
};

// The platform component talking to a RecordingBridge.
class RecordedPlatformComponent final : public tavrik::PlatformComponent {
public:
    // The unchecked cast holds because CreatePlatform below makes nothing but a RecordingBridge;
    // the two must be changed together.
    RecordingBridge& Bridge() { return static_cast<RecordingBridge&>(Platform()); }

protected:
    std::unique_ptr<tavrik::PlatformInterface> CreatePlatform() override {
        return std::make_unique<RecordingBridge>();
    }
};

}  // namespace platformtest
