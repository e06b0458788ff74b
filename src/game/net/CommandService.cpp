/*
 * Keeps the table of requests awaiting a reply and matches incoming reply texts to them.
 * AddExecuteCommand(NetData) enters an HTTP request in mCommandList under its key and sends it;
 * AddExecuteCommand(text) only queues a reply in mCommands. A repeating timer runs ExecuteCommand,
 * which matches queued replies, has CommandDelegate decode them, runs the callbacks and then lets
 * CommandCheckAll fail a request that has waited too long. Callbacks for replies and timeouts
 * therefore run from the tick, not inside the call that sent the request or delivered the text.
 */
#include "game/net/CommandService.h"

#include <exception>

#include "game/net/CommandDelegate.h"
#include "game/net/GMTimeUtils.h"
#include "game/net/NetJson.h"
#include "game/net/NetKey.h"
#include "game/net/NetService.h"
#include "game/net/TKSocketInterface.h"
#include "game/platform/GMDebug.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

CommandService::~CommandService() {
    // Only while the timer component is still the registry's (it dies with its app).
    if (m_Timer != nullptr && m_TickTimer != 0 && GameEntryBase::Timer() == m_Timer) {
        m_Timer->Cancel(m_TickTimer);
    }
}

void CommandService::InitData() {
    EnsureTick();
}

// Does nothing once the tick is scheduled. Without a timer component m_TickTimer stays 0, so the
// next InitData or AddExecuteCommand tries again.
void CommandService::EnsureTick() {
    if (m_TickTimer != 0) {
        return;
    }
    m_Timer = GameEntryBase::Timer();
    if (m_Timer == nullptr) {
        return;
    }
    fw::TimerDef def;
    def.delay = kTickPeriod;
    def.interval = kTickPeriod;
    def.domain = fw::TimeDomain::Real;
    def.owner = this;
    m_TickTimer = m_Timer->Schedule(def, [this] { ExecuteCommand(); });
}

// Converts the configured seconds to milliseconds; without a config component the limit is 30.0 s,
// that is 30000.
std::int64_t CommandService::ReplyTimeoutMillis() {
    const GMConfigComponent* config = GameEntryBase::GmConfig();
    const double seconds = config != nullptr ? config->WebRequestTimeout : 30.0;
    return static_cast<std::int64_t>(seconds * 1000.0);
}

// Builds the table key: "findMail" with Index 7 gives "findMail_7", with Index 0 plain "findMail".
// "time" ignores its index, so a second one collides with the first and can be refused.
std::string CommandService::GetKey(const NetData& netData) {
    if (netData.Index == 0 || netData.Command == NetKey::Time) {
        return netData.Command;
    }
    return netData.Command + "_" + std::to_string(netData.Index);
}

bool CommandService::IsInFlight(std::string_view key) const {
    for (const auto& [k, nd] : mCommandList) {
        if (k == key) {
            return true;
        }
    }
    return false;
}

// Removes the request before its callback runs, so that callback can send the same command again
// without being refused as a duplicate.
std::shared_ptr<NetData> CommandService::Take(std::string_view key) {
    for (auto it = mCommandList.begin(); it != mCommandList.end(); ++it) {
        if (it->first == key) {
            std::shared_ptr<NetData> nd = std::move(it->second);
            mCommandList.erase(it);
            return nd;
        }
    }
    return nullptr;
}

void CommandService::AddExecuteCommand(std::shared_ptr<NetData> netData) {
    EnsureTick();
    if (netData == nullptr || netData->Queue) {
        return;
    }
    if (!CheckCommand(netData)) {
        return;
    }
    if (netData->RequestStatus != ERequestStatus::RS_MYDATA) {
        return;
    }
    switch (netData->RequestConnectType) {
        case ERequestConnectType::RCT_WSocket:
            if (TKSocketInterface* socket = TKSocketInterface::Delegate()) {
                socket->SendMsg(*netData);
            }
            break;
        case ERequestConnectType::RCT_Http:
            NetService::Instance().HttpUrl(*netData);
            break;
        default:
            break;
    }
}

