#!/usr/bin/env bash
# The settings window of the real program: the settings button opens it, "English"
# switches both windows, the box writes the autostart entry at once, accept writes
# config.ini beside the executable, and the next start comes up in English. A click
# the moment the window is mapped opens the settings window too.
source "$(dirname "$0")/lib.sh"
start_desktop

program=$(stage_program kestro)
folder=$(dirname "$program")
entry="$XDG_CONFIG_HOME/autostart/Kestro.desktop"

# A click at a person's pace: the pointer arrives, rests, then presses and releases.
# (The skinned buttons build their hover face when the pointer arrives; a press and
# release fired in the same instant can land while that work is under way.) The
# pauses are the pace of the click this test is about, not a wait for a state.
human_click() { # window x y
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.3 # a person's rest before pressing
  xdotool mousedown 1
  sleep 0.1 # a person's press
  xdotool mouseup 1
}

visible_kestro_windows() {
  xdotool search --onlyvisible --name '^Kestro$' 2>/dev/null || true
}

# The web-site button of the main window: never clicked, so only its caption changes.
website_button() { # window output.png
  import -window "$1" -crop 253x25+248+56 +repage "$2"
}

same_picture() {
  [ "$(compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 || true)" = "0" ]
}
# The waits below run their conditions in a shell of their own.
export -f website_button same_picture

start_program() {
  rm -f "$TEST_TMP/first_paint"
  KESTRO_FIRST_PAINT_LOG="$TEST_TMP/first_paint" "$program" >>"$TEST_TMP/kestro.log" 2>&1 &
  pid=$!
  DESKTOP_PIDS+=($pid)
  main=$(wait_for_window Kestro)
  # A person clicks a window the window manager has made active; on a loaded machine
  # that can come well after the window shows, and a button that takes the focus
  # between its press and its release goes back to its normal face without a Click.
  wait_until 10 "[ \"\$(xdotool getactivewindow)\" = $main ]" || log "main window $main never became active"
  # Painted, so its buttons have their faces and the settings window loads.
  wait_until 10 "[ -s '$TEST_TMP/first_paint' ]" || fail "the main window was never painted"
}

start_program
log "main window $main"
website_button "$main" "$TEST_TMP/button_spanish.png"

# A real click on the settings button brings up a second window titled Kestro.
human_click "$main" 120 68
wait_until 10 "[ \$(xdotool search --onlyvisible --name '^Kestro\$' | wc -l) -ge 2 ]" || fail "no settings window"
settings=$(visible_kestro_windows | grep -v "^$main\$" | head -n 1)
log "settings window $settings"
geometry=$(xdotool getwindowgeometry "$settings" | grep Geometry | grep -o '[0-9]*x[0-9]*')
[ "$geometry" = "357x202" ] || fail "unexpected settings window size $geometry"
# Out of the main window's way, so both can be looked at.
xdotool windowmove --sync "$settings" 0 0
stable_screenshot "$TEST_TMP/settings_spanish.png" "$settings"
[ -n "${KESTRO_SCREENSHOT_DIR:-}" ] && cp "$TEST_TMP/settings_spanish.png" "$KESTRO_SCREENSHOT_DIR/"

# "English" switches the settings window at once.
human_click "$settings" 140 150
screenshot_until 10 "$TEST_TMP/settings_english.png" "$settings" \
  "! same_picture '$TEST_TMP/settings_spanish.png' '$TEST_TMP/settings_english.png'" \
  || fail "the settings window did not change language"
stable_screenshot "$TEST_TMP/settings_english.png" "$settings"
[ -n "${KESTRO_SCREENSHOT_DIR:-}" ] && cp "$TEST_TMP/settings_english.png" "$KESTRO_SCREENSHOT_DIR/"

# Ticking the box writes the autostart entry before any accept.
[ -e "$entry" ] && fail "an autostart entry exists before the box is ticked"
human_click "$settings" 22 48
wait_until 5 "[ -f '$entry' ]" || fail "ticking the box wrote no autostart entry"
grep -qxF "Exec=\"$program\" --minimized" "$entry" || fail "unexpected Exec in the entry: $(cat "$entry")"
[ -e "$folder/config.ini" ] && fail "config.ini was written before accept"

# Accept writes the three lines and closes the window.
human_click "$settings" 292 180
wait_until 5 "[ -f '$folder/config.ini' ]" || fail "accept wrote no config.ini"
[ "$(od -An -c "$folder/config.ini" | tr -s ' ')" = "$(printf '1\r\n0\r\nenglish\r\n' | od -An -c | tr -s ' ')" ] \
  || fail "unexpected config.ini: $(od -c "$folder/config.ini")"
wait_until 5 "[ \$(xdotool search --onlyvisible --name '^Kestro\$' | wc -l) -eq 1 ]" || fail "the settings window stayed"

# The main window speaks English too.
wait_until 10 "website_button '$main' '$TEST_TMP/button_english.png' && ! same_picture '$TEST_TMP/button_spanish.png' '$TEST_TMP/button_english.png'" \
  || fail "the main window did not change language"

# Ended and started again, the program comes up in English. (Closing the main window
# is the main window test's business; a plain signal needs no window manager.)
kill "$pid"
wait_until 10 "! kill -0 $pid" || fail "kestro did not end"
rm -f "$entry"
start_program
website_button "$main" "$TEST_TMP/button_restart.png"
same_picture "$TEST_TMP/button_english.png" "$TEST_TMP/button_restart.png" || fail "the new start is not in English"
[ -f "$entry" ] || fail "the stored tick did not write the autostart entry again"
kill "$pid"
wait_until 10 "! kill -0 $pid" || fail "kestro did not end"

# The earliest click: pressed on the settings button the moment the window is mapped,
# before the window manager has made it active (the press itself does) and maybe
# before its first paint, it opens the settings window all the same. Three starts.
for attempt in 1 2 3; do
  "$program" >>"$TEST_TMP/kestro.log" 2>&1 &
  pid=$!
  DESKTOP_PIDS+=($pid)
  wait_until 30 "xdotool search --onlyvisible --pid $pid --name '^Kestro\$'" || fail "start $attempt: no window"
  main=$(xdotool search --onlyvisible --pid "$pid" --name '^Kestro$' | head -n 1)
  xdotool mousemove --window "$main" 120 68 mousedown 1 mouseup 1
  wait_until 15 "[ \$(xdotool search --onlyvisible --pid $pid --name '^Kestro\$' | wc -l) -ge 2 ]" \
    || fail "start $attempt: the earliest click on the settings button opened nothing"
  kill "$pid"
  wait_until 10 "! kill -0 $pid" || fail "kestro did not end"
done
log "PASS"
