#!/usr/bin/env bash
# The low-memory warning on a real desktop: Kestro, hidden behind its tray icon,
# reads a meminfo of the test's own (KESTRO_PROC_ROOT) with under 5 % available and
# a memory pressure of 12 %, while a program of the test's own grows by up to 200 MB a
# second. A real notification server (dunst) on a private session bus receives the
# warning, which names that program and offers "Detalles" and "Optimizar"; dunst's
# context menu (through a menu program of the test's own, which picks an action by
# its label) invokes them, as a user's choice does: the details window opens, and
# an optimisation runs and reports.
if [ -z "${KESTRO_SESSION_BUS:-}" ]; then
  KESTRO_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
start_desktop --tray

# dunst reads markup in bodies, keeps the warning up (no timeout) and asks the menu program which action
# to take: the program answers with the line of the label in $TEST_TMP/action.
cat >"$TEST_TMP/pick-action" <<PICK
#!/bin/bash
grep -F -m 1 "#\$(cat '$TEST_TMP/action') " && echo picked >>'$TEST_TMP/picked'
PICK
chmod +x "$TEST_TMP/pick-action"
cat >"$TEST_TMP/dunstrc" <<RC
[global]
    dmenu = $TEST_TMP/pick-action
    markup = full
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
RC
start_notification_server "$TEST_TMP/dunstrc"

# The machine's total, 3 % of it available, and pressure on memory.
root="$TEST_TMP/root"
mkdir -p "$root/proc/pressure"
total=$(awk '/^MemTotal:/ { print $2 }' /proc/meminfo)
cat >"$root/proc/meminfo" <<MEMINFO
MemTotal:       $total kB
MemFree:        $((total * 2 / 100)) kB
MemAvailable:   $((total * 3 / 100)) kB
Cached:         $((total * 1 / 100)) kB
SwapTotal:             0 kB
SwapFree:              0 kB
MEMINFO
cat >"$root/proc/pressure/memory" <<PRESSURE
some avg10=12.00 avg60=8.00 avg300=2.00 total=123456789
full avg10=4.00 avg60=2.00 avg300=0.50 total=23456789
PRESSURE

[ -x "$KESTRO_BIN_DIR/kestro-memory-grower" ] || fail "the test program kestro-memory-grower is not built"
# Any user may name a program so; the notification shows the name as it is.
grower_name='<b>bold & <u>under'
mkdir -p "$TEST_TMP/bin"
grower="$TEST_TMP/bin/$grower_name"
cp "$KESTRO_BIN_DIR/kestro-memory-grower" "$grower"
# Up to 3 GB, far more than anything else here grows by in the same seconds.
"$grower" 200 15 "$TEST_TMP/grower.ready" &
DESKTOP_PIDS+=($!)
wait_until 20 "[ -e '$TEST_TMP/grower.ready' ]" || fail "the growing program did not start"

program=$(stage_program kestro)
reports="$TEST_TMP/reports.log"
tooltips="$TEST_TMP/tooltips.log"
KESTRO_PROC_ROOT="$root" KESTRO_REPORT_LOG="$reports" KESTRO_TOOLTIP_LOG="$tooltips" "$program" --minimized \
  >"$TEST_TMP/kestro.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)

# Low for 10 s, then the warning.
wait_until 60 "grep -q 'member=Notify' '$TEST_TMP/bus.log'" ||
  { cat "$TEST_TMP/kestro.log"; fail "no warning came"; }
# dbus-monitor writes the call's arguments after its header, the timeout last.
wait_until 5 "grep -q '^   int32 -1' '$TEST_TMP/bus.log'" || fail "the warning's call is incomplete"
title=$(notification_titles | head -n 1)
log "warning: $title"
grep -qF "Memoria baja: $grower_name ha crecido " <<<"$title" ||
  { cat "$TEST_TMP/bus.log"; fail "the warning does not name the program that grew: \"$title\""; }
# The body is markup to dunst: the name's "&", "<" and ">" come as entities, and
# dunst parses what it got.
body=$(awk '/member=Notify/ { n++ } n == 1 && /^   string "/ { if (++s == 4) { sub(/^   string "/, ""); sub(/"$/, ""); print } }' \
  "$TEST_TMP/bus.log")
log "body: $body"
grep -qF '&lt;b&gt;bold &amp; &lt;u&gt;under' <<<"$body" || fail "the warning's body does not escape the name: \"$body\""
grep -q '[<>]' <<<"$body" && fail "the warning's body holds markup: \"$body\""
grep -i 'markup' "$TEST_TMP/dunst.log" && fail "dunst could not read the warning's body"
actions=$(awk '/member=Notify/ { n++ } n == 1 && /^      string "/' "$TEST_TMP/bus.log" | grep -o '"[^"]*"' | tr '\n' ' ')
[ "$actions" = '"details" "Detalles" "optimise" "Optimizar" ' ] ||
  fail "the warning's actions are $actions"
kill -0 "$pid" 2>/dev/null || fail "kestro ended"

# Resting the pointer on the icon (Kestro's one window while hidden) shows the
# figures, then the condition.
icon=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
[ -n "$icon" ] || fail "no tray icon"
low_line='\\nMemoria baja: presión 12 %, [0-9]+(,[0-9])? (MB|GB) disponibles$'
shown=$(icon_tooltip "$pid" "$icon" "$tooltips" "$low_line") || fail "the tooltip never said memory is low: $shown"
log "tooltip: $shown"
xdotool mousemove 300 400

# "Detalles" opens the details window.
echo Detalles >"$TEST_TMP/action"
dunstctl context
wait_until 10 "[ -s '$TEST_TMP/picked' ]" || fail "dunst's menu offered no \"Detalles\""
wait_for_window "Detalles de memoria" 30 >/dev/null
log "the details window opened"
[ -s "$reports" ] && fail "an optimisation ran before it was asked for: $(cat "$reports")"

# "Optimizar", on the same notification, runs an optimisation the user asked for,
# and its report follows as a notification of its own.
echo Optimizar >"$TEST_TMP/action"
dunstctl context
wait_until 10 "[ \$(wc -l <'$TEST_TMP/picked') -ge 2 ]" || fail "dunst's menu offered no \"Optimizar\""
wait_until 60 "grep -q '^manual' '$reports'" || fail "the optimise action started no optimisation"
wait_until 10 "[ \$(grep -c 'member=Notify' '$TEST_TMP/bus.log') -ge 2 ]" || fail "no report followed the optimisation"
wait_until 5 "[ \$(grep -c '^   int32 -1' '$TEST_TMP/bus.log') -ge 2 ]" || fail "the report's call is incomplete"
report=$(notification_titles | sed -n 2p)
log "report: $report"
case "$report" in
  "No se pudo liberar nada" | Liberados\ [1-9]*\ MB) ;;
  *) fail "the second notification is not the optimisation's report: \"$report\"" ;;
esac
# Memory is still low, but within ten minutes no second warning comes.
[ "$(grep -c 'member=Notify' "$TEST_TMP/bus.log")" -eq 2 ] || { cat "$TEST_TMP/bus.log"; fail "more notifications came"; }
kill -0 "$pid" 2>/dev/null || fail "kestro ended"
log "PASS"
