#!/usr/bin/env bash
# One Kestro per user. On a session bus of the test's own: twenty pairs of starts
# at the same instant each leave exactly one Kestro, which owns org.kestro.Kestro;
# Activate over the bus brings a hidden Kestro back, ActivateAction("optimise")
# runs the optimisation and ActivateAction("details") opens the memory details. The fixed-size window offers no maximise. A
# program holding the name that is not Kestro lets Kestro start, saying so. Without a
# session bus: a second start says Kestro is already running and exits 0, and a
# lock left by a Kestro killed with SIGKILL, or damaged in any way, is taken over.
source "$(dirname "$0")/lib.sh"

start_desktop --tray
kestro=$(stage_program kestro)

# A session bus that starts no services: every Kestro here is started by the test.
cat >"$TEST_TMP/bus.conf" <<EOF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$TEST_TMP</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$TEST_TMP/bus.conf" --nofork --print-address=3 3>"$TEST_TMP/bus.address" \
  >"$TEST_TMP/bus.log" 2>&1 &
DESKTOP_PIDS+=($!)
wait_until 10 "[ -s '$TEST_TMP/bus.address' ]" || fail "dbus-daemon did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$TEST_TMP/bus.address")
export DBUS_SESSION_BUS_ADDRESS

# Whether a window asks the window manager for a maximise button or function: the
# Motif hints (flags, functions, decorations), where 0x10 is the maximise function
# and 0x40 the maximise button.
offers_maximise() {
  local hints
  hints=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.* = //p' | tr -d ' ')
  [ -n "$hints" ] || return 0
  IFS=, read -r flags functions decorations _ <<<"$hints"
  (((flags & 1) && (functions & 0x10))) || (((flags & 2) && (decorations & 0x40))) \
    || xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE
}
name_owner_pid() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.kestro.Kestro 2>/dev/null | awk '/uint32/ {print $2}'
}
running() { kill -0 "$1" 2>/dev/null; }
# Ends a Kestro the test started and waits for it to be gone.
stop_kestro() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# --- twenty pairs of starts at the same instant ---------------------------------
for pair in $(seq 1 20); do
  option=--minimized
  [ $((pair % 2)) -eq 0 ] && option=
  "$kestro" $option >>"$TEST_TMP/pairs.log" 2>&1 &
  a=$!
  "$kestro" $option >>"$TEST_TMP/pairs.log" 2>&1 &
  b=$!
  wait_until 30 "! kill -0 $a || ! kill -0 $b" || fail "pair $pair: both starts still run"
  if running "$a"; then survivor=$a ended=$b; else survivor=$b ended=$a; fi
  set +e
  wait "$ended"
  status=$?
  set -e
  [ "$status" -eq 0 ] || fail "pair $pair: the second start exited $status"
  running "$survivor" || fail "pair $pair: neither Kestro runs"
  [ "$(name_owner_pid)" = "$survivor" ] || fail "pair $pair: org.kestro.Kestro is not owned by the Kestro that runs"
  stop_kestro "$survivor"
  wait_until 10 "[ -z \"\$(name_owner_pid)\" ]" || fail "pair $pair: the name outlived its Kestro"
done
log "twenty pairs of starts left one Kestro each"

# --- Activate and ActivateAction over the bus ------------------------------------
"$kestro" --minimized >>"$TEST_TMP/kestro.log" 2>&1 &
pid=$!
wait_until 20 "[ \"\$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID string:org.kestro.Kestro 2>/dev/null | awk '/uint32/ {print \$2}')\" = $pid ]" \
  || fail "the hidden Kestro did not take its name"
wait_until 20 "[ -n \"\$(xdotool search --onlyvisible --pid $pid)\" ]" || fail "the hidden Kestro shows no icon"
[ -z "$(window_id Kestro)" ] || fail "kestro --minimized showed its window"

dbus-monitor --session "interface='org.freedesktop.Notifications'" >"$TEST_TMP/monitor.log" 2>&1 &
DESKTOP_PIDS+=($!)
wait_until 10 "grep -q NameAcquired '$TEST_TMP/monitor.log'" || fail "dbus-monitor did not start"
gdbus call --session --dest org.kestro.Kestro --object-path /org/kestro/Kestro \
  --method org.freedesktop.Application.ActivateAction optimise '[]' '{}' >/dev/null || fail "ActivateAction failed"
# The optimisation ends with its report, sent to the desktop's notification server.
wait_until 60 "grep -q 'member=Notify' '$TEST_TMP/monitor.log'" || fail "ActivateAction(\"optimise\") ran no optimisation"
[ -z "$(window_id Kestro)" ] || fail "the optimisation brought the window back"
if gdbus call --session --dest org.kestro.Kestro --object-path /org/kestro/Kestro \
  --method org.freedesktop.Application.ActivateAction no-such-action '[]' '{}' >/dev/null 2>"$TEST_TMP/unknown.log"; then
  fail "an unknown action was accepted"
fi
grep -q InvalidArgs "$TEST_TMP/unknown.log" || fail "unexpected answer to an unknown action: $(cat "$TEST_TMP/unknown.log")"

# The desktop entry's Details action arrives as ActivateAction("details"): the memory
# details open on their own, the main window stays behind its icon.
gdbus call --session --dest org.kestro.Kestro --object-path /org/kestro/Kestro \
  --method org.freedesktop.Application.ActivateAction details '[]' '{}' >/dev/null || fail "ActivateAction(\"details\") failed"
details=$(wait_for_window "Detalles de memoria")
[ -z "$(window_id Kestro)" ] || fail "ActivateAction(\"details\") brought the main window back"
# Escape closes it (retried: a loaded machine may drop a key), and Kestro goes on
# behind its icon.
for attempt in 1 2 3; do
  xdotool windowactivate --sync "$details" key Escape >/dev/null 2>&1 || true
  wait_until 5 "[ -z \"\$(xdotool search --onlyvisible --name '^Detalles de memoria\$')\" ]" && break
