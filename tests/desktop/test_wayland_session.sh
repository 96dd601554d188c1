#!/usr/bin/env bash
# In a Wayland session that offers XWayland (a headless weston), Kestro runs on
# X11 by itself: its window comes up on the X display, and its memory lines
# follow the memory in use.
source "$(dirname "$0")/lib.sh"
trap stop_desktop EXIT
export HOME="$TEST_TMP/home" XDG_CONFIG_HOME="$TEST_TMP/home/.config" XDG_RUNTIME_DIR="$TEST_TMP/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY

# XWayland puts its socket here; a fresh machine may not have the folder yet.
mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix 2>/dev/null || true

socket="kestro-$$"
weston --backend=headless-backend.so --xwayland --socket="$socket" --log="$TEST_TMP/weston.log" \
  >"$TEST_TMP/weston.out" 2>&1 &
DESKTOP_PIDS+=($!)
wait_until 20 "grep -q 'xserver listening on display' '$TEST_TMP/weston.log'" || fail "weston gave no X display"
display=$(grep -o 'xserver listening on display :[0-9]*' "$TEST_TMP/weston.log" | grep -o ':[0-9]*$')
export WAYLAND_DISPLAY="$socket" DISPLAY="$display" XDG_SESSION_TYPE=wayland
log "wayland $WAYLAND_DISPLAY, XWayland $DISPLAY"

program=$(stage_program kestro)
KESTRO_FIRST_PAINT_LOG="$TEST_TMP/first_paint" "$program" >"$TEST_TMP/kestro.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)
# Found on the X display: Kestro chose the xcb platform (a Wayland window would not be there).
window=$(wait_for_window Kestro 40)
log "window $window on $DISPLAY"
kill -0 "$pid" 2>/dev/null || fail "kestro ended on its own"

# The three memory lines, under the header and above the optimise button.
lines_crop() { import -window "$window" -crop 460x100+20+90 +repage "$1"; }
export -f lines_crop
export window
wait_until 20 "[ -s '$TEST_TMP/first_paint' ]" || fail "the main window was never painted"
stable_screenshot "$TEST_TMP/whole.png" "$window"
lines_crop "$TEST_TMP/before.png"
# 300 MB more in use: dd holds its whole block while the pipe's reader sleeps.
dd if=/dev/zero bs=300M count=1 2>/dev/null | sleep 30 &
hog=$!
DESKTOP_PIDS+=($hog)
wait_until 10 "lines_crop '$TEST_TMP/after.png' && [ \"\$(compare -metric AE '$TEST_TMP/before.png' '$TEST_TMP/after.png' null: 2>&1)\" != 0 ]" \
  || fail "the memory lines did not change while 300 MB more came into use"
[ -n "${KESTRO_SCREENSHOT_DIR:-}" ] && import -window "$window" "$KESTRO_SCREENSHOT_DIR/wayland.png"
kill "$pid"; wait "$pid" 2>/dev/null || true
log "PASS"
