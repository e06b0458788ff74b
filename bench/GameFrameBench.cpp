// The game's own frame on a filled board, side by side with Box2D alone stepping a copy of the
// same bodies.
//
// BM_GameFrame/<Asleep|Awake>/<fruits>: one App::RunFrames(1) of the whole game without drawing
// (--no-render: physics through the framework's wrapper, contact callbacks, merges, spawning,
// scoring, the red line's loss check, timers, tweens, forms, settings commit). In the same
// iteration the raw copy takes one b2World::Step of 1/60 s with 8 velocity and 3 position
// iterations. The benchmark's time is the game frame's (manual time; the CPU column also holds the
// raw step); the counters give both means and their ratio.
//   Asleep: the settled pile, as between drops (Box2D lets it sleep).
//   Awake:  every body woken before each frame (in both worlds), as while a drop shakes the
//           pile; every touching pair then gets its stay callbacks.
// BM_GameFrameRendered/<Asleep|Awake>/<fruits>: the same frame with the headless software renderer
// drawing the board and the in-game screen (the default of --headless); blit_ms is the median of
// one full-screen alpha-blended blit timed beside every frame and frame_per_blit the median
// frame against it. A still
// (asleep) board draws nothing after its first frame; an awake one redraws the fruits over the
// composed background and container; AwakeWhole/120 draws every frame whole, sprite by sprite
// (how frames were drawn before they were drawn as far as they changed). Its draw_*_ms counters
// say what the
// board's largest sprites cost: the frame is timed again with the container art, then also the
// background, then also every fruit sprite switched off, and the differences are reported.
//
// The stage counters (input_us ... rest_us) come from an extra run of frames with a marker at the
// end of each frame stage, outside the timed loop.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BlitReference.h"
#include "GameBoard.h"
#include "RawWorldCopy.h"
#include "framework/render/DrawQueue.h"
#include "framework/render/SpriteRenderer.h"
#include "framework/scene/Node.h"
#include "game/board/FruitEntity.h"
#include "game/board/LevelEntity.h"

