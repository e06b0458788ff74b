#pragma once

#include "game/shell/GameBase.h"

namespace tavrik {

// The survival shell. It is part of the set of modes but no flow starts it; it does nothing.
class SurvivalGame : public GameBase {
public:
    GameMode GetGameMode() const override { return GameMode::Survival; }
};

}  // namespace tavrik
