#!/bin/bash
# Frame intervals of autoplay in a real window under Xvfb, game and X server pinned to two cores.
# usage: bench/window_frames.sh [fruvia binary] [frames]   (default build/release/fruvia, 1200)
# Prints the game's --frame-stats line; SLOW=1 also prints the late frames with what they spent
# their time on ("Slow frame N: ms (part ms, ...)": stages, draw, present, wait).
# CPUS picks the cores (default 0,1).
set -euo pipefail
BIN=${1:-build/release/fruvia}
FRAMES=${2:-1200}
CPUS=${CPUS:-0,1}
DISPLAY_NUM=${DISPLAY_NUM:-$((200 + RANDOM % 100))}
DATA=$(mktemp -d)
taskset -c "$CPUS" Xvfb ":$DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true; rm -rf "$DATA"' EXIT
sleep 1
DISPLAY=":$DISPLAY_NUM" FRUVIA_AD_AUTOCLOSE=1 FRUVIA_AD_LENGTH=1 taskset -c "$CPUS" "$BIN" --data-dir "$DATA" --seed 1 --autoplay \
    --games 1 --frames "$FRAMES" --frame-stats 2>/dev/null |
    if [[ -n "${SLOW:-}" ]]; then grep -E '^(Frame stats|Slow frame)'; else grep '^Frame stats'; fi
