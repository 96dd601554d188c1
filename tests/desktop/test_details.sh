#!/usr/bin/env bash
# The memory details window opens by F2 on the main window, within the screen, and
# from the tray menu's "Detalles" entry while the window is hidden; Escape in its
# period list closes the list alone, and closing it leaves Kestro running
# behind its icon. A family of four processes sharing 64 MB of touched memory is one
# row of `kestro --top --json` holding that amount (within 10 %), and the window's
# plot draws the memory in use as a line.
source "$(dirname "$0")/lib.sh"
start_desktop --tray

program=$(stage_program kestro)
"$program" >"$TEST_TMP/kestro.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)
window=$(wait_for_window Kestro)
title="Detalles de memoria"

# The family of processes, started before the window reads the applications.
family="$KESTRO_BIN_DIR/kestro-share-family"
[ -x "$family" ] || fail "the test program $family is not built"
"$family" 64 3 "$TEST_TMP/family.ready" &
family_pid=$!
DESKTOP_PIDS+=($family_pid)
wait_until 20 "[ -e '$TEST_TMP/family.ready' ]" || fail "the family of processes did not start"

details_window() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1; }

# A program whose name and command line are markup that would draw a picture larger
# than any screen.
hostile="<img src=x width=99999 height=99999>"
cp "$(command -v sleep)" "$TEST_TMP/$hostile"
(exec -a "$hostile --title <b>bold</b>" "$TEST_TMP/$hostile" 600) &
DESKTOP_PIDS+=($!)

# F2 on the main window.
for attempt in 1 2 3; do
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key F2
  wait_until 5 "xdotool search --onlyvisible --name '^$title\$'" && break
done
details=$(wait_for_window "$title" 10)
log "F2 opened the details window $details"
# It opens within the screen (1024 x 768 here), its frame included.
eval "$(xdotool getwindowgeometry --shell "$details")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ] \
  || fail "the details window lies outside the screen: ${WIDTH}x${HEIGHT} at $X,$Y"

# Escape in the open period list closes the list alone. The list sits in the window's
# top right corner; a click opens it.
windows_of_kestro() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
before=$(windows_of_kestro)
for attempt in 1 2 3; do
  xdotool windowactivate --sync "$details" >/dev/null 2>&1 || true
  xdotool mousemove --window "$details" $((WIDTH - 50)) 22 click 1
  wait_until 5 "[ \$(windows_of_kestro) -gt $before ]" && break
done
[ "$(windows_of_kestro)" -gt "$before" ] || fail "the period list did not open"
# A key pressed while the list takes the keyboard may be lost on a loaded machine:
# Escape again only while the list is still open.
for attempt in 1 2 3; do
  [ "$(windows_of_kestro)" -le "$before" ] && break
  xdotool key Escape
  wait_until 5 "[ \$(windows_of_kestro) -le $before ]" && break
done
[ "$(windows_of_kestro)" -le "$before" ] || fail "Escape did not close the period list"
[ -n "$(details_window)" ] || fail "Escape in the period list closed the details window"
log "Escape closed the period list alone"

# The hostile program, chosen through the filter (from the period list, two fields
# on), is named as it is: the window stays within the screen and Kestro small.
xdotool windowactivate --sync "$details" >/dev/null 2>&1 || true
xdotool key Tab Tab
xdotool type "img src"
xdotool key shift+Tab Home
window_fits() {
  eval "$(xdotool getwindowgeometry --shell "$details")"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ]
}
# A window the name widened grew at once; it is given a few refreshes to show it.
wait_until 5 "! window_fits" || true
window_fits || fail "the hostile name widened the details window: ${WIDTH}x${HEIGHT} at $X,$Y"
resident=$(awk '/^VmRSS:/{print $2}' "/proc/$pid/status")
[ "$resident" -lt 400000 ] || fail "Kestro holds $resident kB with the hostile name shown"
screenshot "$TEST_TMP/hostile.png" "$details"
log "the hostile name shown, ${WIDTH}x${HEIGHT}, Kestro $resident kB"
# Escape in the filter empties it; the next closes the window.
xdotool key Tab Escape
# Escape closes and destroys the window at its key press: the key release xdotool
# sends after it finds no window, which is no fault.
xdotool key --window "$details" Escape >/dev/null 2>&1 || true
wait_until 10 "[ -z \"\$(xdotool search --onlyvisible --name '^$title\$')\" ]" || fail "Escape did not close the details"
kill -0 "$pid" || fail "closing the details ended Kestro"

