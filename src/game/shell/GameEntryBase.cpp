#include "game/shell/GameEntryBase.h"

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
}

}  // namespace tavrik
