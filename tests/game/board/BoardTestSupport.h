/*
 * Builds a complete headless board for a test, drives it frame by frame and records the events it
 * sends. The constructor creates the framework components, publishes them through GameEntryBase's
 * static slots and subscribes the recorders; the destructor takes all of this down in a fixed
 * order. A test then shows a level or fruits, steers through the data node and events, runs
 * frames, and reads entities or the recorded lists. Because the slots, the player service, the
 * hooks and the random engine are shared by the whole process, only one rig may live at a time.
 */
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/app/App.h"
#include "framework/audio/SoundComponent.h"
#include "framework/core/ComponentFactory.h"
#include "framework/core/Random.h"
#include "framework/data/DataTableComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/log/Log.h"
#include "framework/physics/PhysicsWorld.h"
#include "framework/render/Camera.h"
#include "framework/render/RenderSystem.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/routine/RoutineRunner.h"
#include "framework/scene/Node.h"
#include "framework/settings/PreferenceStore.h"
#include "framework/settings/SettingComponent.h"
#include "framework/settings/SettingsDatabase.h"
#include "framework/tween/TweenManager.h"
#include "game/board/AddScoreEventArgs.h"
#include "game/board/BoardComponentFactories.h"
#include "game/board/BoardHooks.h"
#include "game/board/BoardKeys.h"
#include "game/board/BoardLayers.h"
#include "game/board/ForeknowNextFruitStateEventArgs.h"
#include "game/board/FruitEntity.h"
#include "game/board/FruitEventArgs.h"
#include "game/board/GameStateChangeEventArgs.h"
#include "game/board/LevelEntity.h"
#include "game/board/UIChangeEventArgs.h"
#include "game/config/DataTableExtension.h"
#include "game/config/EntityExtension.h"
#include "game/player/PlayerService.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace boardtest {

// Warnings (or another level) of the framework log while it lives.
struct LogCapture : fwtest::LogCapture {
    explicit LogCapture(fw::LogLevel level = fw::LogLevel::Warning) : fwtest::LogCapture(level) {}
};

// The board as the game runs it, headless: an app of 540 x 960 pixels (9:16) with the registry
// filled like the game entry does (scene, resources, physics with the board's layers, tweens,
// routines, silent sound, entities, rendering, the main camera at half-height 6), the shipped
// configuration and tables, a loaded player service, and the entity templates read from the
// repository's assets/entities. Records the board's events.
class BoardRig {
public:
    static constexpr int kWidth = 540;   // pixels
    static constexpr int kHeight = 960;  // pixels

