// The benchmark program's entry: Google Benchmark's own main, plus the teardown of the game board
// the game-frame benchmarks share. The board must go before static destruction begins (the
// framework keeps registries in function-local statics), so it is released here rather than at
// exit. Hence the program has its own main instead of benchmark_main.
#include <benchmark/benchmark.h>

#include "GameBoard.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    fruviabench::GameBoard::ReleaseShared();
    benchmark::Shutdown();
    return 0;
}
