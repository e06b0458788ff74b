#pragma once

#include <functional>
#include <map>
#include <memory>

#include "game/shell/GameBase.h"
#include "game/shell/GamePreload.h"
#include "game/shell/ProcedureBase.h"

namespace tavrik {

// The battle phase, entered at the first StartGame and never left while the app runs. It owns
// the game-mode shells (only PassLevelGame is registered) and runs the current one: every new
// game, restart and return home is handled by the shell, not by a phase change.
class ProcedureBattle : public ProcedureBase {
public:
    // isTablet: whether the device is a tablet (none: a phone); handed to the shells.
    explicit ProcedureBattle(std::function<bool()> isTablet = {});

    std::string_view Name() const override { return "ProcedureBattle"; }
    void OnInit(ProcedureComponent& owner) override;
    void OnEnter(ProcedureComponent& owner) override;
    void OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) override;
    void OnLeave(ProcedureComponent& owner, bool isShutdown) override;
    void OnDestroy(ProcedureComponent& owner) override;

    // The shell that runs now, or null.
    GameBase* CurrentGame() const { return m_CurrentGame; }

private:
    void StartGame(GameMode mode);

    std::function<bool()> m_IsTablet;
    std::map<GameMode, std::unique_ptr<GameBase>> m_Games;
    GameBase* m_CurrentGame = nullptr;
    GamePreload::Held m_Preloaded;  // kept while the phase runs
};

}  // namespace tavrik
