#!/bin/bash
# Memory of a long window session: autoplay in a real window under Xvfb for MINUTES minutes,
# sampling the game's resident size (VmRSS) and its anonymous part (RssAnon) once a minute.
# usage: bench/window_memory.sh [fruvia binary] [minutes]   (default build/release/fruvia, 60)
# Prints one line per minute and, at the end, the spread of each figure from minute 5 on
# ("flat" when it stays within 5 MB). CPUS picks the cores (default 0,1); OUT keeps the samples.
set -euo pipefail
BIN=${1:-build/release/fruvia}
MINUTES=${2:-60}
CPUS=${CPUS:-0,1}
OUT=${OUT:-window-memory.tsv}
DISPLAY_NUM=${DISPLAY_NUM:-$((200 + RANDOM % 100))}
DATA=$(mktemp -d)
taskset -c "$CPUS" Xvfb ":$DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
GAME=
cleanup() {
  [ -n "$GAME" ] && kill "$GAME" 2>/dev/null || true
  kill "$XVFB" 2>/dev/null || true
  rm -rf "$DATA"
}
trap cleanup EXIT
sleep 1
# Photos the built-in player saves go to a folder of the run's own, never the user's Pictures.
mkdir -p "$DATA/config" "$DATA/Pictures"
printf 'XDG_PICTURES_DIR="%s"\n' "$DATA/Pictures" >"$DATA/config/user-dirs.dirs"
# Ads close themselves after a second so the built-in player never waits on a video.
DISPLAY=":$DISPLAY_NUM" XDG_CONFIG_HOME="$DATA/config" FRUVIA_AD_AUTOCLOSE=1 FRUVIA_AD_LENGTH=1 taskset -c "$CPUS" "$BIN" \
    --data-dir "$DATA" --seed 1 --autoplay --games 100000 >"$DATA.log" 2>&1 &
GAME=$!

kb() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$GAME/status" 2>/dev/null || true; }
printf 'minute\tVmRSS_kB\tRssAnon_kB\tgames\n' >"$OUT"
for ((m = 0; m <= MINUTES; m++)); do
  [ "$m" -gt 0 ] && sleep 60
  if ! kill -0 "$GAME" 2>/dev/null; then
    echo "window_memory: the game stopped at minute $m" >&2
    tail -20 "$DATA.log" >&2
    exit 1
  fi
  games=$(grep -c '^autoplay game' "$DATA.log" || true)
  printf '%d\t%s\t%s\t%s\n' "$m" "$(kb VmRSS)" "$(kb RssAnon)" "$games" | tee -a "$OUT"
done
rm -f "$DATA.log"
awk -F'\t' 'NR > 1 && $1 >= 5 {
  for (i = 2; i <= 3; i++) { if (!(i in lo) || $i < lo[i]) lo[i] = $i; if ($i > hi[i]) hi[i] = $i }
  last2 = $2; last3 = $3; if (first2 == "") { first2 = $2; first3 = $3 } }
  END {
    if (first2 == "") { print "window_memory: too short to judge (needs 5 minutes)"; exit }
    for (i = 2; i <= 3; i++) {
      name = (i == 2) ? "VmRSS" : "RssAnon"
      spread = (hi[i] - lo[i]) / 1024
      drift = ((i == 2 ? last2 - first2 : last3 - first3)) / 1024
      printf "%s from minute 5: %.1f-%.1f MB, spread %.1f MB, end minus minute 5 %+.1f MB: %s\n",
             name, lo[i] / 1024, hi[i] / 1024, spread, drift, (spread <= 5 ? "flat" : "not flat")
    }
  }' "$OUT"