void CommandService::AddExecuteCommand(std::string text) {
    if (!text.empty()) {
        mCommands.push_back(std::move(text));
    }
}

bool CommandService::CheckCommand(const std::shared_ptr<NetData>& netData) {
    // Socket requests stay out of the table, so neither the duplicate check nor the timeout
    // applies to them.
    if (netData->RequestConnectType == ERequestConnectType::RCT_WSocket) {
        return true;
    }
    const std::string key = GetKey(*netData);
    for (auto it = mCommandList.begin(); it != mCommandList.end(); ++it) {
        if (it->first != key) {
            continue;
        }
        if (GMTimeUtils::CurrentTimeMillis() - netData->Time <= Timeout) {
            // A refused request that is not asynchronous passes that on to the one already in
            // flight.
            if (!netData->Asyn && it->second->Asyn) {
                it->second->Asyn = false;
            }
            return false;
        }
        mCommandList.erase(it);  // stale: dropped without a callback
        break;
    }
    mCommandList.emplace_back(key, netData);
    return true;
}

// Forgets the request without calling its callback.
void CommandService::RemoveCommand(const NetData& netData) {
    Take(GetKey(netData));
}

// Text that does not parse, or is not an object, counts as not an array.
bool CommandService::CheckIsArray(std::string_view text) {
    const auto json = NetJson::Parse(text);
    if (!json || !json->is_object()) {
        return false;
    }
    const auto it = json->find(NetKey::ResponseMsg);
    return it != json->end() && it->is_array();
}

// Returns the matched request with its error code set, or null. The null paths come before Take,
// so a malformed or unknown reply leaves the table unchanged and the request can still be answered
// or time out.
std::shared_ptr<NetData> CommandService::GetNetDateFromList(std::string_view text) {
    const auto json = NetJson::Parse(text);
    if (!json || !json->is_object()) {
        return nullptr;
    }
    const auto r = json->find(NetKey::ResponseMsg);
    if (r == json->end() || !r->is_object()) {
        return nullptr;
    }
    std::optional<std::string> command;
    // The second key is tried only when the first is absent, not when its value is unreadable.
    if (const auto c = r->find(NetData::CommandKey()); c != r->end()) {
        command = NetJson::AsText(*c);
    } else if (const auto cmd = r->find(NetKey::Cmd); cmd != r->end()) {
        command = NetJson::AsText(*cmd);
    }
    if (!command || command->empty()) {
        return nullptr;
    }
    std::string index;
    // A missing or null timestamp leaves the index empty, giving the bare command as key, just as
    // GetKey does for Index 0.
    if (const auto t = r->find(NetData::TimestampKey()); t != r->end() && !t->is_null()) {
        const auto indexText = NetJson::AsText(*t);
        if (!indexText) {
            return nullptr;
        }
        index = *indexText;
    }
    const std::string key = index.empty() ? *command : *command + "_" + index;
    if (!IsInFlight(key)) {
        return nullptr;
    }
    const auto d = r->find(NetData::NetDataKey());
    if (d == r->end() || !d->is_object()) {
        return nullptr;
    }
    std::shared_ptr<NetData> nd = Take(key);
    nd->SetErrorCode(0);
    // An absent or null mError means success and keeps the 0 set above; one that is not an int32
    // becomes a transport error, so the request fails.
    if (const auto error = d->find(NetKey::MError); error != d->end() && !error->is_null()) {
        std::int32_t code = 0;
        try {
            NetRecord::Read(*d, NetKey::MError, code);
        } catch (const std::invalid_argument&) {
            GMDebug::LogWarning("Reply to '" + key + "' has an mError that is not an int32.");
            code = NetService::kTransportError;
        }
        nd->SetErrorCode(code);
    }
    // A reply with an error code is returned without decoding its payload.
    if (nd->ErrorCode() != 0) {
        return nd;
    }
    if (CommandDelegate* decoder = CommandDelegate::Delegate()) {
        try {
            decoder->ExecuteCommand(*nd, d->dump());
        } catch (const std::exception& error) {
            GMDebug::LogWarning("Reply to '" + key + "' cannot be read: " + error.what());
            // Drops whatever was decoded before the exception, and the error code sends the
            // request down the failure path.
            nd->ResponseData.reset();
            nd->SetErrorCode(NetService::kTransportError);
        }
    } else {
        GMDebug::Log("CommandDelegate.Delegate is null");
    }
    return nd;
}

