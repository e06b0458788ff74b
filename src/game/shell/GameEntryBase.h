#pragma once

namespace fw {
class App;
class EventComponent;
class DataNodeComponent;
class TimerComponent;
class SettingComponent;
class PreferenceStore;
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
    TAVRIK_REGISTRY_ENTRY(GMConfigComponent, GmConfig)
    TAVRIK_REGISTRY_ENTRY(PlatformComponent, Platform)
#undef TAVRIK_REGISTRY_ENTRY

    // Sets every reference back to nothing.
    static void Init();
};

}  // namespace tavrik