    // Without render, frames are not drawn (long physics runs that look at no picture).
    explicit BoardRig(bool render = true) {
        // Gives each rig the same random sequence. A test that needs another one reseeds after
        // constructing the rig and before ShowLevel, as the column scenario does.
        fw::Random::Reseed(20240601);
        // This state is static and outlives a rig, so it is put back before anything is built on
        // it. Restarting the serial ids also gives entities the same ids in every run of the same
        // steps.
        tavrik::GameEntryBase::Init();
        tavrik::BoardHooks::Reset();
        tavrik::EntityExtensionBase::ResetSerialId();
        tavrik::PlayerService::Reset();
        tavrik::PlayerService::SetServerGateway(nullptr);
        tavrik::PlayerService::SetHooks({});

        fw::AppOptions o;
        o.headless = true;
        // The data directory is the rig's own temporary one, so rigs do not see each other's
        // files, while assets come from the shared asset directory.
        o.dataDir = m_Dir.Path().string();
        o.assetDir = FRUVIA_ASSET_DIR;
        o.windowWidth = kWidth;
        o.windowHeight = kHeight;
        o.seed = 7;
        o.render = render;
        m_App = std::make_unique<fw::App>(o);
        m_App->Init();
        using R = tavrik::GameEntryBase;
        // Each accessor returns a reference to its slot, which is why it can be assigned. The
        // slots hold plain pointers; the rig remains the owner.
        R::App() = m_App.get();
        R::Event() = &m_App->Event();
        R::DataNode() = &m_App->DataNode();
        R::Timer() = &m_App->Timer();

        m_Setting = std::make_unique<fw::SettingComponent>(m_Db);
        m_Preferences = std::make_unique<fw::PreferenceStore>(m_Db);
        R::Setting() = m_Setting.get();
        R::Preferences() = m_Preferences.get();

        m_Config.LoadFile(Source("assets/config/game.json"));
        R::GmConfig() = &m_Config;

        // Row types are registered before the tables that use them are loaded.
        tavrik::DataTableExtension::RegisterDataRowTypes(m_Tables);
        for (const char* table : {"FruitInfo", "EntityInfo", "SoundInfo", "UserInfo"}) {
            tavrik::DataTableExtension::LoadDataTable(
                m_Tables, table, Source("assets/tables/" + std::string(table) + ".txt").string());
        }
        m_Tables.Update();
        R::DataTable() = &m_Tables;
        // InitData takes no arguments and the service is static, so it runs only after the
        // setting, preference, config and table slots are filled.
        tavrik::PlayerService::Instance().InitData();

        m_Scene = std::make_unique<fw::Scene>();
        R::Scene() = m_Scene.get();
        m_Resource = std::make_unique<fw::ResourceComponent>(m_App->AssetDir());
        m_Resource->Attach(*m_App);
        R::Resource() = m_Resource.get();
        m_Physics = std::make_unique<fw::PhysicsWorld>();
        // The layers are installed before the world is attached to the app and before any body can
        // be created in it.
        tavrik::BoardLayers::Install(*m_Physics);
        m_Physics->Attach(*m_App);
        R::Physics() = m_Physics.get();
        m_Tweens = std::make_unique<fw::TweenManager>(*m_App);
        R::Tweens() = m_Tweens.get();
        m_Routines = std::make_unique<fw::RoutineRunner>(*m_App);
        R::Routines() = m_Routines.get();
        // The path lookup calls into m_Resource each time, so the resource component must be
        // created before the sound and destroyed after it.
        m_Sound = std::make_unique<fw::SoundComponent>(
            *m_App, [this](std::string_view p) { return m_Resource->Resolve(p); });
        m_Sound->AddSoundGroup("Sound");
        R::Sound() = m_Sound.get();

        fw::Node& root = m_Scene->Root();
        fw::Node* entityRoot = root.CreateChild("Builtin")->CreateChild("Entity");
        fw::Node* cameraNode = root.CreateChild("Main Camera");
        m_Camera = cameraNode->AddComponent<fw::Camera>(6.f);
        // Half-height 6 makes the 960 pixels cover 12 world units, or 80 pixels per unit; the 540
        // pixels of width then show 6.75 units.
        m_Camera->SetViewportSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
        R::MainCamera() = m_Camera;

        tavrik::RegisterBoardComponentFactories();
        // The context hands entity building the app, the lookup from layer name to board layer,
        // and the same path resolver the entity component gets.
        fw::FactoryContext ctx;
        ctx.app = m_App.get();
        ctx.layerByName = [](std::string_view name) { return tavrik::BoardLayers::Find(name); };
        auto resolve = [this](std::string_view logical) { return Resolve(logical); };
        ctx.resolve = resolve;
        m_Entity = std::make_unique<fw::EntityComponent>(*m_App, *entityRoot, resolve, ctx);
        // The group names are a contract with the lookups: AllFruits finds the fruits under
        // "Player".
        for (const char* group : {"Level", "Player", "Effect"}) {
            m_Entity->AddEntityGroup(group);
        }
        R::Entity() = m_Entity.get();
        // The scene does not attach itself to the app here, so this stage is what updates its
        // nodes once per frame.
        m_App->AddStage(fw::FrameStage::Logic, "scene",
                        [this](const fw::FrameTime& t) { m_Scene->Update(t); });
        m_Render = std::make_unique<fw::RenderSystem>(*m_App, *m_Scene);
        m_Render->SetMainCamera(m_Camera);
        R::Render() = m_Render.get();

        // Gives the shared values a known start before a level exists. A zero MousePos is also
        // what SteerAndDrop leaves behind once the finger is lifted.
        fw::DataNodeComponent& node = m_App->DataNode();
        node.SetVector3(tavrik::DataNodeKey::MousePos, {});
        node.SetBool(tavrik::DataNodeKey::CanMove, false);
        node.SetBool(tavrik::DataNodeKey::PlayBtnAnim, false);
        node.SetBool(tavrik::DataNodeKey::ReachFinalWarningLine, false);
        node.SetInt(tavrik::DataNodeKey::CurrentMergeWatermelonNum, 0);

        // Subscribing before the first frame lets the recorders catch everything from ShowLevel
        // on. The rig's address is the subscriber key that the destructor uses to remove them all.
        fw::EventComponent& events = m_App->Event();
        events.Subscribe(tavrik::AddScoreEventArgs::EventId(), this, &BoardRig::OnScore);
        events.Subscribe(tavrik::GameStateChangeEventArgs::EventId(), this, &BoardRig::OnState);
        events.Subscribe(tavrik::FruitEventArgs::EventId(), this, &BoardRig::OnFruit);
        events.Subscribe(tavrik::UIChangeEventArgs::EventId(), this, &BoardRig::OnUIChange);
        events.Subscribe(tavrik::ForeknowNextFruitStateEventArgs::EventId(), this,
                         &BoardRig::OnForeknow);
    }

