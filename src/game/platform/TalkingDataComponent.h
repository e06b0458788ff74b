#pragma once

#include <string>
#include <string_view>

#include "game/platform/StatisticsService.h"
#include "game/shell/TDGAChannelSetting.h"

namespace tavrik {

// The game-analytics service: custom events with text parameters (every ad button, the start
// and end of each game, the fruit tree, photo sharing). Its back end is
// AnalyticsLog::GameAnalytics(). Start() picks the channel and application id by the
// configuration's TDGAChannelSetting (the ids are settings: TalkingDataAppId, or
// TalkingDataTapAppId for Android_Tap), starts the service and makes the device id the account;
// the destructor tells the service the app ends. Main thread only.
class TalkingDataComponent {
public:
    TalkingDataComponent() = default;
    ~TalkingDataComponent();
    TalkingDataComponent(const TalkingDataComponent&) = delete;
    TalkingDataComponent& operator=(const TalkingDataComponent&) = delete;

    // "Android_Qemt", "Android_Mi", "Android_Tap", or "IOS" for any other value.
    static std::string ChannelIdOf(TDGAChannelSetting channel);

    // The component's start: the log lines "TalkingData--------InitStart" and
    // "TalkingData--------DeviceId-----" + the device id (error level), the service started
    // with background counting on, the account set to the device id. A second call does nothing.
    void Start();
    bool IsStarted() const { return m_Started; }
    const std::string& ChannelId() const { return m_ChannelId; }

    // Writes the debug block (start line, "Key:{0}  Value:{1}" per parameter in order, end line)
    // and sends the event.
    void SendTalkingDataEvent(std::string_view eventId, const StatisticsParams& param);

private:
    bool m_Started = false;
    std::string m_ChannelId;
};

}  // namespace tavrik
