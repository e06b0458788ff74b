#!/bin/bash
# CPU share of the game process while the home screen sits idle in a real window under Xvfb.
# usage: bench/idle_cpu.sh [fruvia binary] [seconds]   (default build/release/fruvia, 30 s)
# Prints "idle home screen: N % of a core over S s". CPUS=0,1 pins Xvfb and the game.
set -euo pipefail
BIN=${1:-build/release/fruvia}
SECONDS_TO_MEASURE=${2:-30}
CPUS=${CPUS:-0,1}
DISPLAY_NUM=${DISPLAY_NUM:-$((90 + RANDOM % 100))}
DATA=$(mktemp -d)
ASSETS=${ASSETS:-$(dirname "$BIN")/assets}
taskset -c "$CPUS" Xvfb ":$DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
cleanup() {
    [ -n "${GAME:-}" ] && kill "$GAME" 2>/dev/null || true
    kill "$XVFB" 2>/dev/null || true
    rm -rf "$DATA"
}
trap cleanup EXIT
sleep 1
DISPLAY=":$DISPLAY_NUM" taskset -c "$CPUS" "$BIN" --assets "$ASSETS" --data-dir "$DATA" \
    --seed 1 ${EXTRA_ARGS:-} >"$DATA/out.txt" 2>&1 &
GAME=$!
sleep 6  # the loading screen, then the home screen
ticks() { awk '{print $14 + $15}' "/proc/$GAME/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep "$SECONDS_TO_MEASURE"
t1=$(ticks)
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$SECONDS_TO_MEASURE" \
    'BEGIN { printf "idle home screen: %.1f %% of a core over %d s\n", (b - a) / hz / s * 100, s }'
if [ -n "${SHOT:-}" ]; then
    DISPLAY=":$DISPLAY_NUM" import -window root "$SHOT"
fi
