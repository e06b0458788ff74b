#pragma once

#include <memory>
#include <vector>

#include "framework/app/AppOptions.h"
#include "game/shell/GameEntryBase.h"

namespace fw {
class App;
class SettingsDatabase;
}  // namespace fw

#include "framework/audio/SoundComponent.h"
#include "framework/data/DataTableComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/net/DownloadComponent.h"
#include "framework/net/HttpClient.h"
#include "framework/net/WebRequestComponent.h"
#include "game/net/PlayerServerGateway.h"
#include "game/shell/TimeRepeat.h"
#include "framework/physics/PhysicsWorld.h"
#include "framework/render/Camera.h"
#include "framework/render/RenderSystem.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/routine/RoutineRunner.h"
#include "framework/scene/Node.h"
#include "framework/tween/TweenManager.h"
#include "game/player/GamePlayerData.h"

namespace tavrik {

// The game's application entry. It builds the game's own components, fills the registry with
// them and with the framework's components, and hooks them into the app's frame. It lives for
// the whole run; its destructor clears the registry again.
class GameEntry : public GameEntryBase {
public:
    explicit GameEntry(fw::App& app);
    ~GameEntry();
    GameEntry(const GameEntry&) = delete;
    GameEntry& operator=(const GameEntry&) = delete;

    // The start-up: configuration, settings store, registry, frame hooks. Throws with a clear
    // reason (a bad configuration value names its file and field).
    void Start();

    // Command-line options the game adds to the framework's.
    static std::vector<fw::ExtraOptionSpec> ExtraOptions();

private:
    void StartRuntime();

    // Declaration order is construction order; destruction runs backwards, so everything that
    // holds textures or scene nodes dies before the scene and the app's renderer.
    fw::App& m_App;
    std::unique_ptr<GMConfigComponent> m_Config;
    std::unique_ptr<fw::SettingsDatabase> m_SettingsDb;
    std::unique_ptr<fw::SettingComponent> m_Setting;
    std::unique_ptr<fw::PreferenceStore> m_Preferences;
    std::unique_ptr<fw::LocalizationComponent> m_Localization;
    std::unique_ptr<fw::HttpClient> m_Http;
    std::unique_ptr<fw::WebRequestComponent> m_WebRequest;
    std::unique_ptr<fw::DownloadComponent> m_Download;
    std::unique_ptr<PlayerServerGateway> m_Gateway;
    std::unique_ptr<fw::Scene> m_Scene;
    std::unique_ptr<fw::ResourceComponent> m_Resource;
    std::unique_ptr<fw::DataTableComponent> m_DataTable;
    std::unique_ptr<fw::PhysicsWorld> m_Physics;
    std::unique_ptr<fw::TweenManager> m_Tweens;
    std::unique_ptr<fw::RoutineRunner> m_Routines;
    std::unique_ptr<fw::SoundComponent> m_Sound;
    std::unique_ptr<fw::EntityComponent> m_Entity;
    std::unique_ptr<fw::RenderSystem> m_Render;
    std::unique_ptr<GamePlayerData> m_PlayerDataFlush;
    std::unique_ptr<TimeRepeat> m_TimeRepeat;
    fw::Camera* m_MainCamera = nullptr;
};

}  // namespace tavrik