done
[ -z "$(window_id "Detalles de memoria")" ] || fail "Escape did not close the details window"
running "$pid" || fail "closing the details window ended Kestro"

gdbus call --session --dest org.kestro.Kestro --object-path /org/kestro/Kestro \
  --method org.freedesktop.Application.Activate '{}' >/dev/null || fail "Activate failed"
wait_until 20 "xdotool search --onlyvisible --name '^Kestro\$'" || fail "Activate did not bring the window back"
main=$(window_id Kestro)
wait_until 10 "xwininfo -id $main | grep -q 'Map State: IsViewable'" || fail "the window is not mapped"

# A fixed-size window offers no maximise, only minimise.
xprop -id "$main" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MINIMIZE || fail "the main window offers no minimise"
! offers_maximise "$main" || fail "the main window offers maximise: $(xprop -id "$main" _MOTIF_WM_HINTS)"
stop_kestro "$pid"

# --- a program that took the name but is not Kestro -------------------------------
# dbus-test-tool's black hole owns the name and answers nothing: Kestro says so on
# one line and shows its window all the same.
dbus-test-tool black-hole --session --name=org.kestro.Kestro >"$TEST_TMP/black-hole.log" 2>&1 &
squatter=$!
DESKTOP_PIDS+=($squatter)
wait_until 10 "[ \"\$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID string:org.kestro.Kestro 2>/dev/null | awk '/uint32/ {print \$2}')\" = $squatter ]" \
  || fail "dbus-test-tool did not take the name"
"$kestro" 2>"$TEST_TMP/squatted.err" >/dev/null &
pid=$!
wait_for_window Kestro >/dev/null
running "$pid" || fail "Kestro ended beside a program holding its name"
grep -q "not Kestro" "$TEST_TMP/squatted.err" || fail "Kestro did not say why it runs unguarded: $(cat "$TEST_TMP/squatted.err")"
[ "$(wc -l <"$TEST_TMP/squatted.err")" -eq 1 ] || fail "more than one line on stderr: $(cat "$TEST_TMP/squatted.err")"
stop_kestro "$pid"
kill "$squatter"

# --- without a session bus: the lock ----------------------------------------------
export DBUS_SESSION_BUS_ADDRESS=unix:path=$TEST_TMP/no-bus-here
"$kestro" --minimized >>"$TEST_TMP/lock.log" 2>&1 &
first=$!
lock="$XDG_RUNTIME_DIR/org.kestro.Kestro.lock"
wait_until 20 "[ -f '$lock' ]" || fail "no lock in the runtime folder"
for option in "" --minimized; do
  set +e
  "$kestro" $option 2>"$TEST_TMP/second.err" >/dev/null
  status=$?
  set -e
  [ "$status" -eq 0 ] || fail "a second start without a bus exited $status"
  grep -q "already running" "$TEST_TMP/second.err" || fail "the second start did not say so: $(cat "$TEST_TMP/second.err")"
  [ "$(wc -l <"$TEST_TMP/second.err")" -eq 1 ] || fail "more than one line on stderr: $(cat "$TEST_TMP/second.err")"
done
running "$first" || fail "the first Kestro ended"

kill -KILL "$first"
wait "$first" 2>/dev/null || true
[ -f "$lock" ] || fail "the killed Kestro left no lock to take over"
"$kestro" --minimized >>"$TEST_TMP/lock.log" 2>&1 &
next=$!
# The new Kestro holds the lock now: its number is in it, and a further start is refused.
wait_until 20 "[ \"\$(head -n 1 '$lock')\" = $next ]" || fail "the lock of the killed Kestro was not taken over"
running "$next" || fail "the start after a killed Kestro ended"
set +e
"$kestro" 2>"$TEST_TMP/third.err" >/dev/null
status=$?
set -e
[ "$status" -eq 0 ] && grep -q "already running" "$TEST_TMP/third.err" || fail "the lock taken over does not hold"
stop_kestro "$next"

# Whatever else stands where the lock belongs, a start neither hangs on it nor stops
# for good: it takes the lock over (the lock names the new Kestro) with nothing to say.
sleep 600 &
not_kestro=$!
DESKTOP_PIDS+=($not_kestro)
for damage in empty garbage folder link pipe live-process dead-process; do
  rm -rf "$lock"
  case $damage in
    empty) : >"$lock" ;;
    garbage) printf '\001\377 not a lock' >"$lock" ;;
    folder) mkdir "$lock" ;;
    link) ln -s "$TEST_TMP/bus.conf" "$lock" ;;
    pipe) mkfifo "$lock" ;;
    live-process) printf '%s\nsleep\n%s\n' "$not_kestro" "$(hostname)" >"$lock" ;;
    dead-process) printf '%s\nkestro\n%s\n' "$first" "$(hostname)" >"$lock" ;;
  esac
  "$kestro" --minimized >/dev/null 2>"$TEST_TMP/damaged.err" &
  next=$!
  wait_until 20 "[ -f '$lock' ] && [ \"\$(head -n 1 '$lock')\" = $next ]" \
    || fail "a lock file damaged so ($damage) was not taken over: $(cat "$TEST_TMP/damaged.err")"
  running "$next" || fail "the start beside a damaged lock ($damage) ended"
  [ ! -s "$TEST_TMP/damaged.err" ] || fail "the start beside a damaged lock ($damage) said: $(cat "$TEST_TMP/damaged.err")"
  stop_kestro "$next"
done
[ -f "$TEST_TMP/bus.conf" ] || fail "taking over a link removed what it pointed to"
log PASS
