#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/App.h"

class b2World;

namespace fw {
class Node;
}  // namespace fw

namespace tavrik {
class GameEntry;
class LevelEntity;
}  // namespace tavrik

namespace fruviabench {

// What a benchmark board is built with.
struct GameBoardDef {
    bool render = false;  // false: the app runs with --no-render (no Render stage, no present)
    std::uint64_t seed = 7;
    int windowWidth = 540;   // pixels
    int windowHeight = 960;  // pixels
};

// Wall time of each part of one frame, microseconds, averaged over the frames measured.
struct FrameBreakdown {
    // Input (platform events and the input stage), Web, Physics, Events, Timers, Logic, Tweens,
    // Commit, then the rest (Render stage, present, end-of-frame signal).
    std::array<double, 9> stageMicros{};
    static const char* StageLabel(std::size_t i);
};

// The whole game, headless and in-process, as the program builds it (fw::App and
// tavrik::GameEntry): the home screen's watermelon button is tapped through the real touch path
// and the game begins. The board is then filled with fruits made by the fruit entity's own
// creation path (EntityExtension::ShowFruitEntity of merged fruits of kinds 1 to 3, which score
// and count as merges do): the whole pile is planned at once, each fruit in the lowest free
// pocket clear of its own kind, held while it grows in, then let go to settle. The waiting fruit
// stays at the birth point, so nothing is dropped while frames are measured.
//
// The registry of the game is process-wide: only one board (or other GameEntry) may live at a
// time.
class GameBoard {
public:
    explicit GameBoard(const GameBoardDef& def = {});
    ~GameBoard();
    GameBoard(const GameBoard&) = delete;
    GameBoard& operator=(const GameBoard&) = delete;

    // Puts `fruits` settled fruits (the waiting one not counted) on the board with no merge left
    // to happen (the board is cleared first unless it holds that many already), or throws
    // std::runtime_error saying why it could not (they do not fit below the red line, the game
    // ended, the board would not settle).
    void FillTo(int fruits);

    fw::App& App() { return *m_App; }
    bool Render() const { return m_Def.render; }
    tavrik::LevelEntity* Level() const;
    // Fruits on the board that have been dropped or made by a merge (the waiting one excluded).
    int FruitCount() const;
    // Fruits on the board, the waiting one included.
    int AllFruitCount() const;
    // Box2D world of the game's physics.
    b2World& World() const;
    int TouchingPairs() const;
    int AwakeBodies() const;
    // Names of the open, active forms, space-separated.
    std::string OpenForms() const;

    // Runs frames until every body has been asleep for a while (throws after maxFrames).
    void Settle(int maxFrames = 60 * 60);

    // One frame of the game.
    void Frame() { m_App->RunFrames(1); }
    // Runs `frames` frames with a marker at the end of every frame stage and returns the average
    // time of each part. beforeFrame runs before every frame, outside the measured time.
    template <typename Fn>
    FrameBreakdown MeasureBreakdown(int frames, Fn beforeFrame);

    // Every dynamic body of the world awake (a pile in motion, as after a drop).
    static void WakeAll(b2World& world);

    // One board shared by the benchmarks that run one after another: reused (and refilled)
    // while the render setting matches, otherwise built anew. Settled on return.
    static GameBoard& Shared(bool render, int fruits);
    // Destroys the shared board: before anything else builds an app, and before the program
    // ends (BenchMain.cpp), as the framework's function-local statics must outlive it.
    static void ReleaseShared();

private:
    void StartGame();
    bool TapForm(const char* formName, const char* buttonName);
    void StepTouch();
    void EndCombos() const;
    void ClearFruits();
    void HoldWhileGrowing(const std::vector<std::int32_t>& entityIds);
    void CheckStillPlaying() const;
    std::vector<int> AddMarkers(std::array<std::int64_t, 9>& stamps);

    GameBoardDef m_Def;
    std::filesystem::path m_DataDir;
    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<tavrik::GameEntry> m_Entry;
    int m_LiftIn = 0;
    fw::Vec2 m_LiftAt;
    std::uint32_t m_Rng = 2024;
};

// Steady clock, nanoseconds.
std::int64_t NowNanos();
// Clears the game's process-wide state (player service, hooks, sound, serial ids, UI helpers) as
// the app tests do before building an app.
void ResetGameState();
// The open, active form whose node is called formName, or null.
fw::Node* FindOpenForm(const char* formName);

template <typename Fn>
FrameBreakdown GameBoard::MeasureBreakdown(int frames, Fn beforeFrame) {
    std::array<std::int64_t, 9> stamps{};
    std::array<double, 9> sums{};
    const std::vector<int> handles = AddMarkers(stamps);
    for (int f = 0; f < frames; ++f) {
        beforeFrame();
        const std::int64_t start = NowNanos();
        stamps.fill(start);
        m_App->RunFrames(1);
        const std::int64_t end = NowNanos();
        std::int64_t prev = start;
        for (std::size_t s = 0; s < 8; ++s) {
            sums[s] += static_cast<double>(stamps[s] - prev);
            prev = stamps[s];
        }
        sums[8] += static_cast<double>(end - prev);
    }
    for (int h : handles) {
        m_App->RemoveStage(h);
    }
    FrameBreakdown out;
    for (std::size_t s = 0; s < sums.size(); ++s) {
        out.stageMicros[s] = sums[s] / 1000.0 / static_cast<double>(frames > 0 ? frames : 1);
    }
    return out;
}

}  // namespace fruviabench
