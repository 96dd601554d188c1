#!/usr/bin/env bash
# CPU use of the running program over 30 s against a minimal Qt window whose 10 ms
# timer reads /proc/meminfo once per tick, both running at the same time on one
# virtual display. CPU time is read from the scheduler's own account of every thread
# (/proc/PID/task/*/schedstat, nanoseconds) rather than in clock ticks, whose 10 ms
# steps are a few per cent of what either program uses in 30 s. Prints the ratio.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
seconds=${SECONDS_TO_RUN:-30}
source "$(dirname "$0")/../tests/desktop/lib.sh"
start_desktop --tray >/dev/null

# Time on the CPU of all of a process's threads, in microseconds.
cpu_us() { cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {printf "%d", n / 1000}'; }
kestro=$(stage_program kestro)
"$kestro" >/dev/null 2>&1 & kp=$!; DESKTOP_PIDS+=($kp)
"$build/bench/peer_minimal_window" >/dev/null 2>&1 & pp=$!; DESKTOP_PIDS+=($pp)
wait_for_window Kestro >/dev/null
wait_for_window Peer >/dev/null
sleep 2
k0=$(cpu_us $kp); p0=$(cpu_us $pp)
sleep "$seconds"
k1=$(cpu_us $kp); p1=$(cpu_us $pp)
awk -v k=$((k1 - k0)) -v p=$((p1 - p0)) -v s="$seconds" 'BEGIN {
  printf "CPU over %d s: kestro %.3f s (%.2f%%), minimal window %.3f s (%.2f%%)\n", s, k/1e6, 100*k/1e6/s, p/1e6, 100*p/1e6/s;
  if (p > 0) printf "ratio kestro / minimal window: %.2f (goal 1.0 or less)\n", k/p;
  printf "TABLE|CPU while shown, %d s / window with a 10 ms timer|%d ms|%d ms|%s|<= 1.0\n", s, k/1000, p/1000,
    (p > 0 ? sprintf("%.2f", k/p) : "-"); }'
