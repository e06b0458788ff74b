#!/usr/bin/env bash
# Instructions per frame of the game (no drawing) against Box2D alone stepping a copy of the same
# bodies, counted by callgrind, for boards of 30, 60 and 120 fruits, settled (asleep) and woken
# (awake).
#
# Under valgrind the benchmark program registers BM_CallgrindGameVsRaw instead of the timed
# game-frame benchmarks: it builds each board uninstrumented, then collects 100 game frames and
# 100 raw steps separately (CALLGRIND_TOGGLE_COLLECT around each frame) and dumps each block under
# its own name ("game asleep 60", "raw asleep 60", ...). This script runs it and prints the
# instructions per frame and the ratio.
#
# Usage: bench/callgrind_ratio.sh [build dir, default build/release]
# Needs valgrind and a built bench: cmake --build --preset release --target fruvia_bench
set -euo pipefail

build="${1:-build/release}"
bench="$build/bench/fruvia_bench"
if [[ ! -x "$bench" ]]; then
    echo "callgrind_ratio: $bench not found; build the fruvia_bench target first" >&2
    exit 1
fi
command -v valgrind >/dev/null || { echo "callgrind_ratio: valgrind is not installed" >&2; exit 1; }

out="$(mktemp -d "${TMPDIR:-/tmp}/fruvia-callgrind-XXXXXX")"
trap 'rm -rf "$out"' EXIT

valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
    --callgrind-out-file="$out/cg.%p" \
    "$bench" --benchmark_filter='BM_CallgrindGameVsRaw' >"$out/run.txt" 2>"$out/valgrind.txt" || {
    echo "callgrind_ratio: the run failed:" >&2
    tail -20 "$out/run.txt" "$out/valgrind.txt" >&2
    exit 1
}
if grep -q "ERROR OCCURRED" "$out/run.txt"; then
    grep "ERROR OCCURRED" "$out/run.txt" >&2
    exit 1
fi

# Each dump names its block in "desc: Trigger: Client Request: <name>" and totals it in
# "summary: <Ir>" (instructions, the only event collected by default).
frames=100
for f in "$out"/cg.*; do
    name="$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")"
    total="$(sed -n 's/^summary: //p' "$f" | awk '{print $1}')"
    [[ -n "$name" && -n "$total" ]] && echo "$name $total"
done | awk -v frames="$frames" '
    { split($0, w, " "); kind = w[1]; mode = w[2]; n = w[3]; ir[kind, mode, n] = w[4]; sizes[n] = 1; modes[mode] = 1 }
    END {
        printf "%-7s %6s %18s %18s %7s\n", "pile", "fruits", "game Ir/frame", "raw Ir/step", "ratio"
        split("asleep awake", order, " ")
        for (m = 1; m <= 2; ++m) {
            mode = order[m]
            if (!(mode in modes)) continue
            for (n = 0; n <= 1000; ++n) {
                if (!(n in sizes)) continue
                g = ir["game", mode, n] / frames; r = ir["raw", mode, n] / frames
                printf "%-7s %6d %18.0f %18.0f %7.2f\n", mode, n, g, r, (r > 0 ? g / r : 0)
            }
        }
    }'
