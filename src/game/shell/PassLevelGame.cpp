/*
 * Shows and clears the level entity as the game state changes. Initialize subscribes to state
 * changes and shows the first level; from then on the event handler drives the same ShowLevel and
 * HideAllEntities. The subscription is made with this object's address, so m_Subscribed tracks it,
 * and both Shutdown and the destructor end it.
 */
#include "game/shell/PassLevelGame.h"

#include <memory>

#include "framework/app/App.h"
#include "framework/entity/EntityComponent.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/config/EntityData.h"
#include "game/config/EntityExtension.h"
#include "game/player/PlayerService.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

PassLevelGame::PassLevelGame(std::function<bool()> isTablet) : m_IsTablet(std::move(isTablet)) {}

PassLevelGame::~PassLevelGame() {
    Unsubscribe();
}

void PassLevelGame::Initialize() {
    // Once set, the flag keeps a repeated Initialize from registering the handler twice. With no
    // event component it stays false, so a later call can still subscribe.
    if (fw::EventComponent* events = GameEntryBase::Event(); events && !m_Subscribed) {
        events->Subscribe(GameStateChangeEventArgs::EventId(), this,
                          &PassLevelGame::OnGameStateChange);
        m_Subscribed = true;
    }
    ShowLevel();
}

void PassLevelGame::Shutdown() {
    Unsubscribe();
    HideAllEntities();
    if (fw::App* app = GameEntryBase::App()) {
        app->SetTimeScale(1.f);
    }
}

// Clearing the flag makes a second call do nothing, as when the destructor runs after Shutdown.
void PassLevelGame::Unsubscribe() {
    if (!m_Subscribed) {
        return;
    }
    m_Subscribed = false;
    if (fw::EventComponent* events = GameEntryBase::Event()) {
        events->Unsubscribe(GameStateChangeEventArgs::EventId(), this,
                            &PassLevelGame::OnGameStateChange);
    }
}

void PassLevelGame::ShowLevel() {
    EntityExtension::PrepareBoard(PlayerService::HasInstance() &&
                                  PlayerService::Instance().CurrentMergeMode() ==
                                      MergeMode::MergeSesame);
    const std::int32_t typeId = m_IsTablet && m_IsTablet() ? TabletLevelTypeId : LevelTypeId;
    // A generated id, at the world origin.
    const std::int32_t id = EntityExtension::ShowLevelEntity(std::make_shared<EntityData>(typeId));
    // An id of 0 is taken as no level shown: the previous id and the count stay as they were.
    if (id != 0) {
        m_LevelEntityId = id;
        ++m_LevelsShown;
    }
}

void PassLevelGame::HideAllEntities() const {
    fw::EntityComponent* entities = GameEntryBase::Entity();
    if (entities == nullptr) {
        return;
    }
    // Loading ones too: a level asked for just before a restart must not appear after it.
    entities->HideAllLoadingEntities();
    entities->HideAllLoadedEntities();
}

void PassLevelGame::OnGameStateChange(fw::EventSender, const GameStateChangeEventArgs& e) {
    switch (e.gameState) {
        case GameState::StartGame:
            // Hiding has to come first, since it covers loading entities too and would take the
            // new level with it.
            HideAllEntities();
            ShowLevel();
            break;
        case GameState::BackToMain:
        case GameState::NextLevel:
            HideAllEntities();
            break;
        default:
            break;
    }
}

}  // namespace tavrik
