#pragma once

#include <cstdint>
#include <functional>

#include "framework/event/EventComponent.h"
#include "game/shell/GameBase.h"

namespace tavrik {

class GameStateChangeEventArgs;

// The game-mode shell the battle phase runs: it shows a level entity when it starts and for
// every StartGame after that, each time after hiding every entity of the previous game (level,
// fruits, effects); BackToMain and NextLevel only clear the board. Shutting down clears the
// board and gives the game its normal time scale back.
class PassLevelGame : public GameBase {
public:
    // Entity types (EntityInfo rows) of the level on a phone and on a tablet.
    static constexpr std::int32_t LevelTypeId = 1001;
    static constexpr std::int32_t TabletLevelTypeId = 1002;

    // isTablet: whether the device is a tablet (none: a phone).
    explicit PassLevelGame(std::function<bool()> isTablet = {});
    ~PassLevelGame() override;

    GameMode GetGameMode() const override { return GameMode::PassLevel; }
    void Initialize() override;
    void Shutdown() override;

    // The entity id of the level shown last; 0 before the first.
    std::int32_t LevelEntityId() const { return m_LevelEntityId; }
    // Levels shown since the shell started.
    int LevelsShown() const { return m_LevelsShown; }

private:
    void ShowLevel();
    void HideAllEntities() const;
    void Unsubscribe();
    void OnGameStateChange(fw::EventSender sender, const GameStateChangeEventArgs& e);

    std::function<bool()> m_IsTablet;
    std::int32_t m_LevelEntityId = 0;
    int m_LevelsShown = 0;
    bool m_Subscribed = false;
};

}  // namespace tavrik
