/*
 * Plays the part of the native side inside the process: each request is answered by calling the
 * receiver with a message shaped like a native one. Ad answers travel through the timer component
 * and are tied to this object as their owner, while login and payment call the receiver before
 * they return.
 */
#include "game/platform/GamePlatformBridge.h"

#include <nlohmann/json.hpp>

#include "framework/app/TimerComponent.h"
#include "framework/log/Log.h"
#include "game/net/NetValue.h"
#include "game/platform/AnalyticsLog.h"
#include "game/platform/BridgeMessage.h"
#include "game/platform/PlatformComponentBase.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

GamePlatformBridge::GamePlatformBridge(PlatformComponentBase& receiver) : m_Receiver(receiver) {}

// An ad answer still waiting in the timer holds this object's pointer, so it is cancelled here;
// otherwise it would fire into a destroyed bridge.
GamePlatformBridge::~GamePlatformBridge() {
    if (fw::TimerComponent* timer = GameEntryBase::Timer()) {
        timer->CancelOwner(this);
    }
}

std::string GamePlatformBridge::GetChannel() {
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    return config != nullptr ? config->ChannelName : std::string();
}

// The receiver is called from inside Login, so a caller must have its own state ready before
// asking. The login type is ignored, and without a configuration the device id is empty.
void GamePlatformBridge::Login(int) {
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    const NetLoginData login(config != nullptr ? config->DeviceUniqueIdentifier() : std::string(),
                             std::string());
    m_Receiver.LoginData(login.ToJson().dump());
}

void GamePlatformBridge::ShowAd(AdsType type, std::string_view placeId, float, float) {
    // The text is built now and captured by value because placeId is only a view, which may be
    // gone when the timer fires. Both calls in the answer use this same text, status first and
    // result second.
    std::string message =
        BridgeMessage::Ad(type, static_cast<int>(CallBackStatus::CALL_SUCCESS), placeId);
    auto answer = [this, message] {
        m_Receiver.AdStatusListen(message);
        m_Receiver.OnVideoAdReward(message);
    };
    fw::TimerComponent* timer = GameEntryBase::Timer();
    if (timer == nullptr) {
        // Without timers the answer could never come; answering now keeps the promise of one
        // final status per request.
        fw::Log::Warning("GamePlatformBridge: no timer component; the ad is answered at once.");
        answer();
        return;
    }
    // Passing this as the owner is what lets the destructor's CancelOwner find the pending answer.
    timer->After(kAdAnswerDelay, std::move(answer), this, fw::TimeDomain::Game);
}

void GamePlatformBridge::ToPay(int payId, int) {
    m_Receiver.PaymentReturnData(
        BridgeMessage::Payment(payId, static_cast<int>(CallBackStatus::CALL_SUCCESS)));
}

std::string GamePlatformBridge::GetAbTestKeyValue(std::string_view, std::string_view defaultValue) {
    return std::string(defaultValue);
}

void GamePlatformBridge::SentOrlEvent(std::string_view eventName, std::string_view values) {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    // The values go in as one plain string under "values"; they are not parsed, even if they hold
    // JSON themselves.
    parameters["values"] = std::string(values);
    AnalyticsLog::PublisherAnalytics().Write(eventName, parameters);
}

}  // namespace tavrik
