/*
 * Runs the battle phase by holding game shells by mode and passing each frame to the current one.
 * OnInit builds the shell, OnEnter starts the music, preloads and starts the shell, and OnLeave
 * shuts it down and drops what was preloaded. m_Games owns the shells, while m_CurrentGame is a
 * plain pointer into it, so it is cleared before the map is.
 */
#include "game/shell/ProcedureBattle.h"

#include <string>

#include "framework/audio/SoundComponent.h"
#include "framework/log/Log.h"
#include "framework/resource/ResourceComponent.h"
#include "game/player/MergeMode.h"
#include "game/player/PlayerService.h"
#include "game/shell/GameEntryBase.h"
#include "game/shell/GamePreload.h"
#include "game/shell/PassLevelGame.h"
#include "game/ui/SoundExtension.h"

namespace tavrik {

ProcedureBattle::ProcedureBattle(std::function<bool()> isTablet)
    : m_IsTablet(std::move(isTablet)) {}

void ProcedureBattle::OnInit(ProcedureComponent& owner) {
    ProcedureBase::OnInit(owner);
    m_Games[GameMode::PassLevel] = std::make_unique<PassLevelGame>(m_IsTablet);
}

void ProcedureBattle::OnEnter(ProcedureComponent& owner) {
    ProcedureBase::OnEnter(owner);
    if (fw::SoundComponent* sound = GameEntryBase::Sound()) {
        SoundExtension::PlayMusic(*sound, SoundExtension::DefaultMusicId);
    }
    if (fw::ResourceComponent* resources = GameEntryBase::Resource()) {
        const bool sesame = PlayerService::HasInstance() &&
                            PlayerService::Instance().CurrentMergeMode() == MergeMode::MergeSesame;
        // Preloading comes before StartGame, so it has run by the time the shell shows its first
        // level.
        m_Preloaded =
            GamePreload::Run(*resources, GameEntryBase::UI(), GameEntryBase::Sound(), sesame);
    }
    StartGame(GameMode::PassLevel);
}

void ProcedureBattle::OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) {
    ProcedureBase::OnUpdate(owner, time);
    if (m_CurrentGame != nullptr) {
        m_CurrentGame->Update(time);
    }
}

void ProcedureBattle::OnLeave(ProcedureComponent& owner, bool isShutdown) {
    if (m_CurrentGame != nullptr) {
        // The shell shuts down while the preloaded resources are still held; they are let go after
        // it. The shell object itself stays in m_Games, so a later OnEnter can start it again.
        m_CurrentGame->Shutdown();
        m_CurrentGame = nullptr;
    }
    m_Preloaded.clear();
    ProcedureBase::OnLeave(owner, isShutdown);
}

void ProcedureBattle::OnDestroy(ProcedureComponent& owner) {
    m_CurrentGame = nullptr;
    m_Games.clear();
    ProcedureBase::OnDestroy(owner);
}

void ProcedureBattle::StartGame(GameMode mode) {
    auto it = m_Games.find(mode);
    // An unregistered mode is logged by its number and leaves m_CurrentGame as it was; when that
    // is null, OnUpdate has nothing to run.
    if (it == m_Games.end()) {
        fw::Log::Warning("Game mode '" + std::to_string(static_cast<int>(mode)) +
                         "' is not registered.");
        return;
    }
    m_CurrentGame = it->second.get();
    m_CurrentGame->Initialize();
}

}  // namespace tavrik
