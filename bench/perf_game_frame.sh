#!/usr/bin/env bash
# Where the game frame's time goes: records one game-frame benchmark under `perf record` (DWARF
# call graphs) and prints the functions that cost most, counting only samples taken inside
# fw::App::RunFrames called by the benchmark's timed loop (board set-up and the raw Box2D steps
# of the same benchmark are left out).
#
# Usage: bench/perf_game_frame.sh [benchmark filter, default BM_GameFrame/Awake/120] [build dir]
# Needs perf (kernel.perf_event_paranoid <= 2) and python3.
set -euo pipefail

filter="${1:-BM_GameFrame/Awake/120}"
build="${2:-build/release}"
bench="$build/bench/fruvia_bench"
if [[ ! -x "$bench" ]]; then
    echo "perf_game_frame: $bench not found; build the fruvia_bench target first" >&2
    exit 1
fi

out="$(mktemp -d "${TMPDIR:-/tmp}/fruvia-perf-XXXXXX")"
trap 'rm -rf "$out"' EXIT

perf record -q -F 4000 --call-graph dwarf,16384 -o "$out/perf.data" \
    "$bench" --benchmark_filter="$filter" >"$out/run.txt" 2>"$out/perf.txt" || {
    cat "$out/perf.txt" >&2
    exit 1
}
grep -E "^BM_" "$out/run.txt" | cut -c1-120
perf script -i "$out/perf.data" -F ip,sym,dso 2>/dev/null >"$out/stacks.txt"

python3 - "$out/stacks.txt" <<'EOF'
import collections
import re
import sys

# Samples of the timed frames: inside App::RunFrames and not under the board's set-up.
SETUP = re.compile(r"GameBoard::(FillTo|Settle|StartGame|HoldWhileGrowing|ClearFruits|GameBoard)")
# Frames every sample has; they say nothing about where the time goes.
TRIVIAL = re.compile(r"fw::App::(RunFrames|RunOneFrame)|^main$|BM_GameFrame|benchmark::|"
                     r"libbenchmark|GameBoard::Frame|AddBreakdown|__invoke|Guarded<|"
                     r"__libc_start|_start$|std::function|_M_invoke|operator\(\)")


def name(line):
    parts = line.strip().split(None, 1)
    rest = parts[1] if len(parts) > 1 else ""
    m = re.match(r"(.*) \((.*)\)$", rest)
    sym, dso = (m.group(1), m.group(2)) if m else (rest, "?")
    sym = re.sub(r"\+0x[0-9a-f]+$", "", sym).strip()
    if not sym or sym == "[unknown]":
        # Debian's Box2D exports only its public API: the solvers inside are unnamed.
        sym = "[" + dso.split("/")[-1] + ": unnamed internal functions]"
    return sym


samples = []
stack = []
for line in open(sys.argv[1], errors="replace"):
    if line.strip():
        stack.append(name(line))
    elif stack:
        samples.append(stack)
        stack = []
if stack:
    samples.append(stack)

frames = [s for s in samples
          if any("fw::App::RunFrames" in f for f in s) and not any(SETUP.search(f) for f in s)]
total = len(frames)
if total == 0:
    sys.exit("perf_game_frame: no samples inside the timed frames")
self_cost = collections.Counter(s[0] for s in frames)
incl = collections.Counter()
for s in frames:
    for f in set(s):
        if not TRIVIAL.search(f):
            incl[f] += 1

print(f"\n{total} samples in the timed game frames")
print("\nself (the function itself):")
for f, c in self_cost.most_common(25):
    print(f"  {100.0 * c / total:5.1f}%  {f[:110]}")
print("\ninclusive (the function and what it calls):")
for f, c in incl.most_common(30):
    print(f"  {100.0 * c / total:5.1f}%  {f[:110]}")
EOF
