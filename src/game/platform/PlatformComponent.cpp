/*
 * Decides whether an ad may be shown and follows it through the platform's messages. ShowAd either
 * answers the callback itself, for skipped and refused requests, or passes the request to
 * PlatformComponentBase, with mIsShowingAd set and the music stopped if the ad is a blocking one.
 * Messages come back as "type#status#position" text: AdStatusListen turns them into statistics and
 * leaves the state alone, while OnVideoAdReward ends the showing state, restarts the music and
 * runs the callback.
 */
#include "game/platform/PlatformComponent.h"

#include <stdexcept>
#include <vector>

#include "framework/log/Log.h"
#include "game/config/GMDictionaryData.h"
#include "game/net/GMTimeUtils.h"
#include "game/platform/BridgeMessage.h"
#include "game/platform/GMDebug.h"
#include "game/platform/KinaroComponent.h"
#include "game/platform/PlatformRegistry.h"
#include "game/player/PlayerService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

// The fields every ad message starts with: type, status, position.
struct AdMessage {
    AdsType type = AdsType::None;
    int status = 0;
    std::string_view statusText;
    std::string_view position;
    std::vector<std::string_view> fields;

    // Fields after the first three are optional; a missing one reads as empty instead of running
    // past the end.
    std::string_view Field(std::size_t index) const {
        return index < fields.size() ? fields[index] : std::string_view();
    }
};

// For "5#1#shop#u9" it gives type 5, status 1 and position "shop", and leaves "u9" to Field(3).
// When it returns false the message may be half filled and must be dropped.
bool ReadAdMessage(std::string_view data, const char* receiver, AdMessage& message) {
    message.fields = BridgeMessage::Split(data);
    int type = 0;
    if (message.fields.size() < 3 || !BridgeMessage::ParseInt(message.fields[0], type) ||
        !BridgeMessage::ParseInt(message.fields[1], message.status)) {
        fw::Log::Warning(std::string(receiver) + ": unreadable message '" + std::string(data) +
                         "' (type#status#position expected); ignored.");
        return false;
    }
    message.type = static_cast<AdsType>(type);
    message.statusText = message.fields[1];
    message.position = message.fields[2];
    return true;
}

// Whether another full-screen video may show now; stores now as the last one's time if so.
bool TakeFullScreenSlot() {
    try {
        GMDictionaryData& dictionary = GMDictionaryData::Instance();
        const std::int64_t now = GMTimeUtils::CurrentTimeMillis();
        std::int64_t last = 0;
        try {
            last = dictionary.GetLong(PlatformComponent::kShowInterstitialKey, 0);
        } catch (const std::invalid_argument& e) {
            fw::Log::Warning(std::string("ShowAd: ") + e.what() + "; the limit starts anew.");
        }
        // A time in the future comes from another clock (the machine's, before the server's
        // was known); it must not block full-screen videos until that moment.
        if (now >= last && now - last <= PlatformComponent::kFullScreenInterval) {
            return false;
        }
        dictionary.SetValue(PlatformComponent::kShowInterstitialKey, now);
        return true;
    } catch (const std::logic_error& e) {
        fw::Log::Warning(std::string("ShowAd: the full-screen limit cannot be kept (") + e.what() +
                         ").");
        // A store that cannot be read or written does not hold videos back; the request passes
        // without a limit.
        return true;
    }
}

}  // namespace

bool PlatformComponent::SkippedByCondition() {
    return PlayerService::HasInstance() &&
           PlayerService::Instance().GetCondition(ConditionId::CID_5) > 0;
}

void PlatformComponent::EnterForeground() {
    fw::Log::Error("返回前台---------------PlatformComponent");
    if (KinaroComponent* kinaro = PlatformRegistry::Kinaro()) {
        kinaro->DisposeSplashAds();
        // Returns without a load while the splash cool-down runs; the held splash has been
        // released by then either way.
        kinaro->LoadStrategySplashAd();
    }
}

void PlatformComponent::ShowAd(AdsType type, std::string_view placeId, CallBack callBack, float px,
                               float py) {
    // Comes before the test for the ad type, so it covers non-blocking ads as well. The callback
    // gets success, as if the ad had been shown, and no request goes on to the base class.
    if (SkippedByCondition()) {
        GMDebug::Log("Ad is Skip!");
        if (callBack) {
            callBack(std::any(type), CallBackStatus::CALL_SUCCESS);
        }
        return;
    }
    if (IsBlockingAd(type)) {
        const GMConfigComponent* config = GameEntryBase::GmConfig();
        if (config != nullptr && config->SkipAd) {
            GMDebug::Log("Ad is Skip!");
            if (callBack) {
                callBack(std::any(type), CallBackStatus::CALL_SUCCESS);
            }
            return;
        }
        // One blocking ad at a time. The refused request gets its answer here, and the callback of
        // the running ad is left alone.
        if (mIsShowingAd) {
            GMDebug::Log("Ad is playing!");
            if (callBack) {
                callBack(std::any(type), CallBackStatus::CALL_FALIED);
            }
            return;
        }
        // Tested after the other refusals, because passing it stores the time: a request turned
        // down for another reason must not use up the interval. The time counts from the request,
        // so a video that then fails to show uses it too.
        if (type == AdsType::AT_FullScreenVideo && !TakeFullScreenSlot()) {
            GMDebug::Log("Time is not up");
            if (callBack) {
                callBack(std::any(AdsType::AT_FullScreenVideo), CallBackStatus::CALL_FALIED);
            }
            return;
        }
        if (type == AdsType::AT_RewardVideo) {
            StatisticsService::Event(StatisticsConstants::E_1001, placeId, true);
            StatisticsService::OrlAdEvent("gt_ad_button_click", placeId, "", "");
        }
        m_Silencer.StopMusic();
        // Set before the request goes out, since the answer may arrive during the call. Set
        // afterwards, the flag would outlast that ad and block the next ones.
        mIsShowingAd = true;
    }
    PlatformComponentBase::ShowAd(type, placeId, std::move(callBack), px, py);
}

