#!/usr/bin/env bash
# The real program shows its main window titled "Kestro", keeps it up, and ends
# when the window is closed.
source "$(dirname "$0")/lib.sh"
start_desktop

program=$(stage_program kestro)
"$program" >"$TEST_TMP/kestro.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)

window=$(wait_for_window Kestro)
log "window $window"
sleep 2
kill -0 "$pid" 2>/dev/null || fail "kestro ended on its own"
[ -n "$(window_id Kestro)" ] || fail "the window went away"
screenshot "$TEST_TMP/main.png" "$window"
[ -n "${KESTRO_SCREENSHOT:-}" ] && cp "$TEST_TMP/main.png" "$KESTRO_SCREENSHOT"

# The memory lines have been filled in by now.
geometry=$(xdotool getwindowgeometry "$window" | grep Geometry | grep -o '[0-9]*x[0-9]*')
log "geometry $geometry"
[ "$geometry" = "501x300" ] || fail "unexpected window size $geometry"

# Close it as a user would: the window manager's close (Alt+F4 in openbox).
close_and_wait "$window" "$pid" || fail "kestro still runs after its window was closed"
wait "$pid" 2>/dev/null || true
log "PASS"