namespace {

using fruviabench::GameBoard;
using fruviabench::NowNanos;
using fruviabench::RawWorldCopy;

constexpr int kWarmFrames = 30;
// Frames of the per-stage breakdown (fewer when drawing, which costs milliseconds a frame).
constexpr int kBreakdownFrames = 240;
constexpr int kBreakdownFramesRendered = 30;

// Steps the copy until it has fallen asleep like its source (new contacts between sleeping
// bodies can wake them in the first step).
void SettleRaw(RawWorldCopy& raw, int sourceAwake) {
    for (int i = 0; i < 60 * 30 && raw.AwakeBodies() > sourceAwake; ++i) {
        raw.Step();
    }
    for (int i = 0; i < kWarmFrames; ++i) {
        raw.Step();
    }
}

GameBoard* BoardFor(benchmark::State& state, bool render) {
    try {
        return &GameBoard::Shared(render, static_cast<int>(state.range(0)));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void Describe(benchmark::State& state, GameBoard& board, RawWorldCopy& raw) {
    state.counters["fruits"] = board.FruitCount();
    state.counters["bodies"] = raw.BodyCount();
    state.counters["touching"] = board.TouchingPairs();
    state.counters["raw_touching"] = raw.TouchingPairs();
    state.counters["awake"] = board.AwakeBodies();
    state.counters["raw_awake"] = raw.AwakeBodies();
}

void AddBreakdown(benchmark::State& state, GameBoard& board, bool awake) {
    const int frames = board.Render() ? kBreakdownFramesRendered : kBreakdownFrames;
    const fruviabench::FrameBreakdown parts = board.MeasureBreakdown(frames, [&] {
        if (awake) {
            GameBoard::WakeAll(board.World());
        }
    });
    for (std::size_t i = 0; i < parts.stageMicros.size(); ++i) {
        state.counters[fruviabench::FrameBreakdown::StageLabel(i)] = parts.stageMicros[i];
    }
}

constexpr int kSpriteCostFrames = 20;

double MeanFrameMillis(GameBoard& board) {
    const std::int64_t t0 = NowNanos();
    for (int i = 0; i < kSpriteCostFrames; ++i) {
        board.Frame();
    }
    return static_cast<double>(NowNanos() - t0) * 1e-6 / kSpriteCostFrames;
}

void AddSpriteCosts(benchmark::State& state, GameBoard& board) {
    tavrik::LevelEntity* level = board.Level();
    fw::Node* root = level ? level->GetNode() : nullptr;
    fw::Node* art = root ? root->Find("Container/Art") : nullptr;
    fw::Node* background = root ? root->Find("Background") : nullptr;
    auto* artSprite = art ? art->GetComponent<fw::SpriteRenderer>() : nullptr;
    auto* backgroundSprite = background ? background->GetComponent<fw::SpriteRenderer>() : nullptr;
    if (!artSprite || !backgroundSprite) {
        return;  // another level template: nothing to compare
    }
    std::vector<fw::SpriteRenderer*> fruits;
    for (tavrik::FruitEntity* f : level->Fruits()) {
        if (f && f->GetSpriteRenderer() && f->GetSpriteRenderer()->Enabled()) {
            fruits.push_back(f->GetSpriteRenderer());
        }
    }
    const double all = MeanFrameMillis(board);
    artSprite->SetEnabled(false);
    const double noArt = MeanFrameMillis(board);
    backgroundSprite->SetEnabled(false);
    const double noBackground = MeanFrameMillis(board);
    for (fw::SpriteRenderer* sprite : fruits) {
        sprite->SetEnabled(false);
    }
    const double noFruits = MeanFrameMillis(board);
    for (fw::SpriteRenderer* sprite : fruits) {
        sprite->SetEnabled(true);
    }
    backgroundSprite->SetEnabled(true);
    artSprite->SetEnabled(true);
    state.counters["draw_container_ms"] = all - noArt;
    state.counters["draw_background_ms"] = noArt - noBackground;
    state.counters["draw_fruits_ms"] = noBackground - noFruits;
    state.counters["draw_rest_ms"] = noFruits;
}

void BM_GameFrame(benchmark::State& state, bool awake, bool render, bool whole) {
    GameBoard* board = BoardFor(state, render);
    if (!board) {
        return;
    }
    fw::DrawQueue* draw = render ? board->App().Draw() : nullptr;
    if (draw) {
        draw->SetLayerEnabled(!whole);
    }
    RawWorldCopy raw(board->World());
    SettleRaw(raw, awake ? raw.BodyCount() : board->AwakeBodies());
    for (int i = 0; i < kWarmFrames; ++i) {
        if (awake) {
            GameBoard::WakeAll(board->World());
        }
        board->Frame();
    }
    double gameNs = 0.0;
    double rawNs = 0.0;
    std::unique_ptr<fruviabench::BlitReference> blit;
    if (render) {
        blit = std::make_unique<fruviabench::BlitReference>();
    }
    std::vector<double> frameMs;
    std::vector<double> blitMs;
    for (auto _ : state) {
        if (awake) {
            GameBoard::WakeAll(board->World());
            GameBoard::WakeAll(raw.World());
        }
        if (whole && draw) {
            draw->Invalidate();
        }
        const std::int64_t t0 = NowNanos();
        board->Frame();
        const std::int64_t t1 = NowNanos();
        raw.Step();
        const std::int64_t t2 = NowNanos();
        gameNs += static_cast<double>(t1 - t0);
        rawNs += static_cast<double>(t2 - t1);
        if (blit) {
            // The yardstick right beside each frame, on its own screen.
            frameMs.push_back(static_cast<double>(t1 - t0) * 1e-6);
            blitMs.push_back(blit->Blit());
        }
        state.SetIterationTime(static_cast<double>(t1 - t0) * 1e-9);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["game_us"] = gameNs / n / 1000.0;
    state.counters["raw_us"] = rawNs / n / 1000.0;
    state.counters["ratio"] = rawNs > 0.0 ? gameNs / rawNs : 0.0;
    Describe(state, *board, raw);
    if (render) {
        // Medians, as a loaded machine stretches single frames and blits alike.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        const double frame = median(frameMs);
        const double blitMedian = median(blitMs);
        state.counters["frame_ms_median"] = frame;
        state.counters["blit_ms"] = blitMedian;
        state.counters["frame_per_blit"] = blitMedian > 0.0 ? frame / blitMedian : 0.0;
    }
    AddBreakdown(state, *board, awake);
    if (render) {
        AddSpriteCosts(state, *board);
    }
    if (draw) {
        draw->SetLayerEnabled(true);
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(30)->Arg(60)->Arg(120);
}

// Registered size by size so that one shared board grows from 30 to 60 to 120 fruits.
void RegisterGameFrames() {
    for (int fruits : {30, 60, 120}) {
        const struct {
            const char* name;
            bool awake;
        } kinds[] = {{"BM_GameFrame/Asleep", false}, {"BM_GameFrame/Awake", true}};
        for (const auto& k : kinds) {
            benchmark::RegisterBenchmark(k.name, BM_GameFrame, k.awake, false, false)
                ->Arg(fruits)
                ->UseManualTime()
                ->Iterations(k.awake ? 1500 : 3000)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (int fruits : {30, 60, 120}) {
        for (bool awake : {false, true}) {
            benchmark::RegisterBenchmark(
                awake ? "BM_GameFrameRendered/Awake" : "BM_GameFrameRendered/Asleep", BM_GameFrame,
                awake, true, false)
                ->Arg(fruits)
                ->UseManualTime()
                ->Iterations(60)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // Every frame drawn whole, sprite by sprite, as before frames were drawn as far as they
    // changed: the side-by-side figure for the composed layers.
    benchmark::RegisterBenchmark("BM_GameFrameRendered/AwakeWhole", BM_GameFrame, true, true, true)
        ->Arg(120)
        ->UseManualTime()
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond);
}

// Instructions of the game frame and of the raw step, counted by callgrind: each block of frames
// is collected on its own and dumped under its name (bench/callgrind_ratio.sh reads the dumps).
// Registered only when the binary runs under valgrind.
constexpr int kCallgrindFrames = 100;

void CollectBlock(const std::string& name, bool awake, b2World* wake,
                  const std::function<void()>& step) {
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < kCallgrindFrames; ++i) {
        if (awake) {
            GameBoard::WakeAll(*wake);
        }
        CALLGRIND_TOGGLE_COLLECT;
        step();
        CALLGRIND_TOGGLE_COLLECT;
    }
    CALLGRIND_DUMP_STATS_AT(name.c_str());
}

void BM_CallgrindGameVsRaw(benchmark::State& state) {
    GameBoard* board = BoardFor(state, false);
    if (!board) {
        return;
    }
    const std::string n = std::to_string(state.range(0));
    for (auto _ : state) {
        for (bool awake : {false, true}) {
            RawWorldCopy raw(board->World());
            SettleRaw(raw, awake ? raw.BodyCount() : board->AwakeBodies());
            for (int i = 0; i < kWarmFrames; ++i) {
                if (awake) {
                    GameBoard::WakeAll(board->World());
                }
                board->Frame();
            }
            const std::string mode = awake ? "awake" : "asleep";
            CALLGRIND_START_INSTRUMENTATION;
            CollectBlock("game " + mode + " " + n, awake, &board->World(),
                         [board] { board->Frame(); });
            CollectBlock("raw " + mode + " " + n, awake, &raw.World(), [&raw] { raw.Step(); });
            CALLGRIND_STOP_INSTRUMENTATION;
            board->Settle();
        }
    }
    state.counters["frames"] = kCallgrindFrames;
    state.counters["fruits"] = board->FruitCount();
}

const bool kRegistered = [] {
    if (RUNNING_ON_VALGRIND) {
        benchmark::RegisterBenchmark("BM_CallgrindGameVsRaw", BM_CallgrindGameVsRaw)
            ->Apply(Sizes)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    } else {
        RegisterGameFrames();
    }
    return true;
}();

}  // namespace
