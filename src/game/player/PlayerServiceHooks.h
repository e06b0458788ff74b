#pragma once

#include <functional>
#include <map>
#include <string>

namespace tavrik {

// The calls the player service makes into systems that sit above it (analytics, sound, the
// debug window). Each is optional: an empty hook is skipped. The shell fills them in once the
// statistics service, the sound operations and the debug window exist; tests record them.
struct PlayerServiceHooks {
    // A numbered statistics event: constants id (8000 music, 8001 sound, 8002 vibration),
    // index, first and second value (StatisticsService.Event).
    std::function<void(int constantsId, int idx, const std::string& kValue,
                       const std::string& pValue)>
        statisticsEvent;
    // A game-analytics custom event with text parameters ("DevelopmentProgress1").
    std::function<void(const std::string& eventName,
                       const std::map<std::string, std::string>& parameters)>
        customEvent;
    // Stops the music that is playing.
    std::function<void()> stopMusic;
    // Shows or hides the framework's debug window.
    std::function<void(bool active)> setDebugWindowActive;
};

}  // namespace tavrik
