#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <functional>
#include "game/net/CommandDelegate.h"
#include "game/net/NetData.h"
#include "game/net/NetRecords.h"
#include "game/util/TKInstance.h"

namespace tavrik {

// The game's entry point for server commands and its payload decoder. Created on first use, it
// registers itself as CommandDelegate::Delegate() and asks the server for its time, which sets
// the game clock (GMTimeUtils::SetNetTime). InitData may be called again (the one-second tick
// does so until the clock runs on server time); while a "time" request is under way the
// command service refuses another, so at most one is outstanding.
//
// Payloads it decodes beyond the base: NetIntValue for "adviceStackball", "comfirmMail",
// "checkMail", "receiveNotice", "receiveAward"; NetUserData for "playerLogin";
// NetArray<MailData> for "findMail".
class CommandHandler : public CommandDelegate,
                       public TKInstance<CommandHandler>,
                       public TKInstanceInterface {
public:
    using TimeCallback = std::function<void(CallBackStatus status)>;
    // (status, the server's error code on failure or 0, the switches on success).
    using ConditionCallback = std::function<void(CallBackStatus status, std::int32_t errorCode,
                                                 const std::vector<TKCondition>& conditions)>;

    ~CommandHandler() override;

    // Registers the decoder and sends "time".
    void InitData() override;

    // AddCommand(command, data, true, callBackF).
    void AddCommand(std::string_view command, std::shared_ptr<const NetRecord> data,
                    NetData::CallBack callBackF);
    // Sends command with the payload data (may be null). With showMsg a request without a
    // callback still gets an (empty) one.
    void AddCommand(std::string_view command, std::shared_ptr<const NetRecord> data, bool showMsg,
                    NetData::CallBack callBackF);
    void AddCommand(std::shared_ptr<NetData> nd) override;
    void ExecuteCommand(NetData& nd, std::string_view data) override;

    // Asks for the server's time; callback(CALL_SUCCESS) once the game clock runs on it, else
    // CALL_FALIED. While a "time" request is under way the call waits for its answer instead
    // of sending another. Called exactly once, from the command service's tick.
    void RequestTime(TimeCallback callback);
    // Sends "findCondition" with no payload; callback is called exactly once, from the tick.
    void RequestCondition(ConditionCallback callback);

private:
    friend class TKInstance<CommandHandler>;
    CommandHandler() = default;

    void SendTime();
    void OnTime(CallBackStatus status, const std::any& parameter);

    std::vector<TimeCallback> m_TimeWaiters;
};

}  // namespace tavrik
