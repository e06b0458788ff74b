#!/usr/bin/env bash
# A soak run of the built-in player: ten whole games, headless and without drawing, under
# /usr/bin/time -v. Prints each game's line from the autoplay, the peak resident memory, the wall
# time and how much faster than real time the run went (frames / 60 over wall seconds; the game
# runs 60 frames per second of game time).
#
# Usage: bench/autoplay_soak.sh [games, default 10] [seed, default 7] [build dir, default build/release]
# Targets: peak RSS < 150 MB, speed >= 100x real time.
set -euo pipefail

games="${1:-10}"
seed="${2:-7}"
build="${3:-build/release}"
exe="$build/fruvia"
if [[ ! -x "$exe" ]]; then
    echo "autoplay_soak: $exe not found; build the release preset first" >&2
    exit 1
fi
[[ -x /usr/bin/time ]] || { echo "autoplay_soak: /usr/bin/time is not installed" >&2; exit 1; }

data="$(mktemp -d "${TMPDIR:-/tmp}/fruvia-soak-XXXXXX")"
trap 'rm -rf "$data"' EXIT

set +e
/usr/bin/time -v -o "$data/time.txt" "$exe" --headless --no-render --autoplay --games "$games" \
    --seed "$seed" --data-dir "$data/player" >"$data/stdout.txt" 2>"$data/stderr.txt"
rc=$?
set -e

grep -h "^autoplay game" "$data/stdout.txt" || true
if [[ $rc -ne 0 ]]; then
    echo "autoplay_soak: fruvia exited with $rc; last lines:" >&2
    tail -20 "$data/stderr.txt" >&2
    exit $rc
fi

rss_kb="$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$data/time.txt")"
wall="$(sed -n 's/^[[:space:]]*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$data/time.txt")"
seconds="$(echo "$wall" | awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }')"
frames="$(sed -n 's/.*Fruvia stopped after \([0-9]*\) frames.*/\1/p' "$data/stderr.txt" | tail -1)"
game_frames="$(sed -n 's/^autoplay game .*, frames \([0-9]*\),.*/\1/p' "$data/stdout.txt" |
    awk '{ s += $1 } END { print s + 0 }')"
played="$(grep -c "^autoplay game" "$data/stdout.txt" || true)"

awk -v rss="$rss_kb" -v wall="$seconds" -v frames="$frames" -v gf="$game_frames" \
    -v played="$played" -v games="$games" 'BEGIN {
    printf "games played       %d of %d\n", played, games
    printf "peak RSS           %.1f MB (target < 150 MB)\n", rss / 1024
    printf "wall time          %.2f s\n", wall
    printf "frames             %d in all, %d in games (%.1f min of game time)\n", frames, gf, frames / 3600
    printf "speed              %.0fx real time (target >= 100x)\n", (frames / 60) / wall
}'
