#!/usr/bin/env bash
# CPU use of the running program, shown, against a minimal Qt window whose 10 ms
# timer reads /proc/meminfo once per tick, both running at the same time on one
# virtual display. CPU time is read from the scheduler's own account of every thread
# (/proc/PID/task/*/schedstat, nanoseconds) rather than in clock ticks, whose 10 ms
# steps are a few per cent of what either program uses in a window.
#
# Both programs wake 100 times a second and do little else, so most of what either
# uses is the cost of waking up, and that depends on where the two timers fall
# against each other and on which processor each runs: one pair of programs
# measured for a minute gave anything from 0.5 to 1.5 on this kind of machine. So
# the pair is started ROUNDS times (fresh timers each time), each round measured for
# SECONDS_TO_RUN seconds after a settling pause, and the round whose ratio is the
# median is reported, with the spread of all.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
seconds=${SECONDS_TO_RUN:-10}
rounds=${ROUNDS:-9}
settle=${SETTLE_SECONDS:-3}
source "$(dirname "$0")/../tests/desktop/lib.sh"
start_desktop --tray >/dev/null
kestro=$(stage_program kestro)
rounds_file=$TEST_TMP/rounds

# Time on the CPU of all of a process's threads, in microseconds.
cpu_us() { cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {printf "%d", n / 1000}'; }

# One round: both programs started, measured side by side, closed; appends
# "kestro-us peer-us" to the rounds file.
measure_round() {
  "$kestro" >/dev/null 2>&1 & local kp=$!; DESKTOP_PIDS+=($kp)
  "$build/bench/peer_minimal_window" >/dev/null 2>&1 & local pp=$!; DESKTOP_PIDS+=($pp)
  wait_for_window Kestro >/dev/null
  wait_for_window Peer >/dev/null
  sleep "$settle"
  local k0 p0 k1 p1
  k0=$(cpu_us $kp); p0=$(cpu_us $pp)
  sleep "$seconds"
  k1=$(cpu_us $kp); p1=$(cpu_us $pp)
  kill $kp $pp
  wait $kp $pp 2>/dev/null || true
  echo "$((k1 - k0)) $((p1 - p0))" >>"$rounds_file"
}

for ((r = 1; r <= rounds; r++)); do
  measure_round
  tail -1 "$rounds_file" | awk -v r=$r -v s="$seconds" '{printf "round %d (%d s): kestro %.1f ms, minimal window %.1f ms, ratio %s\n",
      r, s, $1/1000, $2/1000, ($2 > 0 ? sprintf("%.2f", $1/$2) : "-")}'
done
awk '$2 > 0 {print $1/$2, $1, $2}' "$rounds_file" | sort -g | awk -v s="$seconds" '
  {ratio[NR] = $1; k[NR] = $2; p[NR] = $3}
  END {
    if (NR == 0) { print "no round measured the peer; no ratio"; exit 1 }
    m = int((NR + 1) / 2)
    printf "median round: kestro %.1f ms, minimal window %.1f ms over %d s (%.2f%% and %.2f%% of a core); ratios %.2f to %.2f\n",
      k[m]/1000, p[m]/1000, s, 100*k[m]/1e6/s, 100*p[m]/1e6/s, ratio[1], ratio[NR]
    printf "ratio kestro / minimal window: %.2f (goal 1.05 or less)\n", ratio[m]
    printf "TABLE|CPU while shown, median of %d rounds of %d s / window with a 10 ms timer|%d ms|%d ms|%.2f|<= 1.05\n",
      NR, s, k[m]/1000, p[m]/1000, ratio[m] }'
