#!/usr/bin/env bash
# Minimising the real window hides it behind one icon in a real notification area
# (trayer); resting the pointer on the icon shows its tooltip with the figures; a
# left press on the icon brings it back and removes the icon; a right press opens
# its menu and changes nothing else. Without a notification area the window stays
# minimised.
source "$(dirname "$0")/lib.sh"
start_desktop --tray

program=$(stage_program kestro)
# The program writes the text of every tooltip window it shows here.
tooltips="$TEST_TMP/tooltips.log"
KESTRO_TOOLTIP_LOG="$tooltips" "$program" >"$TEST_TMP/kestro.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)
window=$(wait_for_window Kestro)

# The tray icon is the program's one small visible window besides the main one.
icon_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$w" != "$window" ] && printf '%s\n' "$w"
  done
}
main_visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$window"; }

[ -z "$(icon_window)" ] || fail "an icon is shown before minimising"
xdotool windowminimize "$window"
wait_until 10 "[ -n \"\$(xdotool search --onlyvisible --pid $pid | grep -vx $window)\" ]" || fail "no icon appeared"
wait_until 5 "! xdotool search --onlyvisible --pid $pid | grep -qx $window" || fail "the window is still shown"
icons=$(icon_window | wc -l)
[ "$icons" -eq 1 ] || fail "expected one icon, found $icons"
icon=$(icon_window)
eval "$(xdotool getwindowgeometry --shell "$icon")"
log "icon $icon at $X,$Y ${WIDTH}x$HEIGHT"
screenshot "$TEST_TMP/tray.png"

# Resting the pointer on the icon shows a tooltip window beside it: "Kestro", then
# the memory in use, the total and the per cent. Until the first refresh while
# hidden the tooltip holds "Kestro" alone, so the pointer comes back until the
# figures are there.
tooltip_window() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx -e "$window" -e "$icon" | head -n 1; }
figures='^Kestro\\nEn uso: [0-9]+(,[0-9])? (MB|GB) de [0-9]+(,[0-9])? (MB|GB) \([0-9]+ %\)$'
shown=$(icon_tooltip "$pid" "$icon" "$tooltips" "$figures") ||
  fail "the tooltip never showed Kestro and the figures: $shown"
tip=$(tooltip_window)
eval "$(xdotool getwindowgeometry --shell "$tip" | sed 's/^/TIP_/')"
log "tooltip $tip at $TIP_X,$TIP_Y ${TIP_WIDTH}x$TIP_HEIGHT: $shown"
# The window beside the icon shows two lines of text: two bands of rows holding dark
# pixels inside its frame.
import -window "$tip" "$TEST_TMP/tooltip.png"
[ -n "${KESTRO_SCREENSHOT_DIR:-}" ] && cp "$TEST_TMP/tooltip.png" "$KESTRO_SCREENSHOT_DIR/tray-tooltip.png"
bands=$(convert "$TEST_TMP/tooltip.png" -shave 2x2 -colorspace Gray -threshold 50% -negate -scale '1x!' -depth 8 txt:- \
  | awk 'NR > 1 { dark = ($0 !~ /gray\(0\)/); if (dark && !before) n++; before = dark } END { print n + 0 }')
[ "$bands" -eq 2 ] || fail "the tooltip window shows $bands lines of text, not 2"
[ $((TIP_Y - Y - HEIGHT)) -lt 60 ] && [ $((Y - TIP_Y)) -lt 60 ] || fail "the tooltip is not beside the icon"
xdotool mousemove 300 400
wait_until 5 "[ -z \"\$(xdotool search --onlyvisible --pid $pid | grep -vx -e $window -e $icon)\" ]" \
  || fail "the tooltip stayed after the pointer left"

# A right press on the icon opens its menu and changes nothing else; Escape closes it.
popups() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx -e "$window" -e "$icon" | wc -l; }
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
wait_until 5 "[ \$(xdotool search --onlyvisible --pid $pid | grep -vx -e $window -e $icon | wc -l) -ge 1 ]" \
  || fail "a right press opened no menu"
screenshot "$TEST_TMP/tray-menu.png"
[ -n "${KESTRO_SCREENSHOT_DIR:-}" ] && cp "$TEST_TMP/tray-menu.png" "$KESTRO_SCREENSHOT_DIR/tray-menu.png"
main_visible && fail "a right press brought the window back"
xdotool key Escape
wait_until 5 "[ \$(xdotool search --onlyvisible --pid $pid | grep -vx -e $window -e $icon | wc -l) -eq 0 ]" \
  || fail "Escape left the menu open ($(popups) windows)"
main_visible && fail "closing the menu brought the window back"
[ -n "$(icon_window)" ] || fail "the right press removed the icon"

# A left press brings the window back and removes the icon.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_until 10 "xdotool search --onlyvisible --pid $pid | grep -qx $window" || fail "a left press did not restore the window"
wait_until 5 "[ -z \"\$(xdotool search --onlyvisible --pid $pid | grep -vx $window)\" ]" || fail "the icon stayed"
xprop -id "$window" _NET_WM_STATE | grep -q HIDDEN && fail "the window came back minimised"
kill "$pid"; wait "$pid" 2>/dev/null || true

# Without a notification area: minimising leaves the window minimised and restorable.
kill "$TRAYER_PID"
wait_until 5 "! xdotool search --class trayer" || fail "trayer did not stop"
"$program" >"$TEST_TMP/kestro2.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)
window=$(wait_for_window Kestro)
xdotool windowminimize "$window"
wait_until 5 "xprop -id $window _NET_WM_STATE | grep -q HIDDEN" || fail "the window was not minimised"
wait_until 5 "xprop -id $window WM_STATE | grep -q Iconic" || fail "the window is not iconic on the task bar"
[ -z "$(icon_window)" ] || fail "an icon appeared without a notification area"
xdotool windowactivate --sync "$window"
wait_until 5 "! xprop -id $window _NET_WM_STATE | grep -q HIDDEN" || fail "the window could not be restored"
log "PASS"
