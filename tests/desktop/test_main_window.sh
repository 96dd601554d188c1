#!/usr/bin/env bash
# The real program shows its main window titled "Kestro", keeps it up, shows the
# machine's memory as /proc/meminfo has it, and ends when the window is closed.
source "$(dirname "$0")/lib.sh"
start_desktop

program=$(stage_program kestro)
shown="$TEST_TMP/shown.txt"
KESTRO_SHOWN_TEXTS_LOG="$shown" "$program" >"$TEST_TMP/kestro.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)

window=$(wait_for_window Kestro)
log "window $window"
# Kept up: two refreshes of its texts (about a second apart) and it still runs.
wait_until 20 "[ \$(wc -l <'$shown' 2>/dev/null || echo 0) -ge 2 ]" || fail "the memory texts were not refreshed twice"
kill -0 "$pid" 2>/dev/null || fail "kestro ended on its own"
[ -n "$(window_id Kestro)" ] || fail "the window went away"
screenshot "$TEST_TMP/main.png" "$window"
[ -n "${KESTRO_SCREENSHOT:-}" ] && cp "$TEST_TMP/main.png" "$KESTRO_SCREENSHOT"

geometry=$(xdotool getwindowgeometry "$window" | grep Geometry | grep -o '[0-9]*x[0-9]*')
log "geometry $geometry"
[ "$geometry" = "501x300" ] || fail "unexpected window size $geometry"

# The window's icon, set once its first frame is painted, reaches the window manager
# in its three drawings.
for size in 16 32 64; do
  wait_until 10 "xprop -id $window _NET_WM_ICON | grep -q 'Icon ($size x $size)'" ||
    fail "the window carries no $size-pixel icon"
done

# --- the three memory texts against /proc/meminfo ------------------------------
# The window refreshes its texts about once a second from a sample taken just
# before. Over the next two refreshes this test reads MemAvailable as often as it
# can; the sample behind the second of them lies in that time (the first one's may
# have been taken before this test started reading, when a loaded machine delays
# the paint that logs a text), so the free amount shown must lie within what
# MemAvailable did there, widened by its largest step between two of our readings.
meminfo_kb() { # FIELD
  local name value unit
  while read -r name value unit; do
    [ "$name" = "$1:" ] && { printf '%s\n' "$value"; return; }
  done </proc/meminfo
}
shown_lines() { [ -f "$shown" ] && wc -l <"$shown" || echo 0; }

wait_until 10 "[ \$(wc -l <'$shown' 2>/dev/null || echo 0) -ge 1 ]" || fail "no memory texts were shown"
lines=$(shown_lines)
low="" high="" step=0 last=""
deadline=$((SECONDS + 10))
while [ "$(shown_lines)" -lt $((lines + 2)) ]; do
  [ $SECONDS -lt "$deadline" ] || fail "the memory texts stopped being refreshed"
  available=$(meminfo_kb MemAvailable)
  [ -z "$low" ] || [ "$available" -lt "$low" ] && low=$available
  [ -z "$high" ] || [ "$available" -gt "$high" ] && high=$available
  if [ -n "$last" ]; then
    change=$((available > last ? available - last : last - available))
    [ "$change" -gt "$step" ] && step=$change
  fi
  last=$available
  sleep 0.01 # between readings of MemAvailable, which this loop watches
done
available=$(meminfo_kb MemAvailable)
[ "$available" -lt "$low" ] && low=$available
[ "$available" -gt "$high" ] && high=$available
total_kb=$(meminfo_kb MemTotal)
IFS=$'\t' read -r total_text used_text free_text < <(sed -n "$((lines + 2))p" "$shown")
log "shown: $total_text | $used_text | $free_text"
log "meminfo: MemTotal $total_kb kB, MemAvailable $low..$high kB (largest step $step kB)"

# The number at the end of a text, before " MB", with a decimal point.
figure() { sed -n 's/.* \(-\{0,1\}[0-9][0-9.,]*\) MB$/\1/p' <<<"$1" | tr , .; }
shown_total=$(figure "$total_text") shown_used=$(figure "$used_text") shown_free=$(figure "$free_text")
[ -n "$shown_total" ] && [ -n "$shown_used" ] && [ -n "$shown_free" ] || fail "unreadable texts: $(sed -n "$((lines + 2))p" "$shown")"

# The program's own rule: a display megabyte is 1044032 bytes; an amount is
# floor(bytes / 1044032 * 10 + 0.5) / 10; the total and the amount in use are shown
# rounded to whole numbers, halves to even (printf's rounding), the free amount
# with its one decimal.
verdict=$(awk -v total="$total_kb" -v low="$((low - step))" -v high="$((high + step))" \
  -v shownTotal="$shown_total" -v shownUsed="$shown_used" -v shownFree="$shown_free" '
  function mb(kb) { return int(kb * 1024 / 1044032 * 10 + 0.5) / 10 }
  BEGIN {
    t = mb(total); freeLow = mb(low); freeHigh = mb(high)
    wholeTotal = sprintf("%.0f", t)
    usedLow = sprintf("%.0f", t - freeHigh); usedHigh = sprintf("%.0f", t - freeLow)
    if (shownTotal + 0 != wholeTotal + 0)
      print "total " shownTotal " MB, expected " wholeTotal " MB"
    else if (shownFree + 0 < freeLow || shownFree + 0 > freeHigh)
      print "free " shownFree " MB, expected " freeLow " to " freeHigh " MB"
    else if (shownUsed + 0 < usedLow + 0 || shownUsed + 0 > usedHigh + 0)
      print "in use " shownUsed " MB, expected " usedLow " to " usedHigh " MB"
    else
      print "ok"
  }')
[ "$verdict" = ok ] || fail "the window does not show /proc/meminfo: $verdict"

# Close it as a user would: the window manager's close (Alt+F4 in openbox).
close_and_wait "$window" "$pid" || fail "kestro still runs after its window was closed"
wait "$pid" 2>/dev/null || true
log "PASS"
