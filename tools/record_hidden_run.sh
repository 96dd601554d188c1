#!/usr/bin/env bash
# Records which of Kestro's functions run while it starts, hides behind its tray icon
# and watches memory hidden, in the order they first run, into
# src/app/hidden_run_functions.txt. The link puts those functions first and together
# (src/CMakeLists.txt), so that a hidden Kestro keeps only their pages of code mapped.
# Run it again after large changes to what the program does at start or while hidden;
# a stale list still links, its functions' pages are merely spread out again.
#
# It builds Kestro with -finstrument-functions into $HIDDEN_RUN_BUILD (default
# build-hidden-run), runs it twice on a private X server, beside an XEmbed notification
# area and on a StatusNotifierItem desktop (the packages of tools/setup.sh --tests), for
# HIDDEN_SECONDS (default 65: a minute of its timers, 11 minutes of its fast clock)
# behind its icon, memory taken and given back once while it is shown and once while
# it is hidden, with tools/hidden_run/first_calls.c preloaded; then names the
# functions from the executable's symbols.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${HIDDEN_RUN_BUILD:-$root/build-hidden-run}
hidden_seconds=${HIDDEN_SECONDS:-65}
list=$root/src/app/hidden_run_functions.txt

# One run of the instrumented Kestro (bash record_hidden_run.sh --run FILE TRAY), its
# first calls written to FILE: beside an XEmbed notification area (TRAY xembed: trayer),
# or on a desktop whose icons are StatusNotifierItems (TRAY sni: a watcher and a host on
# the desktop's session bus, as KDE and GNOME's extension keep them).
if [ "${1:-}" = --run ]; then
  calls=$2
  export KESTRO_BIN_DIR=$build/src
  source "$root/tests/desktop/lib.sh"
  if [ "$3" = sni ]; then
    start_desktop >/dev/null
    start_status_notifier_host
  else
    start_desktop --tray >/dev/null
  fi
  kestro=$(stage_program kestro)
  # Its clock runs 10 times as fast, so that the hidden run holds the minutes' samples
  # and a write of the history file (every 10 minutes).
  KESTRO_TEST_CLOCK="$(date +%s) 10" FIRST_CALLS_FILE=$calls LD_PRELOAD=$build/libfirst_calls.so \
    "$kestro" >/dev/null 2>"$TEST_TMP/kestro.err" &
  kp=$!
  DESKTOP_PIDS+=($kp)
  # Memory that comes and goes, for the gauges and figures to move both ways: tail
  # holds a line of 200 MB without an end, then ends.
  memory_wave() { head -c 200M /dev/zero | tail -n 1 >/dev/null; sleep 3; }
  window=$(wait_for_window Kestro)
  sleep 3 # shown: its first ticks
  memory_wave
  xdotool windowminimize "$window"
  wait_until 20 "! xdotool search --all --onlyvisible --pid $kp --name '^Kestro\$' | grep -q ." ||
    fail "Kestro did not hide"
  memory_wave
  sleep "$hidden_seconds" # the hidden run itself: its once-a-second ticks
  kill -USR2 "$kp"
  wait_until 20 "[ -s '$calls' ]" || fail "no first calls were written"
  exit 0
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DKESTRO_GROUP_HIDDEN_RUN=OFF -DCMAKE_CXX_FLAGS=-finstrument-functions >/dev/null
cmake --build "$build" --target kestro -j "$(nproc)"
cc -O2 -shared -fPIC -o "$build/libfirst_calls.so" "$root/tools/hidden_run/first_calls.c" -ldl -lpthread
bash "$0" --run "$build/first_calls_xembed.txt" xembed
bash "$0" --run "$build/first_calls_sni.txt" sni
calls=$build/first_calls.txt
cat "$build/first_calls_xembed.txt" "$build/first_calls_sni.txt" >"$calls"

# Every name at each recorded address (a constructor's C1 and C2, say), and the
# thunks that lead to a recorded function, once each.
{
  echo "# Written by tools/record_hidden_run.sh: the functions a hidden Kestro has run, in"
  echo "# the order they first ran. The link places them first and together."
  nm --defined-only "$build/src/kestro" | awk -v calls="$calls" '
    $2 ~ /^[tTwW]$/ { names[$1] = ($1 in names) ? names[$1] " " $3 : $3
                      if ($3 ~ /^_ZT[hv]/) thunks[$3] = 1 }
    END {
      while ((getline address < calls) > 0) {
        if (!(address in names)) continue
        count = split(names[address], here, " ")
        for (i = 1; i <= count; ++i)
          if (!(here[i] in listed)) { listed[here[i]] = 1; order[++n] = here[i] }
      }
      for (i = 1; i <= n; ++i) print order[i]
      for (thunk in thunks) {
        target = thunk
        sub(/^_ZT(h|v)[^_]*_(n?[0-9]+_)?/, "_Z", target)
        if ((target in listed) && !(thunk in listed)) { listed[thunk] = 1; print thunk }
      }
    }'
} >"$list.new"
mv "$list.new" "$list"
echo "$(grep -vc '^#' "$list") functions in $list"
