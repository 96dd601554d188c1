#!/usr/bin/env bash
# Kestro against the system monitor a Linux user would open instead
# (gnome-system-monitor) and against top, on one virtual desktop, in the same run:
#  - memory: Kestro's RSS with its main window shown, against gnome-system-monitor
#    on its Resources tab, both settled for SETTLE_SECONDS (default 5);
#  - the details window: with 1,000 extra sleeping processes, Kestro's CPU over
#    SECONDS_TO_RUN (default 30) with its details window open and its main window
#    hidden behind the tray icon, against `top -b -d 1` over the same seconds, and
#    against gnome-system-monitor on its Processes tab (reported, no goal).
# Prints each figure, then the rows of the summary table (lines "TABLE|...").
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
settle=${SETTLE_SECONDS:-5}
seconds=${SECONDS_TO_RUN:-30}
source "$(dirname "$0")/../tests/desktop/lib.sh"
start_desktop --tray >/dev/null
kestro=$(stage_program kestro)

cpu_us() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d", n / 1000}'; }
rss_kb() { awk '/^Rss:/ {print $2}' "/proc/$1/smaps_rollup"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
row() { printf 'TABLE|%s|%s|%s|%s|%s\n' "$@"; }
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# gnome-system-monitor wants a session bus (dconf, accessibility); it runs under a
# bus of its own. Its process is the one named gnome-system-mo(nitor).
start_monitor() {
  dbus-run-session -- gnome-system-monitor "$1" >"$TEST_TMP/monitor.log" 2>&1 &
  DESKTOP_PIDS+=($!)
  monitor_session=$!
  wait_until 60 "pgrep -x gnome-system-mo >/dev/null && xdotool search --onlyvisible --name 'System Monitor' >/dev/null" ||
    fail "gnome-system-monitor did not show its window"
  monitor=$(pgrep -x gnome-system-mo | head -n 1)
}
stop_monitor() {
  kill "$monitor" 2>/dev/null || true
  stop "$monitor_session"
  wait_until 20 "! pgrep -x gnome-system-mo >/dev/null" || true
}

# Memory: both shown, settled, read at the same moment.
"$kestro" >/dev/null 2>&1 & kp=$!; DESKTOP_PIDS+=($kp)
window=$(wait_for_window Kestro)
start_monitor -r
sleep "$settle" # both settle: their first refreshes and lazily built parts
ours_rss=$(rss_kb "$kp"); peer_rss=$(rss_kb "$monitor")
echo "RSS, shown (kB): kestro $ours_rss, gnome-system-monitor on its Resources tab $peer_rss"
stop_monitor
row "RSS, window shown / gnome-system-monitor, Resources tab" "$ours_rss kB" "$peer_rss kB" \
  "$(ratio "$ours_rss" "$peer_rss")" "<= 0.5"

# 1,000 more processes, asleep, for every program to list.
sleepers=$TEST_TMP/sleepers
mkdir -p "$sleepers"
(for _ in $(seq 1000); do sleep 3600 & done; wait) &
sleepers_pid=$!
DESKTOP_PIDS+=($sleepers_pid)
wait_until 60 "[ \$(pgrep -c -P $sleepers_pid -x sleep) -ge 1000 ]" || fail "the sleeping processes did not start"
# Each sleeper is ended with the desktop: ending their shell alone would leave them.
DESKTOP_PIDS+=($(pgrep -P "$sleepers_pid" -x sleep))

# The details window opens with F2 on the main window; then the main window hides.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" F2
details=""
if wait_until 20 "xdotool search --onlyvisible --name '^(Detalles de memoria|Memory details)\$' >/dev/null"; then
  details=yes
  xdotool windowminimize "$window"
  wait_until 10 "! xdotool search --all --onlyvisible --pid $kp --name '^Kestro\$' | grep -q ." || fail "Kestro did not hide"
fi

if [ -n "$details" ]; then
  top -b -d 1 >/dev/null & tp=$!; DESKTOP_PIDS+=($tp)
  sleep "$settle"
  k0=$(cpu_us "$kp"); t0=$(cpu_us "$tp")
  sleep "$seconds"
  k1=$(cpu_us "$kp"); t1=$(cpu_us "$tp")
  stop "$tp"
  start_monitor -p
  sleep "$settle"
  m0=$(cpu_us "$monitor")
  sleep "$seconds"
  m1=$(cpu_us "$monitor")
  stop_monitor
  echo "CPU over $seconds s with 1,000 more processes (ms): kestro's details window $(((k1 - k0) / 1000))," \
    "top -b -d 1 $(((t1 - t0) / 1000)), gnome-system-monitor's Processes tab $(((m1 - m0) / 1000))"
  row "CPU, details window open, 1000 more processes, $seconds s / top -b -d 1" "$(((k1 - k0) / 1000)) ms" \
    "$(((t1 - t0) / 1000)) ms" "$(ratio $((k1 - k0)) $((t1 - t0)))" "<= 1.0"
  row "CPU, details window open, 1000 more processes, $seconds s / gnome-system-monitor, Processes tab" \
    "$(((k1 - k0) / 1000)) ms" "$(((m1 - m0) / 1000)) ms" "$(ratio $((k1 - k0)) $((m1 - m0)))" "-"
else
  echo "the details window did not open (F2): its rows are unavailable"
  row "CPU, details window open / top -b -d 1" "unavailable" "-" "-" "<= 1.0"
fi
pkill -P "$sleepers_pid" -x sleep 2>/dev/null || true
stop "$kp"
