#!/usr/bin/env bash
# A screen reader's view of Kestro: the real program on an AT-SPI bus, read with
# pyatspi. Every control of the main, settings and details windows has a role and a
# name; the gauges' values are the figures; pressing the optimise button through
# AT-SPI runs the optimisation (its notification comes).
if [ -z "${KESTRO_SESSION_BUS:-}" ]; then
  KESTRO_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
start_desktop
start_notification_server

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$TEST_TMP/atspi.log" 2>&1 &
DESKTOP_PIDS+=($!)
wait_until 10 "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress" ||
  fail "the AT-SPI bus did not start"

reader=(/usr/bin/python3 "$(dirname "$0")/read_accessibility.py")
program=$(stage_program kestro)
printf '0\r\n0\r\nenglish\r\n' >"$(dirname "$program")/config.ini"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$TEST_TMP/kestro.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)
window=$(wait_for_window Kestro)

# The main window: wait until its figures are shown (the first refresh comes after a second).
wait_until 30 "${reader[*]} list Kestro 'Optimize memory RAM' | grep -q '^progress bar | .*MB |'" ||
  { "${reader[@]}" list Kestro "Optimize memory RAM"; fail "the gauges are not read with their figures"; }
"${reader[@]}" list Kestro "Optimize memory RAM" >"$TEST_TMP/main.txt" || { cat "$TEST_TMP/main.txt"; fail "a control of the main window has no role or name"; }
log "main window:"
cat "$TEST_TMP/main.txt"
[ "$(grep -c '^push button | ' "$TEST_TMP/main.txt")" -ge 3 ] || fail "fewer than three push buttons"
[ "$(grep -c '^progress bar | ' "$TEST_TMP/main.txt")" -eq 3 ] || fail "not three progress bars"
# Each gauge is named by the figure above it and holds the value it shows: the total's
# is 100, the others' a per cent.
grep -q '^progress bar | Total memory RAM of the system [0-9,.]* MB | 100' "$TEST_TMP/main.txt" || fail "the total gauge reads wrong"
grep -E '^progress bar \| [^|]+ MB \| [0-9]+(\.0)?$' "$TEST_TMP/main.txt" >/dev/null || fail "a gauge without its value"

# The settings window, opened by its button through AT-SPI.
"${reader[@]}" press Kestro Configuration || fail "the settings button cannot be pressed"
# The settings window's title is the program's; its controls tell it apart.
setting='Start Kestro with the system'
wait_until 20 "${reader[*]} list Kestro '$setting' | grep -q '^check box'" || fail "the settings window is not read"
"${reader[@]}" list Kestro "$setting" >"$TEST_TMP/settings.txt" || { cat "$TEST_TMP/settings.txt"; fail "a control of the settings window has no role or name"; }
log "settings window:"
cat "$TEST_TMP/settings.txt"
# Qt's own check box and field are named by their visible texts.
grep -q '^check box | Start Kestro with the system |' "$TEST_TMP/settings.txt" || fail "the check box is not named by its text"
"${reader[@]}" press Kestro Ok || fail "the settings window's Ok cannot be pressed"
wait_until 20 "! ${reader[*]} list Kestro '$setting' | grep -q '^check box'" || fail "the settings window stayed"

# The details window, opened through the program's own desktop action.
gdbus call --session --dest org.kestro.Kestro --object-path /org/kestro/Kestro \
  --method org.freedesktop.Application.ActivateAction details '[]' '{}' >/dev/null || fail "the details action failed"
details_title=$(wait_until 20 "xdotool search --onlyvisible --name 'Memory details'" && echo "Memory details")
[ -n "$details_title" ] || fail "the details window did not open"
wait_until 20 "${reader[*]} list 'Memory details' 'Free memory' | grep -q '^push button'" || fail "the details window is not read"
"${reader[@]}" list 'Memory details' 'Free memory' >"$TEST_TMP/details.txt" || { cat "$TEST_TMP/details.txt"; fail "a control of the details window has no role or name"; }
log "details window: $(wc -l <"$TEST_TMP/details.txt") controls"
grep -v '^table cell' "$TEST_TMP/details.txt"
# The plot is a chart whose description says the newest figures.
grep -qE '^chart \| Memory over time \|\s*\| .*In use: [0-9]' "$TEST_TMP/details.txt" || fail "the plot is not read with its figures"
# The applications and their processes read as tables of cells, each named.
grep -qE '^table \| Applications \|' "$TEST_TMP/details.txt" || fail "the applications are not read as a table named Applications"
grep -qE '^table \| Processes \|' "$TEST_TMP/details.txt" || fail "the processes are not read as a table named Processes"
grep -qE '^table cell \| [^|]*[^ |][^|]* \|' "$TEST_TMP/details.txt" || fail "the tables' cells are not read"

# The optimise button, pressed through AT-SPI, runs the optimisation.
"${reader[@]}" press Kestro "Optimize memory RAM" || fail "the optimise button cannot be pressed"
wait_until 60 "grep -qE '\"(Freed [0-9]+ MB|Nothing could be freed)\"' '$TEST_TMP/bus.log'" ||
  { cat "$TEST_TMP/bus.log"; fail "pressing optimise through AT-SPI ran no optimisation"; }
log "PASS"
