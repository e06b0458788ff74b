#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/event/EventComponent.h"

namespace fw {
class App;
class Node;
struct FrameTime;
}  // namespace fw

namespace tavrik {

class AddScoreEventArgs;
class FruitEventArgs;
class GameStateChangeEventArgs;

// A player for headless runs (--autoplay): it taps the home screen's play button, steers and
// drops fruits through the real touch path (aiming at an equal fruit when there is one), takes
// the revive and grow offers, after every game goes from the result screen home and visits the
// garden (collects a ready online reward, fertilizes until the fertilizer is gone, walks through
// the guide on a first visit), and after the requested number of games goes home and quits. Per
// game it prints the mode, score, merges, largest fruit, frames and the median and 99th-percentile
// frame cost in microseconds.
class AutoPlayer {
public:
    AutoPlayer(fw::App& app, int games);
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    int GamesFinished() const { return m_GamesFinished; }

private:
    void OnFrameStart(const fw::FrameTime& t);
    void OnFrameEnd(const fw::FrameTime& t);
    void Act();
    bool TapForm(const char* formName, const char* buttonName);
    // Presses the node's centre through the touch path.
    bool TapNode(fw::Node& button);
    bool SteerAndDrop();
    // The daily sign-in: collects it whenever it is open to take (from the garden's sign-in
    // button, or straight by id while the game has no garden), printing "autoplay sign-in: day
    // D". True when it acted or waits for the sign-in pop-up.
    bool SignInWhenOffered();
    // Saves every photo screen the game shows, printing "autoplay photo: FILE". True when it
    // acted or waits for a save to finish.
    bool SavePhotoWhenOffered();
    void FinishGame();
    // The garden visit after a game (see AutoPlayerGarden.cpp): true while it acts.
    bool VisitGarden();
    void ReportGarden();
    void OnAddScore(fw::EventSender, const AddScoreEventArgs& e);
    void OnFruit(fw::EventSender, const FruitEventArgs& e);
    void OnGameState(fw::EventSender, const GameStateChangeEventArgs& e);
    std::string OpenForms() const;
    fw::Node* FindInForm(const char* formName, const char* nodeName) const;

    fw::App& m_App;
    int m_Games;
    bool m_Trace;  // FRUVIA_AUTOPLAY_TRACE set: log what the player waits for
    int m_GamesFinished = 0;
    int m_StartStage = 0;
    int m_FrameEndSlot = 0;
    // A touch in progress: frames until the finger lifts (0: none).
    int m_LiftIn = 0;
    float m_LiftX = 0.f, m_LiftY = 0.f;
    int m_Cooldown = 0;
    bool m_InGame = false;
    bool m_ResultSeen = false;
    bool m_SettingsClosed = false;
    bool m_HomeTapped = false;
    // Sign-in day before the collect button was pressed (-1: no collection pending).
    int m_SignDayBefore = -1;
    bool m_PhotoPending = false;  // the save button was pressed, the result not yet seen
    std::vector<std::string> m_PhotosBefore;
    // Garden visits: one is due after every game.
    int m_GardenVisitsDue = 0;
    bool m_InGardenVisit = false;
    int m_Score = 0;
    int m_Merges = 0;
    int m_Largest = 0;
    std::int64_t m_GameFrames = 0;
    std::int64_t m_IdleFrames = 0;
    std::vector<double> m_FrameMicros;
    // Files the resources had read and pictures decoded on the main thread when the game's first
    // fruit was dropped (play begins).
    bool m_Dropped = false;
    std::uint64_t m_LoadsAtStart = 0;
    std::uint64_t m_InlineAtStart = 0;
    std::chrono::steady_clock::time_point m_FrameStart;
};

}  // namespace tavrik
