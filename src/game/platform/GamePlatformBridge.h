#pragma once

#include "game/platform/PlatformInterface.h"

namespace tavrik {

class PlatformComponentBase;

// The bridge the game runs with: there is no native side, so it answers every request itself.
// An ad succeeds half a second (game time) after it was asked for: the status message and then
// the result message "{type}#1#{position}###" go to the platform component. A login answers at
// once with the device id as "openid"; a payment answers at once with success. Publisher events
// are written to the publisher-analytics file of the data directory. Everything else is a
// harmless default (no notch, default A/B values, nothing joined).
class GamePlatformBridge final : public PlatformInterface {
public:
    // Seconds of game time between ShowAd and its answer.
    static constexpr float kAdAnswerDelay = 0.5f;

    // receiver gets the messages; it owns this bridge and outlives it.
    explicit GamePlatformBridge(PlatformComponentBase& receiver);
    ~GamePlatformBridge() override;

    void InitSdk(int) override {}
    void HideLogo() override {}
    void Vibrate(int) override {}
    void CheckVersion() override {}
    bool IsIphoneX() override { return false; }
    // GMConfigComponent::ChannelName ("" without a configuration).
    std::string GetChannel() override;
    void Login(int type) override;
    bool IsVisitor() override { return false; }
    void ShowAd(AdsType type, std::string_view placeId, float px, float py) override;
    void CloseAd(AdsType) override {}
    void ToPay(int payId, int payType) override;
    void SubmitScore(int, std::int64_t) override {}
    void OpenLeaderboards() override {}
    void ToShare(std::string_view, std::string_view, std::string_view) override {}
    std::string GetAbTestKeyValue(std::string_view key, std::string_view defaultValue) override;
    void SentOrlEvent(std::string_view eventName, std::string_view values) override;
    void ShowIOSStarWindow() override {}
    void Rate(int) override {}
    bool JoinQQGroup(std::string_view) override { return false; }
    void CopyToClipboard(std::string_view) override {}
    void SavePhotoAlubm(std::string_view) override {}
    void SendTalkingDataEvent(std::string_view,
                              const std::map<std::string, std::string>&) override {}

private:
    PlatformComponentBase& m_Receiver;
};

}  // namespace tavrik
