#!/usr/bin/env bash
# Start-up of the real program to its home screen, headless with drawing on (as `fruvia
# --headless`), first start (fresh data directory) and returning start (the same directory again),
# each the median of a few runs. Per run it takes:
#   log "started"  time from launching the process to the framework's "Fruvia ... started" line
#                  (SDL, data directory, backend ready);
#   log "main"     time to "Enter procedure 'ProcedureMain'.", the frame that asks for the home
#                  screen (it opens and is drawn in a following frame);
#   exit after N   wall time of `--frames N` (N = the home screen's first frame, 6 by default;
#                  the in-process BM_StartupToHome reports it), shutdown included: an upper bound.
# The program writes no line of its own when the home screen first shows.
#
# Usage: bench/startup_time.sh [frames to home, default 6] [runs, default 5] [build dir]
# Target: < 0.5 s from process start to the home screen's first frame.
set -euo pipefail

home_frames="${1:-6}"
runs="${2:-5}"
build="${3:-build/release}"
exe="$build/fruvia"
if [[ ! -x "$exe" ]]; then
    echo "startup_time: $exe not found; build the release preset first" >&2
    exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/fruvia-start-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Milliseconds since midnight, local time, as the log's HH:MM:SS.mmm stamps are.
now_ms() { date +%H:%M:%S.%N | awk -F'[:.]' '{ printf "%.3f", ($1 * 3600 + $2 * 60 + $3) * 1000 + substr($4, 1, 6) / 1000 }'; }
stamp_ms() { awk -F'[:. ]' '{ printf "%.3f", ($1 * 3600 + $2 * 60 + $3) * 1000 + $4; exit }'; }

one_run() {  # data dir -> "started_ms main_ms exit_ms"
    local dir="$1" t0 t1 log
    log="$work/log.txt"
    t0="$(now_ms)"
    "$exe" --headless --frames "$home_frames" --seed 7 --data-dir "$dir" >"$log" 2>&1
    t1="$(now_ms)"
    local started main
    started="$({ grep -m1 "Fruvia .* started" "$log" || true; } | stamp_ms)"
    main="$({ grep -m1 "Enter procedure 'ProcedureMain'" "$log" || true; } | stamp_ms)"
    # A line the run did not reach (too few frames) counts as -1.
    awk -v a="$t0" -v s="$started" -v m="$main" -v b="$t1" \
        'BEGIN { printf "%.1f %.1f %.1f\n", s == "" ? -1 : s - a, m == "" ? -1 : m - a, b - a }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

report() {  # label, file of runs
    local label="$1" file="$2"
    printf "%-10s log \"started\" %6.1f ms   log \"main\" %6.1f ms   exit after %d frames %6.1f ms\n" \
        "$label" "$(cut -d' ' -f1 "$file" | median)" "$(cut -d' ' -f2 "$file" | median)" \
        "$home_frames" "$(cut -d' ' -f3 "$file" | median)"
}

: >"$work/first.txt"
: >"$work/returning.txt"
for ((i = 0; i < runs; ++i)); do
    rm -rf "$work/first"
    one_run "$work/first" >>"$work/first.txt"
    one_run "$work/first" >>"$work/returning.txt"
done
echo "median of $runs runs, from launching the process:"
report "first" "$work/first.txt"
report "returning" "$work/returning.txt"
