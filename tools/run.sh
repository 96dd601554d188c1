#!/usr/bin/env bash
# Installs what is missing, builds, and runs Kestro. Without a display it starts a
# virtual one (Xvfb, with a window manager and a notification area), saves a
# screenshot after a few seconds and keeps Kestro running until interrupted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRO_BUILD_DIR:-$root/build}
bash "$root/tools/setup.sh"
# Only the programs: the tests and their targets are the test command's.
bash "$root/tools/build.sh" -DBUILD_TESTING=OFF
kestro="$build/src/kestro"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$kestro"
fi

echo "run: no display here, so Kestro runs on a virtual one."
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM
fifo=$(mktemp -u /tmp/kestro-display.XXXXXX); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
pids+=($!)
read -r number <"$fifo"; rm -f "$fifo"
export DISPLAY=":$number"
openbox --sm-disable >/dev/null 2>&1 & pids+=($!)
sleep 1
trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
  --SetDockType true --transparent false --tint 0x333333 >/dev/null 2>&1 & pids+=($!)
sleep 1
# The screenshot waits for Kestro's first painted frame, which it logs here.
painted=$(mktemp -u /tmp/kestro-painted.XXXXXX)
KESTRO_FIRST_PAINT_LOG=$painted "$kestro" & pids+=($!)
kestro_pid=$!
for _ in $(seq 300); do
  [ -s "$painted" ] && break
  kill -0 "$kestro_pid" 2>/dev/null || { echo "run: Kestro ended before it showed its window" >&2; exit 1; }
  sleep 0.1
done
rm -f "$painted"
sleep 1 # the gauges' first slide
shot="$build/kestro-screenshot.png"
import -window root "$shot"
echo "run: Kestro is running on display $DISPLAY; a screenshot is in $shot"
echo "run: press Ctrl+C to stop it."
wait "$kestro_pid"
