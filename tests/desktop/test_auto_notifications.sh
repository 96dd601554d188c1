#!/usr/bin/env bash
# Automatic optimisation every minute, hidden behind the tray icon, with a real
# notification server (dunst) on a private session bus: three automatic runs say
# only what is worth saying. A run that freed memory tells how much; a run that
# could not free anything stays quiet, except that a reason which lasts (this
# system gives no program a way to ask for memory back) is told once per session.
# No title ever says that memory was optimised.
if [ -z "${KESTRO_SESSION_BUS:-}" ]; then
  KESTRO_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
start_desktop --tray
start_notification_server

program=$(stage_program kestro)
# Not started with the system, every minute, in English.
printf '0\r\n1\r\nenglish\r\n' >"$(dirname "$program")/config.ini"
reports="$TEST_TMP/reports.log"
KESTRO_REPORT_LOG="$reports" "$program" --minimized >"$TEST_TMP/kestro.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)

# The minute timer starts with the settings window, within seconds of the start.
wait_until 240 "[ \$(grep -c '^automatic' '$reports' 2>/dev/null) -ge 3 ]" ||
  { cat "$reports" "$TEST_TMP/kestro.log" 2>/dev/null; fail "three automatic runs did not finish in four minutes"; }
kill -0 "$pid" 2>/dev/null || fail "kestro ended"
told=$(grep -c $'^automatic\ttold' "$reports" || true)
# Each run told is a Notify call on the bus, made as the run finishes.
wait_until 10 "[ \$(grep -c 'member=Notify' '$TEST_TMP/bus.log') -ge $told ]" ||
  { cat "$TEST_TMP/bus.log"; fail "$told runs were told, fewer Notify calls reached the bus"; }
log "runs:"$'\n'"$(cat "$reports")"
grep -q '^manual' "$reports" && fail "a run counted as the user's: $(cat "$reports")"

mapfile -t titles < <(notification_titles)
log "${#titles[@]} notifications: ${titles[*]:-none}"
[ "${#titles[@]}" -eq "$told" ] || { cat "$TEST_TMP/bus.log"; fail "$told runs told, ${#titles[@]} notifications"; }
nothing=0
for title in "${titles[@]}"; do
  grep -qiE 'optimi[sz]ed|optimizada' <<<"$title" && fail "a title says memory was optimised: \"$title\""
  case "$title" in
    "Nothing could be freed") nothing=$((nothing + 1)) ;;
    Freed\ [1-9]*\ MB) ;;
    *) fail "the title \"$title\" does not say what happened" ;;
  esac
done
[ "$nothing" -le 1 ] || fail "\"Nothing could be freed\" came $nothing times in one session"

# On a kernel whose memory controller is not on cgroup v2 no run can free anything:
# the three minutes bring at most one notification, the lasting reason.
if ! grep -qw memory /sys/fs/cgroup/cgroup.controllers 2>/dev/null; then
  log "no cgroup v2 memory controller here: at most one notification"
  [ "${#titles[@]}" -le 1 ] || fail "${#titles[@]} notifications in three minutes"
  grep -q $'\tFreed' "$reports" && fail "a run here reported memory freed: $(cat "$reports")"
fi
log "PASS"
