/*
 * Puts the registry's references back to null, then has PlatformRegistry do its own Init. The
 * assignments only drop pointers and destroy nothing, so the components' owners still have to do
 * that themselves.
 */
#include "game/shell/GameEntryBase.h"

#include "game/platform/PlatformRegistry.h"

namespace tavrik {

void GameEntryBase::Init() {
    App() = nullptr;
    Event() = nullptr;
    DataNode() = nullptr;
    Timer() = nullptr;
    Setting() = nullptr;
    Preferences() = nullptr;
    GmConfig() = nullptr;
    Platform() = nullptr;
    DataTable() = nullptr;
    Entity() = nullptr;
    Resource() = nullptr;
    Sound() = nullptr;
    Localization() = nullptr;
    WebRequest() = nullptr;
    Download() = nullptr;
    UI() = nullptr;
    Scene() = nullptr;
    Physics() = nullptr;
    Render() = nullptr;
    Tweens() = nullptr;
    Routines() = nullptr;
    MainCamera() = nullptr;
    PlatformRegistry::Init();
}

}  // namespace tavrik
