#pragma once

namespace fw {
class App;
}

namespace tavrik {

// The flush of the player's data when the app goes to the background, where the platform may
// end the process without warning: every registered Data object is saved, then the settings
// store (and the preference store the Data objects live in) is written to persistent storage.
// Coming back to the foreground does nothing.
class GamePlayerData {
public:
    // Listens to the app's background signal until destroyed.
    explicit GamePlayerData(fw::App& app);
    ~GamePlayerData();
    GamePlayerData(const GamePlayerData&) = delete;
    GamePlayerData& operator=(const GamePlayerData&) = delete;

    // The platform's pause notification: with `paused` true, the flush; false does nothing.
    static void OnApplicationPause(bool paused);

private:
    fw::App& m_App;
    int m_BackgroundConnection = 0;
};

}  // namespace tavrik
