#!/usr/bin/env bash
# A click on the optimise button brings a desktop notification whose text carries the
# figures: a real notification server (dunst) on a private session bus, the Notify
# call seen on the bus with dbus-monitor.
if [ -z "${KESTRO_SESSION_BUS:-}" ]; then
  KESTRO_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
start_desktop

start_notification_server

program=$(stage_program kestro)
printf '0\r\n0\r\nenglish\r\n' >"$(dirname "$program")/config.ini"
"$program" >"$TEST_TMP/kestro.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)
window=$(wait_for_window Kestro)

# The optimise button: 5400, 3960 twips, 1935 by 375, that is 360, 264 and 129 by 25 pixels.
xdotool mousemove --window "$window" 424 276 click 1
wait_until 60 "grep -q 'MB' '$TEST_TMP/bus.log'" || { cat "$TEST_TMP/bus.log"; fail "no notification came"; }
# dbus-monitor writes the call's arguments line by line: the body may come a moment later.
# The body follows the title and does not repeat it: the figures, or why nothing was freed.
wait_until 10 "grep -A8 'member=Notify' '$TEST_TMP/bus.log' | grep -qE '\"[^\"]*available [0-9 →]+ MB\)?\"'" || true
body=$(grep -A8 'member=Notify' "$TEST_TMP/bus.log" | grep -oE '"[^"]*available [0-9 →]+ MB\)?"' | head -n 1)
title=$(grep -A8 'member=Notify' "$TEST_TMP/bus.log" | grep -oE '"(Freed [0-9]+ MB|Nothing could be freed)"' | head -n 1)
log "notification: $title / $body"
[ -n "$body" ] || { cat "$TEST_TMP/bus.log"; fail "the notification does not say what was freed"; }
[ -n "$title" ] || { cat "$TEST_TMP/bus.log"; fail "the notification's title does not say what happened"; }
case "$body" in
  '"Freed'* | '"Nothing could be freed'*) fail "the body repeats the title: $body" ;;
esac
grep -q 'string "Kestro"' "$TEST_TMP/bus.log" || fail "the notification is not Kestro's"

# The available figure is this machine's, as /proc/meminfo gives it (within what
# other programs may have taken or given back meanwhile).
available=$(grep -oE '[0-9]+ MB' <<<"$body" | tail -n 1 | grep -oE '[0-9]+')
[ -n "$available" ] || fail "no available figure in \"$body\""
kernel=$(awk '/^MemAvailable:/{printf "%d", $2 * 1024 / 1044032 + 0.5}' /proc/meminfo)
difference=$((available - kernel))
[ "${difference#-}" -le $((kernel / 10 + 64)) ] || fail "available $available MB, the kernel says $kernel MB"

# The window went on working: it still answers and is still there.
kill -0 "$pid" 2>/dev/null || fail "kestro ended"
[ -n "$(window_id Kestro)" ] || fail "the window went away"
close_and_wait "$window" "$pid" || true
log "PASS"