void CommandService::Call(NetData& netData, CallBackStatus status, const std::any& parameter) {
    if (!netData.CallBackFc) {
        return;
    }
    // Moved to a local so the function stays alive while it runs, even if the callback changes the
    // request.
    NetData::CallBack callback = std::move(netData.CallBackFc);
    netData.CallBackFc = nullptr;  // never twice
    // An exception must not escape, or the remaining replies of this tick would be lost.
    try {
        callback(status, parameter);
    } catch (const std::exception& error) {
        GMDebug::Error("The callback of '" + netData.Command + "' threw: " + error.what());
    }
}

void CommandService::Fail(const std::shared_ptr<NetData>& netData) {
    // The parameter is the request itself, so the callback can read ErrorCode(); on success an
    // HTTP callback gets ResponseData instead.
    Call(*netData, CallBackStatus::CALL_FALIED, std::any(netData));
    if (CommandDelegate* decoder = CommandDelegate::Delegate()) {
        decoder->ErrorCommand(*netData);
    }
}

void CommandService::ExecuteCommand() {
    if (mCommands.empty() && mCommandList.empty()) {
        return;
    }
    // Replies queued by callbacks of this tick wait for the next one.
    std::vector<std::string> commands;
    commands.swap(mCommands);
    for (const std::string& text : commands) {
        if (text.empty()) {
            continue;
        }
        // The request leaves the table as it is matched (see Take).
        std::shared_ptr<NetData> nd = GetNetDateFromList(text);
        if (nd == nullptr) {
            continue;
        }
        if (nd->ErrorCode() != 0) {
            Fail(nd);
        } else if (nd->RequestConnectType == ERequestConnectType::RCT_WSocket) {
            Call(*nd, CallBackStatus::CALL_SUCCESS, std::any(nd));
        } else {
            Call(*nd, CallBackStatus::CALL_SUCCESS, nd->ResponseData);
        }
    }
    // Runs after the replies, so one that arrives in the same tick as its request's deadline still
    // wins.
    CommandCheckAll();
}

void CommandService::CommandCheckAll() {
    if (mCommandList.empty()) {
        return;
    }
    const std::int64_t now = GMTimeUtils::CurrentTimeMillis();
    const std::int64_t limit = ReplyTimeoutMillis();
    for (auto it = mCommandList.begin(); it != mCommandList.end(); ++it) {
        const std::shared_ptr<NetData>& nd = it->second;
        // The limit itself is still in time: with 30000 ms, a request 30000 ms old waits on and
        // one 30001 ms old expires. RS_NONE requests do not expire.
        if (nd->RequestStatus == ERequestStatus::RS_NONE || limit >= now - nd->Time) {
            continue;
        }
        // Copied before the erase, because nd refers into the element being erased.
        mRemoveList.push_back(nd);
        mCommandList.erase(it);
        break;  // one per tick
    }
    std::vector<std::shared_ptr<NetData>> expired;
    // Callbacks run after the scan and on a local list, so they may add or remove requests without
    // invalidating an iterator in use.
    expired.swap(mRemoveList);
    for (const std::shared_ptr<NetData>& nd : expired) {
        nd->SetErrorCode(NetService::kTransportError);
        Fail(nd);
    }
}

}  // namespace tavrik
