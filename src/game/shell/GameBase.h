#pragma once

#include "framework/app/FrameTime.h"
#include "game/shell/GameMode.h"

namespace tavrik {

// A game-mode shell: what the battle phase runs while the app stays in it. It starts when the
// phase enters, is updated every frame and shuts down when the phase leaves; in between it
// reacts to the game-state events by clearing the board and showing levels.
class GameBase {
public:
    GameBase() = default;
    virtual ~GameBase() = default;
    GameBase(const GameBase&) = delete;
    GameBase& operator=(const GameBase&) = delete;

    virtual GameMode GetGameMode() const = 0;
    virtual void Initialize() {}
    virtual void Shutdown() {}
    // Once a frame while the mode is current.
    virtual void Update(const fw::FrameTime& /*time*/) {}
};

}  // namespace tavrik