void PlatformComponent::AdStatusListen(std::string_view data) {
    AdMessage m;
    if (!ReadAdMessage(data, "AdStatusListen", m)) {
        return;
    }
    if (m.status < 1 || m.status > 14) {
        return;
    }
    const bool rv = m.type == AdsType::AT_RewardVideo;
    const std::string position(m.position);
    std::string unit(AdName(m.type));
    unit.append("-").append(m.Field(3));
    const std::string_view unitId = m.Field(3);
    using E = StatisticsConstants;
    switch (static_cast<CallBackStatus>(m.status)) {
        case CallBackStatus::CALL_SUCCESS:
            if (rv) {
                StatisticsService::Event(E::E_1003, position, true);
                StatisticsService::OrlAdEvent("gt_ad_show_end", position, unitId, "成功");
            }
            StatisticsService::Event("adClosedWithAdUnitId",
                                     std::vector<std::string>{unit, "成功"});
            break;
        // E_1002 goes out for a reward video that failed, was cancelled, was invalid or was
        // skipped; E_1005 adds the reason for the last three, "0" for cancelled, "1" for skipped
        // and "2" for invalid. The "gt_ad_show_end" event is sent here whatever the ad type, but
        // on success for reward videos alone.
        case CallBackStatus::CALL_FALIED:
            if (rv) {
                StatisticsService::Event(E::E_1002, position, true);
            }
            StatisticsService::OrlAdEvent("gt_ad_show_end", position, unitId, "失败");
            StatisticsService::Event("adClosedWithAdUnitId",
                                     std::vector<std::string>{unit, "失败"});
            break;
        case CallBackStatus::CALL_CANCEL:
            if (rv) {
                StatisticsService::Event(E::E_1002, position, true);
                StatisticsService::Event(E::E_1005, position, "0", true);
            }
            StatisticsService::OrlAdEvent("gt_ad_show_end", position, unitId, "跳过");
            break;
        case CallBackStatus::CALL_ERROR: {
            // A fourth index of "12" and a fifth of "timeout" give "【12】timeout".
            std::string text = "【";
            text.append(m.Field(4)).append("】").append(m.Field(5));
            StatisticsService::Event("adErrorWithAdUnitId", std::vector<std::string>{unit, text});
            break;
        }
        case CallBackStatus::CALL_AD_SHOW:
            if (m.type == AdsType::AT_Interstitial) {
                StatisticsService::Event(E::E_1100, position, true);
            }
            if (rv) {
                StatisticsService::Event(E::E_1000, position, true);
            }
            StatisticsService::OrlAdEvent("gt_ad_show", position, unitId, "");
            StatisticsService::Event("adShowWithAdUnitId", unit);
            break;
        case CallBackStatus::CALL_AD_CLICK:
            if (rv) {
                StatisticsService::Event(E::E_1004, position, true);
            }
            StatisticsService::Event("adClickedWithAdUnitId", unit);
            break;
        case CallBackStatus::CALL_AD_LOADED:
            StatisticsService::Event("adLoadedWithAdUnitId", unit);
            break;
        case CallBackStatus::CALL_INVALID:
            if (rv) {
                StatisticsService::Event(E::E_1002, position, true);
                StatisticsService::Event(E::E_1005, position, "2", true);
            }
            break;
        case CallBackStatus::CALL_SKIPPED:
            if (rv) {
                StatisticsService::Event(E::E_1002, position, true);
                StatisticsService::Event(E::E_1005, position, "1", true);
            }
            StatisticsService::Event("adClickSkip", unit);
            break;
        default:
            break;
    }
}

void PlatformComponent::OnVideoAdReward(std::string_view data) {
    AdMessage m;
    if (!ReadAdMessage(data, "OnVideoAdReward", m)) {
        return;
    }
    std::string line = "OnVideoAdReward:";
    line.append(m.position).append("  ").append(m.statusText);
    GMDebug::Log(line);
    // ShowAd sets the flag and stops the music for blocking ads alone, so a message about another
    // type must not end a blocking ad that is still showing.
    if (IsBlockingAd(m.type)) {
        mIsShowingAd = false;
        // Before the callback: a reward sound it plays is heard, and an ad it asks for next
        // keeps the music stopped.
        m_Silencer.RestartMusic();
    }
    std::string key(kAdKeyPrefix);
    key.append(m.position);
    if (CallBack callBack = TakeCallBack(key)) {
        callBack(std::any(m.type), static_cast<CallBackStatus>(m.status));
    }
}

std::string PlatformComponent::OrlEventText(const StatisticsParams& keyValues) {
    std::string text;
    for (const auto& [key, value] : keyValues) {
        // The pairs a = "1" and b = "" give "a|1|b|be_null": an empty value gets a word of its
        // own, so that keys and values keep alternating. The separator left at the end is removed
        // below.
        text.append(key).append("|").append(value.empty() ? "be_null" : value).append("|");
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

void PlatformComponent::SentOrlEvent(std::string_view eventName,
                                     const StatisticsParams& keyValues) {
    Platform().SentOrlEvent(eventName, OrlEventText(keyValues));
}

}  // namespace tavrik