# Hidden behind its icon, the tray menu's second entry opens it.
xdotool windowminimize "$window"
wait_until 10 "[ -n \"\$(xdotool search --onlyvisible --pid $pid | grep -vx $window)\" ]" || fail "no icon appeared"
icon=$(xdotool search --onlyvisible --pid "$pid" | grep -vx "$window" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$icon")"
for attempt in 1 2 3; do
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  if wait_until 5 "[ \$(xdotool search --onlyvisible --pid $pid | grep -vx -e $window -e $icon | wc -l) -ge 1 ]"; then
    xdotool key Down Down Return
    wait_until 10 "xdotool search --onlyvisible --name '^$title\$'" && break
  fi
  xdotool key Escape
done
details=$(wait_for_window "$title" 10)
log "the tray menu opened the details window $details"
xdotool search --onlyvisible --pid "$pid" | grep -qx "$window" && fail "the main window came back with the details"

# The family is one row holding its 64 MB, its pages shared between four processes counted once.
row=""
wait_until 20 "'$program' --top 500 --json | grep -o '{[^{}]*\"id\":\"kestro-share-family\"[^{}]*}' >'$TEST_TMP/row'" \
  || fail "kestro --top --json lists no kestro-share-family: $("$program" --top 500 --json)"
row=$(cat "$TEST_TMP/row")
log "row: $row"
memory=$(grep -o '"memory":[0-9.e+]*' <<<"$row" | cut -d: -f2)
processes=$(grep -o '"processes":[0-9]*' <<<"$row" | cut -d: -f2)
memory=$(printf '%.0f' "$memory")
expected=$((64 * 1024 * 1024))
[ "$processes" -eq 4 ] || fail "the family shows $processes processes, not 4"
[ "$memory" -ge $((expected * 90 / 100)) ] && [ "$memory" -le $((expected * 110 / 100)) ] \
  || fail "the family holds $memory bytes, not 64 MB within 10 %"
rows=$("$program" --top 500 --json | grep -o '"id":"kestro-share-family"' | wc -l)
[ "$rows" -eq 1 ] || fail "the family is $rows rows"

# The plot draws the memory in use (#1c5fc8) as a line, not only its legend's swatch:
# wait for a few seconds of history.
lines=0
for attempt in $(seq 1 30); do
  screenshot "$TEST_TMP/details.png" "$details"
  lines=$(convert "$TEST_TMP/details.png" -fuzz 12% -fill black +opaque '#1c5fc8' -fill white -opaque '#1c5fc8' \
    -colorspace Gray -format '%[fx:round(mean*w*h)]' info:)
  [ "$lines" -gt 150 ] && break
  sleep 1
done
log "$lines pixels of the in-use colour"
[ -n "${KESTRO_SCREENSHOT_DIR:-}" ] && cp "$TEST_TMP/details.png" "$KESTRO_SCREENSHOT_DIR/details-es.png"
[ "$lines" -gt 150 ] || fail "the plot draws no line of the memory in use ($lines pixels)"

# Escape, on the window made active (a window opened from the tray menu need not
# have the focus), closes it; retried, since a loaded machine may drop a key.
for attempt in 1 2 3; do
  xdotool windowactivate --sync "$details" key Escape >/dev/null 2>&1 || true
  wait_until 5 "[ -z \"\$(xdotool search --onlyvisible --name '^$title\$')\" ]" && break
done
[ -z "$(details_window)" ] || fail "the details did not close"
wait_until 3 "! kill -0 $pid" && fail "closing the details with the main window hidden ended Kestro"
kill -0 "$pid" || fail "Kestro ended"
log "PASS"
