#!/usr/bin/env bash
# Kestro on a virtual desktop with a notification area against minimal Qt windows
# (bench/peer_minimal_window), measured in the same run:
#  - CPU while hidden behind the tray icon, against the minimal window minimised
#    with a 1 s timer reading /proc/meminfo (HIDDEN_SECONDS, default 60);
#  - wake-ups of the main thread while hidden: its context switches (voluntary and
#    not) over 10 s, per second;
#  - private memory (Private_Clean + Private_Dirty of /proc/PID/smaps_rollup) and
#    RSS of the hidden Kestro, against the minimal window with one label, shown;
#  - start-up: exec to the first painted frame of the main window, against the
#    minimal window (median of STARTS runs each, default 15: on a 2-core machine the
#    median of 5 moved by 0.05 from run to run, of 15 by about 0.02).
# Prints each figure, then the rows of the summary table (lines "TABLE|...").
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
hidden_seconds=${HIDDEN_SECONDS:-60}
starts=${STARTS:-15}
source "$(dirname "$0")/../tests/desktop/lib.sh"
start_desktop --tray >/dev/null
peer=$build/bench/peer_minimal_window
kestro=$(stage_program kestro)

# Time on the CPU of all of a process's threads, in microseconds.
cpu_us() { cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {printf "%d", n / 1000}'; }
switches() { awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ {n += $2} END {print n}' "/proc/$1/task/$1/status"; }
private_kb() { awk '/^Private_(Clean|Dirty):/ {n += $2} END {print n}' "/proc/$1/smaps_rollup"; }
rss_kb() { awk '/^Rss:/ {print $2}' "/proc/$1/smaps_rollup"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
row() { printf 'TABLE|%s|%s|%s|%s|%s\n' "$@"; }
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# Start-up: microseconds from just before exec to the logged first paint.
first_paint_us() {
  local log="$TEST_TMP/first-paint" t0 pid
  rm -f "$log"
  t0=$(date +%s%N)
  KESTRO_FIRST_PAINT_LOG=$log "$@" >/dev/null 2>&1 &
  pid=$!
  wait_until 30 "[ -s '$log' ]" || { stop "$pid"; fail "no first paint from $1"; }
  echo $((($(cat "$log") - t0) / 1000))
  stop "$pid"
  sleep 0.5
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ours_starts=() peer_starts=()
for _ in $(seq "$starts"); do
  ours_starts+=("$(first_paint_us "$kestro")")
  peer_starts+=("$(first_paint_us "$peer" --label --interval 0)")
done
ours_start=$(printf '%s\n' "${ours_starts[@]}" | median)
peer_start=$(printf '%s\n' "${peer_starts[@]}" | median)
echo "start to first paint (us): kestro ${ours_starts[*]}; minimal window ${peer_starts[*]}"

# Kestro hidden behind its tray icon, the peer minimised with its 1 s timer.
"$kestro" >/dev/null 2>&1 & kp=$!; DESKTOP_PIDS+=($kp)
window=$(wait_for_window Kestro)
"$peer" --interval 1000 >/dev/null 2>&1 & pp=$!; DESKTOP_PIDS+=($pp)
peer_window=$(wait_for_window Peer)
xdotool windowminimize "$window"
xdotool windowminimize "$peer_window"
wait_until 10 "! xdotool search --onlyvisible --pid $kp | grep -qx $window" || fail "Kestro did not hide"
sleep 3
k0=$(switches $kp); p0=$(switches $pp)
sleep 10
k1=$(switches $kp); p1=$(switches $pp)
ours_wakes=$(awk -v n=$((k1 - k0)) 'BEGIN {printf "%.1f", n / 10}')
peer_wakes=$(awk -v n=$((p1 - p0)) 'BEGIN {printf "%.1f", n / 10}')
echo "main-thread wake-ups per second while hidden: kestro $ours_wakes, minimal window $peer_wakes"
k0=$(cpu_us $kp); p0=$(cpu_us $pp)
sleep "$hidden_seconds"
k1=$(cpu_us $kp); p1=$(cpu_us $pp)
echo "CPU while hidden over $hidden_seconds s (ms): kestro $(((k1 - k0) / 1000)), minimal window $(((p1 - p0) / 1000))"
stop "$pp"

# Both read at the same moment: pages of the libraries both use count as shared.
"$peer" --label --interval 0 >/dev/null 2>&1 & pp=$!; DESKTOP_PIDS+=($pp)
wait_for_window Peer >/dev/null
sleep 3
ours_private=$(private_kb $kp); ours_rss=$(rss_kb $kp)
peer_private=$(private_kb $pp); peer_rss=$(rss_kb $pp)
echo "private memory (kB): hidden kestro $ours_private, minimal one-label window $peer_private;" \
  "RSS (kB): $ours_rss, $peer_rss"
stop "$pp"; stop "$kp"

row "CPU while hidden, ${hidden_seconds} s / minimised window with a 1 s timer" "$(((k1 - k0) / 1000)) ms" \
  "$(((p1 - p0) / 1000)) ms" "$(ratio $((k1 - k0)) $((p1 - p0)))" "<= 1.5"
row "main-thread wake-ups while hidden / minimised window with a 1 s timer" "$ours_wakes /s" "$peer_wakes /s" \
  "$(ratio "$ours_wakes" "$peer_wakes")" "<= 2 /s"
row "private memory, hidden / one-label window, shown" "$ours_private kB" "$peer_private kB" \
  "$(ratio "$ours_private" "$peer_private")" "<= 1.5"
row "RSS, hidden / one-label window, shown" "$ours_rss kB" "$peer_rss kB" "$(ratio "$ours_rss" "$peer_rss")" "-"
row "start to first painted frame (median of $starts) / minimal window" "$((ours_start / 1000)) ms" \
  "$((peer_start / 1000)) ms" "$(ratio "$ours_start" "$peer_start")" "<= 1.2"
