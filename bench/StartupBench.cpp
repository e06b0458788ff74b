// Start-up to the home screen, in-process: each iteration builds the app and the game entry as
// the program does (headless, drawing on, as `fruvia --headless`) and runs frames until the
// home screen's form is open and active; the time is from before the app is constructed to the
// end of that frame (it has been drawn). What the process does before main (loading the
// executable and its libraries) is not in it: bench/startup_time.sh measures the real binary.
//
//   First:     a fresh data directory (first start: no splash advertisement).
//   Returning: a data directory a previous run has left (the player's records exist).
//
// Counters: frames run up to and including the home screen's first frame, and whether the
// loading screen still covers it then (1: it does; it closes after LoadingTime of game time).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "GameBoard.h"
#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "game/shell/GameEntry.h"

namespace {

using fruviabench::FindOpenForm;
using fruviabench::NowNanos;

constexpr int kMaxFrames = 600;

std::filesystem::path MakeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fruvia-start-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        throw std::runtime_error("cannot make a temporary data directory");
    }
    return tmpl;
}

constexpr int kPhaseFrames = 8;  // frames timed one by one; later ones are summed into the last

struct StartResult {
    double seconds = 0.0;
    int frames = 0;
    bool covered = false;
    double appSeconds = 0.0;    // fw::App constructed and initialised (SDL, backend, data dir)
    double entrySeconds = 0.0;  // tavrik::GameEntry built and started (components, first phase)
    std::array<double, kPhaseFrames> frameSeconds{};
};

// One start-up on dataDir, to the home screen's first frame.
StartResult StartToHome(const std::filesystem::path& dataDir) {
    fruviabench::ResetGameState();
    fw::AppOptions o;
    o.headless = true;
    o.dataDir = dataDir.string();
    o.assetDir = FRUVIA_ASSET_DIR;
    o.seed = 7;
    StartResult r;
    const std::int64_t t0 = NowNanos();
    {
        fw::App app(o);
        app.Init();
        const std::int64_t tApp = NowNanos();
        r.appSeconds = static_cast<double>(tApp - t0) * 1e-9;
        tavrik::GameEntry entry(app);
        entry.Start();
        std::int64_t tFrame = NowNanos();
        r.entrySeconds = static_cast<double>(tFrame - tApp) * 1e-9;
        for (; r.frames < kMaxFrames;) {
            app.RunFrames(1);
            const std::int64_t now = NowNanos();
            r.frameSeconds[static_cast<std::size_t>(std::min(r.frames, kPhaseFrames - 1))] +=
                static_cast<double>(now - tFrame) * 1e-9;
            tFrame = now;
            ++r.frames;
            if (FindOpenForm("HomeForm")) {
                break;
            }
        }
        r.seconds = static_cast<double>(NowNanos() - t0) * 1e-9;
        r.covered = FindOpenForm("LoadingForm") != nullptr;
        if (r.frames >= kMaxFrames) {
            throw std::runtime_error("the home screen did not open");
        }
    }
    fruviabench::ResetGameState();
    return r;
}

void BM_StartupToHome(benchmark::State& state, bool returning) {
    fruviabench::GameBoard::ReleaseShared();
    fw::Log::SetStderr(false);
    std::filesystem::path returningDir;
    StartResult last;
    StartResult sum;  // phases summed over the iterations
    try {
        if (returning) {
            returningDir = MakeTempDir();
            StartToHome(returningDir);
        }
        for (auto _ : state) {
            const std::filesystem::path dir = returning ? returningDir : MakeTempDir();
            last = StartToHome(dir);
            state.SetIterationTime(last.seconds);
            sum.appSeconds += last.appSeconds;
            sum.entrySeconds += last.entrySeconds;
            for (std::size_t i = 0; i < sum.frameSeconds.size(); ++i) {
                sum.frameSeconds[i] += last.frameSeconds[i];
            }
            if (!returning) {
                std::error_code ec;
                std::filesystem::remove_all(dir, ec);
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    if (!returningDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(returningDir, ec);
    }
    state.counters["frames"] = last.frames;
    state.counters["covered"] = last.covered ? 1 : 0;
    // Milliseconds of each phase, the mean over the iterations: where the time to the home
    // screen goes.
    const auto ms = [](double seconds) {
        return benchmark::Counter(seconds * 1e3, benchmark::Counter::kAvgIterations);
    };
    state.counters["app_ms"] = ms(sum.appSeconds);
    state.counters["entry_ms"] = ms(sum.entrySeconds);
    for (int i = 0; i < std::min(last.frames, kPhaseFrames); ++i) {
        state.counters["f" + std::to_string(i + 1) + "_ms"] =
            ms(sum.frameSeconds[static_cast<std::size_t>(i)]);
    }
}

BENCHMARK_CAPTURE(BM_StartupToHome, First, false)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToHome, Returning, true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
