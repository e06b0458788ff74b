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
#include "framework/physics/PhysicsWorld.h"
#include "framework/render/Camera.h"
#include "framework/render/RenderSystem.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/routine/RoutineRunner.h"
#include "framework/scene/Node.h"
#include "framework/tween/TweenManager.h"
#include "framework/ui/UIComponent.h"
#include "game/net/PlayerServerGateway.h"
#include "game/platform/KinaroComponent.h"
#include "game/platform/PlatformComponent.h"
#include "game/platform/TalkingDataComponent.h"
#include "game/player/GamePlayerData.h"
#include "game/shell/AutoPlayer.h"
#include "game/shell/GameProcedures.h"
#include "game/shell/KeyNavigation.h"
#include "game/shell/TimeRepeat.h"
#include "game/shell/WindowMemory.h"

namespace tavrik {

// The game's application entry. It builds the game's own components, fills the registry with
// them and with the framework's components, and hooks them into the app's frame. It lives for
// the whole run; its destructor clears the registry again.
// Choices a test or a platform port makes before start-up.
struct GameEntryDef {
    // Whether the device is a tablet; none: ask the platform component.
    std::function<bool()> isTablet;
};

class GameEntry : public GameEntryBase {
public:
    explicit GameEntry(fw::App& app, GameEntryDef def = {});
    ~GameEntry();
    GameEntry(const GameEntry&) = delete;
    GameEntry& operator=(const GameEntry&) = delete;

    // The start-up: configuration, settings store, registry, frame hooks. Throws with a clear
    // reason (a bad configuration value names its file and field).
    void Start();

    // The app phases (null before Start()).
    GameProcedures* Procedures() const { return m_Procedures.get(); }

    // Command-line options the game adds to the framework's.
    static std::vector<fw::ExtraOptionSpec> ExtraOptions();

private:
    void StartRuntime();
    void StartPlatform();

    // Declaration order is construction order; destruction runs backwards, so everything that
    // holds textures or scene nodes dies before the scene and the app's renderer.
    fw::App& m_App;
    GameEntryDef m_Def;
    std::unique_ptr<GMConfigComponent> m_Config;
    std::unique_ptr<fw::SettingsDatabase> m_SettingsDb;
    std::unique_ptr<fw::SettingComponent> m_Setting;
    std::unique_ptr<fw::PreferenceStore> m_Preferences;
    std::unique_ptr<WindowMemory> m_WindowMemory;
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
    std::unique_ptr<fw::UIComponent> m_Ui;
    std::unique_ptr<KeyNavigation> m_KeyNavigation;
    std::unique_ptr<PlatformComponent> m_Platform;
    std::unique_ptr<TalkingDataComponent> m_TalkingData;
    std::unique_ptr<KinaroComponent> m_Kinaro;
    std::unique_ptr<GamePlayerData> m_PlayerDataFlush;
    std::unique_ptr<TimeRepeat> m_TimeRepeat;
    fw::Camera* m_MainCamera = nullptr;
    // Last: the app phases drive everything above.
    std::unique_ptr<GameProcedures> m_Procedures;
    std::unique_ptr<AutoPlayer> m_AutoPlayer;
};

}  // namespace tavrik
