#pragma once

#include <string>
#include <string_view>

#include "game/platform/AdSilencer.h"
#include "game/platform/PlatformComponentBase.h"
#include "game/platform/StatisticsService.h"

namespace tavrik {

// The platform route of advertisements (ADSetting::OneSDK) and the game's platform questions.
// ShowAd guards the screen: server condition CID_5 or the SkipAd switch make a blocking ad
// succeed at once without being shown; while a blocking ad shows, another one fails at once;
// full-screen videos are limited to one a minute (the last one's time is kept in the dictionary
// store under "ShowInterstitial"). A blocking ad that reaches the bridge stops the music until
// its result message arrives. The bridge's status messages become the ad statistics.
//
// Bridge messages with fewer fields than their format, or with a type or status that is not a
// number, are logged as warnings and otherwise ignored. Main thread only.
class PlatformComponent : public PlatformComponentBase {
public:
    // Milliseconds that must pass between two full-screen videos.
    static constexpr std::int64_t kFullScreenInterval = 60000;
    // Dictionary-store key of the last full-screen video's time (Unix milliseconds).
    static constexpr const char* kShowInterstitialKey = "ShowInterstitial";

    // The publisher bridge's splash ad: dispose the held one and ask for a new one (at most one
    // in 50 s). Only meaningful on the publisher route; the shell calls it on a real return to
    // the foreground.
    void EnterForeground() override;
    void ShowAd(AdsType type, std::string_view placeId, CallBack callBack, float px,
                float py) override;
    // Sends the statistics of one status message (table of the ad statistics).
    void AdStatusListen(std::string_view data) override;
    // The result: a blocking type clears the showing flag and restarts the music; the callback
    // stored for the position, if any, hears (type, status) and is dropped.
    void OnVideoAdReward(std::string_view data) override;

    void ShowIOSStarWindow() {}
    void SavePhotoAlubm(std::string_view /*path*/) {}
    void SendTalkingDataEvent(std::string_view /*eventId*/, const StatisticsParams& /*param*/) {}
    void OnStarWindowClose() {}

    // The publisher-analytics event: "key|value|..." (an empty value as "be_null") to the bridge.
    void SentOrlEvent(std::string_view eventName, const StatisticsParams& keyValues);
    // The text SentOrlEvent passes: key|value| per pair, without the final "|".
    static std::string OrlEventText(const StatisticsParams& keyValues);

private:
    // Whether ads are skipped by the server's condition CID_5.
    static bool SkippedByCondition();

    AdSilencer m_Silencer;
};

}  // namespace tavrik
