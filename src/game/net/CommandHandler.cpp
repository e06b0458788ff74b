/*
 * Sends the game's server commands and decodes their replies. The AddCommand overloads narrow down
 * to one that hands a NetData to CommandService, whose tick later calls back into ExecuteCommand
 * to decode the payload and then runs the request's callback. Server time has its own path:
 * SendTime issues the request, OnTime sets the clock and answers the callers that RequestTime has
 * collected in m_TimeWaiters.
 */
#include "game/net/CommandHandler.h"

#include "game/net/CommandService.h"
#include "game/net/GMTimeUtils.h"
#include "game/net/NetKey.h"
#include "game/net/NetRecords.h"
#include "game/net/NetService.h"
#include "game/net/NetValue.h"

namespace tavrik {

CommandHandler::~CommandHandler() = default;

void CommandHandler::InitData() {
    // Registered before sending, because the "time" reply is decoded through Delegate();
    // undecoded, it would not give OnTime the NetStringValue it looks for.
    CommandDelegate::Delegate() = this;
    SendTime();
}

void CommandHandler::SendTime() {
    AddCommand(
        NetKey::Time, nullptr, false,
        [this](CallBackStatus status, const std::any& parameter) { OnTime(status, parameter); });
}

void CommandHandler::OnTime(CallBackStatus status, const std::any& parameter) {
    bool set = false;
    if (status == CallBackStatus::CALL_SUCCESS) {
        // The pointer form of any_cast yields null on another type instead of throwing, so an
        // unexpected payload counts as a failure.
        if (const auto* value = std::any_cast<NetStringValue>(&parameter)) {
            set = GMTimeUtils::SetNetTimeFromText(value->Value());
        }
    }
    std::vector<TimeCallback> waiters;
    // The list is emptied before the calls, so a waiter that calls RequestTime again joins a fresh
    // list and does not disturb this loop.
    waiters.swap(m_TimeWaiters);
    for (const TimeCallback& waiter : waiters) {
        if (waiter) {
            waiter(set ? CallBackStatus::CALL_SUCCESS : CallBackStatus::CALL_FALIED);
        }
    }
}

void CommandHandler::AddCommand(std::string_view command, std::shared_ptr<const NetRecord> data,
                                NetData::CallBack callBackF) {
    AddCommand(command, std::move(data), true, std::move(callBackF));
}

void CommandHandler::AddCommand(std::string_view command, std::shared_ptr<const NetRecord> data,
                                bool showMsg, NetData::CallBack callBackF) {
    if (showMsg && !callBackF) {
        callBackF = [](CallBackStatus, const std::any&) {};
    }
    // Queue must be false here: AddExecuteCommand returns at once for a queued request.
    AddCommand(std::make_shared<NetData>(command, std::move(data), std::move(callBackF),
                                         /*queue=*/false, /*asyn=*/true));
}

void CommandHandler::AddCommand(std::shared_ptr<NetData> nd) {
    CommandService::Instance().AddExecuteCommand(std::move(nd));
}

void CommandHandler::ExecuteCommand(NetData& nd, std::string_view data) {
    const std::string& c = nd.Command;
    // These tests come before the base's, which matters for "findMail": the base would read it as
    // TKMail records, not MailData.
    if (c == NetKey::AdviceStackball || c == NetKey::ComfirmMail || c == NetKey::CheckMail ||
        c == NetKey::ReceiveNotice || c == NetKey::ReceiveAward) {
        nd.DeSerialize<NetIntValue>(data);
    } else if (c == NetKey::PlayerLogin) {
        nd.DeSerialize<NetUserData>(data);
    } else if (c == NetKey::FindMail) {
        nd.DeSerialize<NetArray<MailData>>(data);
    } else {
        CommandDelegate::ExecuteCommand(nd, data);
    }
}

void CommandHandler::RequestTime(TimeCallback callback) {
    // Stored even if the send is then refused as a duplicate; the answer to the outstanding
    // request serves this waiter too.
    m_TimeWaiters.push_back(std::move(callback));
    SendTime();
}

void CommandHandler::RequestCondition(ConditionCallback callback) {
    AddCommand(NetKey::FindCondition, nullptr, false,
               [callback = std::move(callback)](CallBackStatus status, const std::any& parameter) {
                   if (!callback) {
                       return;
                   }
                   static const std::vector<TKCondition> none;
                   if (status == CallBackStatus::CALL_SUCCESS) {
                       // A success whose payload is not a condition list is still reported as a
                       // success, with an empty list.
                       const auto* list = std::any_cast<NetArray<TKCondition>>(&parameter);
                       callback(status, 0, list != nullptr ? list->Value() : none);
                       return;
                   }
                   std::int32_t errorCode = NetService::kTransportError;
                   // CommandService::Fail passes the request itself as the parameter, which is
                   // where the server's error code is found.
                   if (const auto* nd = std::any_cast<std::shared_ptr<NetData>>(&parameter)) {
                       errorCode = (*nd)->ErrorCode();
                   }
                   callback(CallBackStatus::CALL_FALIED, errorCode, none);
               });
}

}  // namespace tavrik
