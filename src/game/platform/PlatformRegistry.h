#pragma once

namespace tavrik {

class KinaroComponent;
class TalkingDataComponent;

// Where the platform code finds the publisher bridge and the game-analytics component. The
// application entry sets both when it builds them and sets them back to null when it goes;
// Init() clears them (tests). They are registry entries of the same kind as GameEntryBase's.
class PlatformRegistry {
public:
    static KinaroComponent*& Kinaro() {
        static KinaroComponent* ref = nullptr;
        return ref;
    }
    static TalkingDataComponent*& TalkingData() {
        static TalkingDataComponent* ref = nullptr;
        return ref;
    }
    static void Init() {
        Kinaro() = nullptr;
        TalkingData() = nullptr;
    }
};

}  // namespace tavrik
