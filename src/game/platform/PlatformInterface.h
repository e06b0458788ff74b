#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "game/platform/AdsType.h"

namespace tavrik {

// The operations the game asks of the phone: start the SDK, show an ad, pay, share, vibrate...
// Results come back later as short text messages to the platform component
// (PlatformComponentBase::AdStatusListen, OnVideoAdReward, LoginData, PaymentReturnData), always
// on the main thread. The game runs with GamePlatformBridge, which answers everything itself;
// JniComponent forwards to the Android host.
class PlatformInterface {
public:
    PlatformInterface() = default;
    PlatformInterface(const PlatformInterface&) = delete;
    PlatformInterface& operator=(const PlatformInterface&) = delete;
    virtual ~PlatformInterface() = default;

    virtual void InitSdk(int type) = 0;
    virtual void HideLogo() = 0;
    // time: milliseconds of vibration.
    virtual void Vibrate(int time) = 0;
    virtual void CheckVersion() = 0;
    // Whether the screen has a notch.
    virtual bool IsIphoneX() = 0;
    // The channel name the build is published on; the server envelope sends it as channel id.
    virtual std::string GetChannel() = 0;
    // Answers with LoginData on the platform component.
    virtual void Login(int type) = 0;
    virtual bool IsVisitor() = 0;
    // Answers with the status and the result message for the position; px, py: where a banner
    // goes (unused by videos).
    virtual void ShowAd(AdsType type, std::string_view placeId, float px, float py) = 0;
    virtual void CloseAd(AdsType type) = 0;
    // Answers with PaymentReturnData.
    virtual void ToPay(int payId, int payType) = 0;
    virtual void SubmitScore(int type, std::int64_t score) = 0;
    virtual void OpenLeaderboards() = 0;
    virtual void ToShare(std::string_view title, std::string_view content,
                         std::string_view url) = 0;
    // The value of an A/B test key, or defaultValue when the host has none.
    virtual std::string GetAbTestKeyValue(std::string_view key, std::string_view defaultValue) = 0;
    // A publisher-analytics event; values is "key|value|key|value" (StatisticsService builds it).
    virtual void SentOrlEvent(std::string_view eventName, std::string_view values) = 0;
    virtual void ShowIOSStarWindow() = 0;
    virtual void Rate(int star) = 0;
    virtual bool JoinQQGroup(std::string_view key) = 0;
    virtual void CopyToClipboard(std::string_view input) = 0;
    virtual void SavePhotoAlubm(std::string_view path) = 0;
    virtual void SendTalkingDataEvent(std::string_view eventId,
                                      const std::map<std::string, std::string>& param) = 0;
};

}  // namespace tavrik
