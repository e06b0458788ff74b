#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tavrik {

// The answer to a condition request.
struct ConditionReply {
    // False when the request failed (transport failure, time-out, server error).
    bool success = false;
    // The server's error code on failure (-404 for transport failure or time-out).
    std::int32_t errorCode = 0;
    // The switches in the order the server sent them: condition id (`mId`) and value (`mValue`).
    std::vector<std::pair<std::int32_t, std::int32_t>> conditions;
};

// What the player service needs from the server layer: starting the command handler and the
// "findCondition" request. The command service implements it; PlayerService::SetServerGateway
// connects it. Keeping the service behind this seam means it never pretends to talk to a server
// and tests can answer requests by hand.
class IPlayerServerGateway {
public:
    using ConditionCallback = std::function<void(const ConditionReply& reply)>;

    virtual ~IPlayerServerGateway() = default;

    // Starts (or restarts) the command handler, which asks the server for its time.
    virtual void InitCommandHandler() = 0;
    // Sends "findCondition" with no parameters; `done` is called exactly once, on the main
    // thread, possibly before this call returns (a refused connection).
    virtual void RequestCondition(ConditionCallback done) = 0;
    // Whether the device has any network connection (decides how soon a failed request is
    // retried).
    virtual bool IsNetworkReachable() const = 0;
};

}  // namespace tavrik
