#pragma once

#include "game/player/IPlayerServerGateway.h"

namespace tavrik {

// Connects the player service to the server layer: the command handler's start-up and its
// "findCondition" request, and the device's network reachability. The shell makes one and
// hands it to PlayerService::SetServerGateway.
class PlayerServerGateway : public IPlayerServerGateway {
public:
    // CommandHandler::Instance().InitData().
    void InitCommandHandler() override;
    // Through CommandHandler::RequestCondition; done is called once, from the command tick.
    void RequestCondition(ConditionCallback done) override;
    // Whether any network interface other than loopback is up with an address.
    bool IsNetworkReachable() const override;
};

}  // namespace tavrik