    // The order matters and differs from plain member destruction, which would drop the physics
    // world and the resources before the scene. Here entities go before the scene that holds their
    // root node, and the scene's nodes go while the physics world still exists. The static slots
    // are reset last, so they stay filled while the components are torn down.
    ~BoardRig() {
        m_App->Event().UnsubscribeAll(this);
        m_Render.reset();
        m_Entity.reset();
        m_Sound.reset();
        m_Routines.reset();
        m_Tweens.reset();
        m_Scene.reset();
        m_Physics.reset();
        m_Resource.reset();
        tavrik::PlayerService::Reset();
        tavrik::BoardHooks::Reset();
        tavrik::GameEntryBase::Init();
        fw::ComponentFactory::Reset();
    }

    // The lambdas and subscriptions above hold this rig's address, so a copy would leave them
    // pointing at the wrong object.
    BoardRig(const BoardRig&) = delete;
    BoardRig& operator=(const BoardRig&) = delete;

    static std::filesystem::path Source(const std::string& relative) {
        return std::filesystem::path(FRUVIA_SOURCE_DIR) / relative;
    }

    // Entity templates from the repository, everything else from the built asset tree.
    std::filesystem::path Resolve(std::string_view logical) const {
        constexpr std::string_view kEntities = "Assets/GameMain/GMResources/Entities/";
        if (logical.substr(0, kEntities.size()) == kEntities &&
            logical.find('/', kEntities.size()) == std::string_view::npos) {
            return Source("assets/entities") / std::string(logical.substr(kEntities.size()));
        }
        return m_Resource->Resolve(logical);
    }

    fw::App& App() { return *m_App; }
    tavrik::GMConfigComponent& Config() { return m_Config; }
    fw::DataNodeComponent& Data() { return m_App->DataNode(); }
    fw::SettingComponent& Setting() { return *m_Setting; }
    fw::EntityComponent& Entities() { return *m_Entity; }
    fw::PhysicsWorld& Physics() { return *m_Physics; }
    fw::Camera& Camera() { return *m_Camera; }
    fw::Scene& Scene() { return *m_Scene; }
    tavrik::PlayerService& Player() { return tavrik::PlayerService::Instance(); }

    void Run(int frames) { m_App->RunFrames(frames); }
    // Counts 60 frames to the second and rounds to the nearest frame, so 0.45 s is 27 frames and a
    // product just under a whole number does not lose one.
    void RunSeconds(float seconds) { Run(static_cast<int>(seconds * 60.f + 0.5f)); }

    // Shows the level (type 1001 at the origin) and runs until its first fruit is there.
    tavrik::LevelEntity* ShowLevel() {
        auto data = std::make_shared<tavrik::EntityData>(
            tavrik::EntityExtension::GenerateSerialId(), tavrik::LevelEntity::LevelTypeId);
        m_LevelId = tavrik::EntityExtension::ShowLevelEntity(data);
        Run(3);
        return Level();
    }
    // Looks the level up by id on each call and keeps no pointer that could outlive the entity.
    tavrik::LevelEntity* Level() const {
        return m_Entity->GetEntity<tavrik::LevelEntity>(m_LevelId);
    }

