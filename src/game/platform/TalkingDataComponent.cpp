/*
 * Writes the records of one game-analytics session: start and account, then custom events, then
 * the end. Start and the destructor share m_Started, so the start is written once and "on_end"
 * only after a start. SendTalkingDataEvent does not test that flag, so calling Start first is up
 * to the caller.
 */
#include "game/platform/TalkingDataComponent.h"

#include <nlohmann/json.hpp>

#include "framework/log/Log.h"
#include "game/platform/AnalyticsLog.h"
#include "game/platform/GMDebug.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

std::string TalkingDataComponent::ChannelIdOf(TDGAChannelSetting channel) {
    switch (channel) {
        case TDGAChannelSetting::Android_Qemt:
            return "Android_Qemt";
        case TDGAChannelSetting::Android_Mi:
            return "Android_Mi";
        case TDGAChannelSetting::Android_Tap:
            return "Android_Tap";
        default:
            return "IOS";
    }
}

TalkingDataComponent::~TalkingDataComponent() {
    if (m_Started) {
        AnalyticsLog::GameAnalytics().Write("on_end", nlohmann::ordered_json::object());
    }
}

void TalkingDataComponent::Start() {
    if (m_Started) {
        return;
    }
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    // Without a configuration the channel falls back to IOS and both ids stay empty, yet the start
    // and account records are still written.
    const TDGAChannelSetting channel =
        config != nullptr ? config->TDGAChannelSetting : TDGAChannelSetting::IOS;
    m_ChannelId = ChannelIdOf(channel);
    std::string appId;
    if (config != nullptr) {
        appId = channel == TDGAChannelSetting::Android_Tap ? config->TalkingDataTapAppId
                                                           : config->TalkingDataAppId;
    }
    fw::Log::Error("TalkingData--------InitStart");
    // A missing application id only causes a warning; the start goes on.
    if (appId.empty()) {
        fw::Log::Warning("TalkingData: no application id is configured for channel " + m_ChannelId +
                         "; events are only written locally.");
    }
    // From here on a second Start returns at once and the destructor writes "on_end".
    m_Started = true;
    nlohmann::ordered_json start = nlohmann::ordered_json::object();
    start["channelId"] = m_ChannelId;
    start["backgroundSessionEnabled"] = true;
    AnalyticsLog::GameAnalytics().Write("on_start", start);

    const std::string deviceId = config != nullptr ? config->DeviceUniqueIdentifier() : "";
    fw::Log::Error("TalkingData--------DeviceId-----" + deviceId);
    nlohmann::ordered_json account = nlohmann::ordered_json::object();
    account["accountId"] = deviceId;
    AnalyticsLog::GameAnalytics().Write("set_account", account);
}

void TalkingDataComponent::SendTalkingDataEvent(std::string_view eventId,
                                                const StatisticsParams& param) {
    const std::string id(eventId);
    std::string message = "TalkingData---------发送自定义事件" + id + "-----start";
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    // The log block lists every pair, while the JSON object holds a key once: a repeated key keeps
    // its first position and the last value.
    for (const auto& [key, value] : param) {
        message += "\nKey:" + key + "  Value:" + value;
        parameters[key] = value;
    }
    message += "\nTalkingData---------发送自定义事件" + id + "-----end";
    GMDebug::Log(message);
    AnalyticsLog::GameAnalytics().Write(eventId, parameters);
}

}  // namespace tavrik
