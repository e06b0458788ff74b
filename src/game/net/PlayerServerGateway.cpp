/*
 * Passes start-up and condition requests on to the shared CommandHandler, turning its answer into
 * a ConditionReply, and judges reachability from the local interface list without sending
 * anything.
 */
#include "game/net/PlayerServerGateway.h"

#include <ifaddrs.h>
#include <net/if.h>

#include "game/net/CommandHandler.h"

namespace tavrik {

void PlayerServerGateway::InitCommandHandler() {
    CommandHandler::Instance().InitData();
}

void PlayerServerGateway::RequestCondition(ConditionCallback done) {
    CommandHandler::Instance().RequestCondition(
        [done = std::move(done)](CallBackStatus status, std::int32_t errorCode,
                                 const std::vector<TKCondition>& conditions) {
            ConditionReply reply;
            // Every status but CALL_SUCCESS, CALL_SURE included, counts as no success; the error
            // code and any conditions are still copied into the reply.
            reply.success = status == CallBackStatus::CALL_SUCCESS;
            reply.errorCode = errorCode;
            for (const TKCondition& condition : conditions) {
                reply.conditions.emplace_back(condition.Id(), condition.Value());
            }
            if (done) {
                done(reply);
            }
        });
}

bool PlayerServerGateway::IsNetworkReachable() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return true;  // unknown: assume a connection, so retries stay prompt
    }
    bool reachable = false;
    for (const ifaddrs* entry = list; entry != nullptr && !reachable; entry = entry->ifa_next) {
        // ifa_addr may be null for an interface without an address. A hit ends the loop through
        // its condition, not by a return, so the list is still freed below.
        reachable = entry->ifa_addr != nullptr && (entry->ifa_flags & IFF_UP) != 0 &&
                    (entry->ifa_flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(list);
    return reachable;
}

}  // namespace tavrik
