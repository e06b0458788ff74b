#pragma once

#include <cstdint>

#include "framework/event/GameEventArgs.h"

namespace tavrik {

// The state of the current game, or of the app around it.
enum class GameState : std::int32_t {
    None = 0,
    Warning = 1,
    Lose = 2,          // the result screen closes the game
    LoseWithNoAd = 3,  // ... after a revive that was paid with an advertisement
    StartGame = 4,     // a new game starts (the shell shows a new level)
    OpenReborn = 5,    // the red line ended the game: revive offer or result screen
    Reborn = 6,        // a revive was granted: the level clears fruits and goes on
    NextLevel = 7,     // the shell hides every entity
    BackToMain = 8,    // the player goes home: the board is cleared
};

// The state of the current game or of the app changes.
class GameStateChangeEventArgs : public fw::GameEvent<GameStateChangeEventArgs> {
public:
    explicit GameStateChangeEventArgs(GameState state) : gameState(state) {}

    GameState gameState;
};

}  // namespace tavrik
