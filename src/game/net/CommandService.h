#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/app/TimerComponent.h"
#include "game/net/NetData.h"
#include "game/util/TKInstance.h"

namespace tavrik {

// The in-flight table of server commands, the queue of reply texts and the tick that matches
// them. A request is recorded under its key (the command alone for "time" or index 0, else
// "<command>_<index>") and sent; a tick 60 times a second (real time, so a paused game still
// hears its server) matches each queued reply by command and index, decodes its payload and
// calls the request's callback exactly once: success, the reply's non-zero "mError", or -404
// when nothing came within the web-request time-out (at most one time-out per tick).
//
// Entries leave the table before their callback runs, so a callback may at once send the same
// command again. A callback that throws is logged and does not stop the tick.
//
// A reply that matches no request in flight, is not JSON (or nests absurdly deep), lacks
// "responseMsg" or its data member, is dropped; its request ends by time-out. A matching reply
// whose "mError" or payload has the wrong type fails its request at once with -404.
class CommandService : public TKInstance<CommandService>, public TKInstanceInterface {
public:
    // Milliseconds within which a second request under a key in flight is refused.
    static constexpr std::int64_t Timeout = 5000;
    // The tick's period, seconds.
    static constexpr float kTickPeriod = 0.016666668f;

    ~CommandService() override;

    // Starts the tick on the registry's timer component (again on first use when there was
    // none yet).
    void InitData() override;

    // Records and sends a request (see AddExecuteCommand).
    void AddCommand(std::shared_ptr<NetData> netData) { AddExecuteCommand(std::move(netData)); }
    // Queued requests and those the key check refuses are dropped without a callback; requests
    // not in RS_MYDATA are recorded but not sent.
    void AddExecuteCommand(std::shared_ptr<NetData> netData);
    // Queues a reply text for the next tick; empty texts are ignored.
    void AddExecuteCommand(std::string text);

    static std::string GetKey(const NetData& netData);
    // The duplicate check; records the request when it accepts it.
    bool CheckCommand(const std::shared_ptr<NetData>& netData);
    // Drops the entry under netData's key, if any.
    void RemoveCommand(const NetData& netData);
    // The request a reply text answers, its ErrorCode set and its payload decoded; null when
    // the text answers nothing in flight.
    std::shared_ptr<NetData> GetNetDateFromList(std::string_view text);
    // Whether the text's "responseMsg" is a JSON array.
    static bool CheckIsArray(std::string_view text);
    // The tick: replies, then one time-out.
    void ExecuteCommand();
    // Fails the first request in flight for longer than the web-request time-out.
    void CommandCheckAll();

    // Milliseconds a request may wait for its reply: the configuration's WebRequestTimeout.
    static std::int64_t ReplyTimeoutMillis();

    std::size_t InFlightCount() const { return mCommandList.size(); }
    std::size_t QueuedCount() const { return mCommands.size(); }
    // Reply texts waiting for the next tick, in arrival order.
    const std::vector<std::string>& QueuedReplies() const { return mCommands; }
    bool IsInFlight(std::string_view key) const;
    bool IsTicking() const { return m_TickTimer != 0; }

private:
    friend class TKInstance<CommandService>;
    CommandService() = default;

    void EnsureTick();
    std::shared_ptr<NetData> Take(std::string_view key);
    static void Call(NetData& netData, CallBackStatus status, const std::any& parameter);
    void Fail(const std::shared_ptr<NetData>& netData);

    std::vector<std::string> mCommands;
    // Insertion order, so the oldest request times out first.
    std::vector<std::pair<std::string, std::shared_ptr<NetData>>> mCommandList;
    std::vector<std::shared_ptr<NetData>> mRemoveList;
    fw::TimerComponent* m_Timer = nullptr;
    fw::TimerHandle m_TickTimer = 0;
};

}  // namespace tavrik
