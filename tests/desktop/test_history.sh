#!/usr/bin/env bash
# The day's history outlives a run: Kestro writes it every ten minutes and when it
# is stopped (SIGTERM, as a logout stops it) or closed, reads it at the next start,
# and `kestro --history` prints it from the file, the time between the runs a gap.
# Minutes pass in seconds through the test clock (KESTRO_TEST_CLOCK="START SPEED").
source "$(dirname "$0")/lib.sh"
start_desktop

program=$(stage_program kestro)
history_file="$HOME/.local/state/Kestro/history"
speed=30 # two ticks of the once-a-second timer each minute
now=$(date +%s)
first_start=$(((now - 6 * 3600) / 60 * 60))
second_start=$((first_start + 3 * 3600))

# count_minutes --before T | --from T: how many minutes `kestro --history --json` holds
# (before or from the time T).
history_json() { "$program" --history --json; }
count_minutes() {
  history_json | python3 -c '
import json, sys
which, edge = sys.argv[1], int(sys.argv[2])
minutes = [m for m in json.load(sys.stdin)["minutes"] if "time" in m]
print(sum(1 for m in minutes if (m["time"] < edge if which == "--before" else m["time"] >= edge)))' "$@"
}
shown_lines() { [ -f "$1" ] && wc -l <"$1" || echo 0; }

# --- the first run, stopped by SIGTERM --------------------------------------------
shown="$TEST_TMP/shown-first.txt"
KESTRO_TEST_CLOCK="$first_start $speed" KESTRO_SHOWN_TEXTS_LOG="$shown" "$program" >"$TEST_TMP/first.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)
wait_for_window Kestro >/dev/null
[ ! -e "$history_file" ] || fail "a history was written at once"
# Ten minutes of the test clock: the first writing.
wait_until 90 "[ -s '$history_file' ]" || fail "no history written after ten minutes of running"
[ "$(stat -c %a "$(dirname "$history_file")")" = 700 ] || fail "the history's folder is not its user's alone"
written=$(count_minutes --before "$second_start")
log "written while running: $written minutes"
[ "$written" -ge 8 ] || fail "the history written holds $written minutes"
# A few more minutes, then the signal a logout sends.
lines=$(shown_lines "$shown")
wait_until 30 "[ \$(wc -l <'$shown') -ge $((lines + 8)) ]" || fail "the window stopped refreshing"
kill -TERM "$pid"
wait_until 20 "! kill -0 $pid" || fail "kestro did not end on SIGTERM"
stopped=$(count_minutes --before "$second_start")
log "written when stopped: $stopped minutes"
[ "$stopped" -gt "$written" ] || fail "the minutes since the last writing were not written when stopped"

# --- the second run, three hours of the test clock later, closed by its window ----
shown="$TEST_TMP/shown-second.txt"
KESTRO_TEST_CLOCK="$second_start $speed" KESTRO_SHOWN_TEXTS_LOG="$shown" "$program" >"$TEST_TMP/second.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)
window=$(wait_for_window Kestro)
wait_until 30 "[ \$(wc -l <'$shown' 2>/dev/null || echo 0) -ge 8 ]" || fail "the second run does not refresh"
close_and_wait "$window" "$pid" || fail "kestro still runs after its window was closed"

history_json >"$TEST_TMP/history.json" || fail "--history --json failed"
python3 - "$first_start" "$second_start" "$stopped" "$TEST_TMP/history.json" <<'EOF' ||
import json, sys
first, second, stopped = (int(a) for a in sys.argv[1:4])
minutes = json.load(open(sys.argv[4]))["minutes"]
before = [m for m in minutes if "time" in m and m["time"] < second]
after = [m for m in minutes if "time" in m and m["time"] >= second]
gaps = [m["gap"] for m in minutes if "gap" in m]
assert len(before) >= stopped, f"{len(before)} minutes of the first run, {stopped} written at its end"
assert all(first <= m["time"] for m in before), "a minute before the first run"
assert len(after) >= 2, f"{len(after)} minutes of the second run"
assert any(g["from"] <= second <= g["to"] and g["to"] - g["from"] >= 2 * 3600 for g in gaps), f"no gap between the runs: {gaps}"
assert all(m["total_kib"] > 0 and isinstance(m["apps"], list) for m in before + after)
EOF
  fail "the history after the second run: $(cat "$TEST_TMP/history.json")"
csv=$("$program" --history --csv) || fail "--history --csv failed"
head -n 1 <<<"$csv" | grep -q '^time,total_kib,used_kib,available_kib,' || fail "the CSV has no heading: $(head -n 1 <<<"$csv")"
grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}$' <<<"$csv" || fail "the CSV shows no gap"
LANG=C "$program" --history | grep -q "Nothing recorded from" || fail "the table shows no gap"
! grep -i history "$TEST_TMP/first.log" "$TEST_TMP/second.log" || fail "a run complained of its history"
log "PASS"
