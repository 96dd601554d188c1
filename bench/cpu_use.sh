#!/usr/bin/env bash
# CPU use of the running program over 30 s against a minimal Qt window whose 10 ms
# timer reads /proc/meminfo once per tick, both running at the same time on one
# virtual display. Prints the ratio.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
seconds=${SECONDS_TO_RUN:-30}
source "$(dirname "$0")/../tests/desktop/lib.sh"
start_desktop --tray >/dev/null

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
kestro=$(stage_program kestro)
"$kestro" >/dev/null 2>&1 & kp=$!; DESKTOP_PIDS+=($kp)
"$build/bench/peer_minimal_window" >/dev/null 2>&1 & pp=$!; DESKTOP_PIDS+=($pp)
wait_for_window Kestro >/dev/null
wait_for_window Peer >/dev/null
sleep 2
k0=$(ticks $kp); p0=$(ticks $pp)
sleep "$seconds"
k1=$(ticks $kp); p1=$(ticks $pp)
hz=$(getconf CLK_TCK)
awk -v k=$((k1 - k0)) -v p=$((p1 - p0)) -v hz="$hz" -v s="$seconds" 'BEGIN {
  printf "CPU over %d s: kestro %.2f s (%.2f%%), minimal window %.2f s (%.2f%%)\n", s, k/hz, 100*k/hz/s, p/hz, 100*p/hz/s;
  if (p > 0) printf "ratio kestro / minimal window: %.2f (goal 1.0 or less)\n", k/p;
  printf "TABLE|CPU while shown, %d s / window with a 10 ms timer|%d ticks|%d ticks|%s|<= 1.0\n", s, k, p,
    (p > 0 ? sprintf("%.2f", k/p) : "-"); }'
