#!/usr/bin/env bash
# A skinned button under a real pointer: the hover face when the pointer is over
# it, the pressed face while the left button is held, a Click on a release inside
# and none on a release outside, and the normal face again soon after the pointer
# leaves (the button polls every 50 ms).
source "$(dirname "$0")/lib.sh"
start_desktop

"$KESTRO_BIN_DIR/kestro-button-demo" >"$TEST_TMP/demo.log" 2>&1 &
DESKTOP_PIDS+=($!)
window=$(wait_for_window "Kestro button demo")
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
log "window $window"

# The button sits at 40,30 and is 129 x 25; its faces have a 4-pixel border whose
# colour tells the state.
BUTTON_X=40 BUTTON_Y=30
NORMAL="#005A00" HOVER="#006E00" PRESSED="#004600"

expect_line() {
  wait_until 5 "grep -qx '$1' '$TEST_TMP/demo.log'" || { cat "$TEST_TMP/demo.log"; fail "no \"$1\" from the demo"; }
}
lines_of() { grep -cx "$1" "$TEST_TMP/demo.log" || true; }
expect_face() {
  local what=$1 want=$2 colour deadline=$((SECONDS + 3))
  while :; do
    colour=$(pixel_of "$window" $((BUTTON_X + 2)) $((BUTTON_Y + 12)))
    [ "${colour^^}" = "$want" ] && return 0
    [ $SECONDS -ge $deadline ] && fail "$what: face $colour, expected $want"
    sleep 0.1 # between looks
  done
}
move_to() { xdotool mousemove --window "$window" "$1" "$2"; }

move_to 5 5
expect_line "state 0"
expect_face "at rest" "$NORMAL"

move_to $((BUTTON_X + 60)) $((BUTTON_Y + 12))
expect_line "state 1"
expect_face "hover" "$HOVER"

xdotool mousedown 1
expect_line "state 2"
expect_face "pressed" "$PRESSED"

xdotool mouseup 1
expect_line "click 1"
expect_face "released inside" "$HOVER"

# Leaving: back to normal within about one poll.
move_to 5 5
expect_line "left after [0-9]* ms"
expect_face "left" "$NORMAL"
took=$(grep -o 'left after [0-9]*' "$TEST_TMP/demo.log" | tail -n 1 | grep -o '[0-9]*$')
log "normal face $took ms after the pointer left"
[ "$took" -le 400 ] || fail "the button took $took ms to notice that the pointer left"

# Press inside, drag out, release outside: no Click; normal again afterwards.
move_to $((BUTTON_X + 60)) $((BUTTON_Y + 12))
wait_until 5 "[ \$(grep -cx 'state 1' '$TEST_TMP/demo.log') -ge 3 ]" || fail "no hover on the way back"
xdotool mousedown 1
wait_until 5 "[ \$(grep -cx 'state 2' '$TEST_TMP/demo.log') -ge 2 ]" || fail "no second press"
move_to 5 5
xdotool mouseup 1
expect_face "released outside" "$NORMAL"
# Back over the button: its hover comes after the release outside was handled.
move_to $((BUTTON_X + 60)) $((BUTTON_Y + 12))
wait_until 5 "[ \$(grep -cx 'state 1' '$TEST_TMP/demo.log') -ge 4 ]" || fail "no hover after the release"
[ "$(lines_of 'click [0-9]*')" -eq 1 ] || { cat "$TEST_TMP/demo.log"; fail "a release outside clicked"; }
log "PASS"