    // Shows a fruit and returns its entity id (it appears in the next frame).
    int ShowFruit(int fruitId, tavrik::FruitCreateType type, fw::Vec3 position, int combo = 0) {
        return tavrik::EntityExtension::ShowFruitEntity(
            tavrik::FruitEntityData::Make(fruitId, type, combo, false, position));
    }
    tavrik::FruitEntity* Fruit(int entityId) const {
        return m_Entity->GetEntity<tavrik::FruitEntity>(entityId);
    }
    // Every shown fruit, in show order.
    std::vector<tavrik::FruitEntity*> AllFruits() const {
        std::vector<tavrik::FruitEntity*> out;
        if (fw::EntityGroup* group = m_Entity->GetEntityGroup("Player")) {
            for (fw::EntityLogic* e : group->Entities()) {
                if (auto* fruit = dynamic_cast<tavrik::FruitEntity*>(e)) {
                    out.push_back(fruit);
                }
            }
        }
        return out;
    }
    std::vector<tavrik::FruitEntity*> FruitsOfKind(int fruitId) const {
        std::vector<tavrik::FruitEntity*> out;
        for (tavrik::FruitEntity* f : AllFruits()) {
            if (f->Value() == fruitId) {
                out.push_back(f);
            }
        }
        return out;
    }

    // The screen pixel over a world point (what the steering finger reports as "MousePos").
    fw::Vec3 ScreenOf(fw::Vec3 world) const {
        const fw::Vec2 s = m_Camera->WorldToScreen(world);
        return {s.x, s.y, 0.f};
    }
    // Steers to world x, then lifts the finger: the path the in-game screen takes.
    void SteerAndDrop(float worldX, int steerFrames = 3) {
        Data().SetVector3(tavrik::DataNodeKey::MousePos, ScreenOf({worldX, 4.f, 0.f}));
        Run(steerFrames);
        m_App->Event().Fire<tavrik::FruitEventArgs>(nullptr, tavrik::FruitEvent::Drop);
        Data().SetVector3(tavrik::DataNodeKey::MousePos, {});
        Run(1);
    }
    void Fire(tavrik::FruitEvent e) { m_App->Event().Fire<tavrik::FruitEventArgs>(nullptr, e); }
    void Fire(tavrik::GameState s) {
        m_App->Event().Fire<tavrik::GameStateChangeEventArgs>(nullptr, s);
    }

    // Recorded events.
    std::vector<int> scores;
    std::vector<tavrik::GameState> states;
    int completeDrops = 0;
    std::vector<std::pair<tavrik::UIChangeEvent, int>> uiChanges;
    std::vector<std::pair<int, std::vector<std::any>>> foreknows;

private:
    void OnScore(fw::EventSender, const tavrik::AddScoreEventArgs& e) { scores.push_back(e.Score); }
    void OnState(fw::EventSender, const tavrik::GameStateChangeEventArgs& e) {
        states.push_back(e.gameState);
    }
    void OnFruit(fw::EventSender, const tavrik::FruitEventArgs& e) {
        // Other fruit events, including the Drop that SteerAndDrop fires itself, are not counted;
        // only a completed drop is.
        completeDrops += e.fruitEvent == tavrik::FruitEvent::CompleteDrop ? 1 : 0;
    }
    void OnUIChange(fw::EventSender, const tavrik::UIChangeEventArgs& e) {
        uiChanges.emplace_back(e.uIChangeEvent, e.fruitEntity);
    }
    void OnForeknow(fw::EventSender, const tavrik::ForeknowNextFruitStateEventArgs& e) {
        // The arguments are copied, since the event is only borrowed for the length of the call.
        foreknows.emplace_back(e.ForeknowID, e.Args);
    }

    // Declared first and so destroyed last, after the app that uses the directory.
    fwtest::TempDir m_Dir;
    std::unique_ptr<fw::App> m_App;
    // The path :memory: is SQLite's name for a database without a file. It stands before the
    // setting and preference objects because they are built on it and have to be destroyed first.
    fw::SettingsDatabase m_Db{std::filesystem::path(":memory:")};
    std::unique_ptr<fw::SettingComponent> m_Setting;
    std::unique_ptr<fw::PreferenceStore> m_Preferences;
    tavrik::GMConfigComponent m_Config;
    fw::DataTableComponent m_Tables;
    std::unique_ptr<fw::Scene> m_Scene;
    std::unique_ptr<fw::ResourceComponent> m_Resource;
    std::unique_ptr<fw::PhysicsWorld> m_Physics;
    std::unique_ptr<fw::TweenManager> m_Tweens;
    std::unique_ptr<fw::RoutineRunner> m_Routines;
    std::unique_ptr<fw::SoundComponent> m_Sound;
    std::unique_ptr<fw::EntityComponent> m_Entity;
    std::unique_ptr<fw::RenderSystem> m_Render;
    // Not owned: the camera belongs to its scene node and is gone once the scene is reset.
    fw::Camera* m_Camera = nullptr;
    int m_LevelId = 0;
};

}  // namespace boardtest
