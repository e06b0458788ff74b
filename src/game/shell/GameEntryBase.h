#pragma once

namespace fw {
class App;
class EventComponent;
class DataNodeComponent;
class TimerComponent;
class SettingComponent;
class PreferenceStore;
class DataTableComponent;
class EntityComponent;
class ResourceComponent;
class SoundComponent;
class LocalizationComponent;
class WebRequestComponent;
class DownloadComponent;
class UIComponent;
class Scene;
class PhysicsWorld;
class RenderSystem;
class TweenManager;
class RoutineRunner;
class Camera;
}  // namespace fw

namespace tavrik {

class GMConfigComponent;
class PlatformComponent;

// The process-wide registry of components. Every part of the game reaches the framework's
// services and the game's own components through these references; each can be read and
// written through a static accessor of the same name (GameEntryBase::Event()->Fire(...)).
// Init() clears them all, so tests can start from nothing and put fakes in.
class GameEntryBase {
public:
#define TAVRIK_REGISTRY_ENTRY(Type, Name) \
    static Type*& Name() {                \
        static Type* ref = nullptr;       \
        return ref;                       \
    }
    TAVRIK_REGISTRY_ENTRY(fw::App, App)
    TAVRIK_REGISTRY_ENTRY(fw::EventComponent, Event)
    TAVRIK_REGISTRY_ENTRY(fw::DataNodeComponent, DataNode)
    TAVRIK_REGISTRY_ENTRY(fw::TimerComponent, Timer)
    TAVRIK_REGISTRY_ENTRY(fw::SettingComponent, Setting)
    TAVRIK_REGISTRY_ENTRY(fw::PreferenceStore, Preferences)
    TAVRIK_REGISTRY_ENTRY(fw::DataTableComponent, DataTable)
    TAVRIK_REGISTRY_ENTRY(fw::EntityComponent, Entity)
    TAVRIK_REGISTRY_ENTRY(fw::ResourceComponent, Resource)
    TAVRIK_REGISTRY_ENTRY(fw::SoundComponent, Sound)
    TAVRIK_REGISTRY_ENTRY(fw::LocalizationComponent, Localization)
    TAVRIK_REGISTRY_ENTRY(fw::WebRequestComponent, WebRequest)
    TAVRIK_REGISTRY_ENTRY(fw::DownloadComponent, Download)
    TAVRIK_REGISTRY_ENTRY(fw::UIComponent, UI)
    TAVRIK_REGISTRY_ENTRY(fw::Scene, Scene)
    TAVRIK_REGISTRY_ENTRY(fw::PhysicsWorld, Physics)
    TAVRIK_REGISTRY_ENTRY(fw::RenderSystem, Render)
    TAVRIK_REGISTRY_ENTRY(fw::TweenManager, Tweens)
    TAVRIK_REGISTRY_ENTRY(fw::RoutineRunner, Routines)
    TAVRIK_REGISTRY_ENTRY(fw::Camera, MainCamera)
    TAVRIK_REGISTRY_ENTRY(GMConfigComponent, GmConfig)
    TAVRIK_REGISTRY_ENTRY(PlatformComponent, Platform)
#undef TAVRIK_REGISTRY_ENTRY

    // Sets every reference back to nothing.
    static void Init();
};

}  // namespace tavrik
