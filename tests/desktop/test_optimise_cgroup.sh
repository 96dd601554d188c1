#!/usr/bin/env bash
# The optimise button clicked twice, 0.6 s apart, with Kestro inside a memory cgroup
# of 300 MB: the process lives on and its peak stays under the limit. The cgroup is
# made here (cgroup v1 memory.limit_in_bytes, or v2 memory.max); where the machine
# lets neither be made, the test says so and checks that the clicks are survived
# outside one. The end of the clicks' work is the report the program sends after the
# pass and the reclaim stage, seen on a private session bus.
if [ -z "${KESTRO_SESSION_BUS:-}" ]; then
  KESTRO_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"

limit=$((300 * 1024 * 1024))
cgroup=""
version=""
why_unavailable=""

make_cgroup() {
  local dir
  if [ -f /sys/fs/cgroup/memory/memory.limit_in_bytes ]; then
    dir=/sys/fs/cgroup/memory/kestro-test-$$
    if mkdir "$dir" 2>/dev/null; then
      if echo "$limit" >"$dir/memory.limit_in_bytes" 2>/dev/null; then
        cgroup=$dir version=v1
        return 0
      fi
      rmdir "$dir"
    fi
    why_unavailable="cannot make a child of /sys/fs/cgroup/memory with a limit (user $(id -u))"
    return 1
  fi
  if grep -qw memory /sys/fs/cgroup/cgroup.controllers 2>/dev/null; then
    dir=/sys/fs/cgroup/kestro-test-$$
    if grep -qw memory /sys/fs/cgroup/cgroup.subtree_control 2>/dev/null \
      || echo +memory >/sys/fs/cgroup/cgroup.subtree_control 2>/dev/null; then
      if mkdir "$dir" 2>/dev/null; then
        if echo "$limit" >"$dir/memory.max" 2>/dev/null; then
          cgroup=$dir version=v2
          return 0
        fi
        rmdir "$dir"
      fi
    fi
    why_unavailable="cannot make a cgroup v2 child with memory.max under /sys/fs/cgroup (user $(id -u))"
    return 1
  fi
  why_unavailable="no memory controller mounted at /sys/fs/cgroup"
  return 1
}

remove_cgroup() {
  [ -n "$cgroup" ] && [ -d "$cgroup" ] && rmdir "$cgroup" 2>/dev/null || true
}

peak_bytes() {
  if [ "$version" = v1 ]; then cat "$cgroup/memory.max_usage_in_bytes"
  elif [ -f "$cgroup/memory.peak" ]; then cat "$cgroup/memory.peak"
  else cat "$cgroup/memory.current"; fi
}

oom_kills() {
  if [ "$version" = v1 ]; then
    awk '$1 == "oom_kill" { print $2; found = 1 } END { if (!found) print 0 }' "$cgroup/memory.oom_control"
  else
    awk '$1 == "oom_kill" { print $2; found = 1 } END { if (!found) print 0 }' "$cgroup/memory.events"
  fi
}

start_desktop
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  >"$TEST_TMP/bus.log" 2>&1 &
DESKTOP_PIDS+=($!)
trap 'stop_desktop; remove_cgroup' EXIT
program=$(stage_program kestro)

if make_cgroup; then
  log "memory cgroup $version at $cgroup, limit $limit bytes"
  # The shell joins the cgroup and then becomes Kestro, so every page Kestro ever
  # touches is charged there.
  KESTRO_FIRST_PAINT_LOG="$TEST_TMP/first_paint" \
    bash -c "echo \$\$ >'$cgroup/cgroup.procs' && exec '$program'" >"$TEST_TMP/kestro.log" 2>&1 &
else
  log "memory cgroup: unavailable ($why_unavailable); the clicks run without one"
  KESTRO_FIRST_PAINT_LOG="$TEST_TMP/first_paint" "$program" >"$TEST_TMP/kestro.log" 2>&1 &
fi
pid=$!
DESKTOP_PIDS+=($pid)
window=$(wait_for_window Kestro)
wait_until 20 "[ -s '$TEST_TMP/first_paint' ]" || fail "the main window was never painted"
kill -0 "$pid" 2>/dev/null || fail "kestro ended before the clicks"
if [ -n "$cgroup" ]; then
  grep -qx "$pid" "$cgroup/cgroup.procs" || fail "kestro is not in the test cgroup"
  before=$(peak_bytes)
  log "peak before the clicks: $before bytes"
fi

# The busy picture shows at 152,224 (200 x 57) while a pass runs.
busy_area() { import -window "$window" -crop 200x57+152+224 +repage "$1"; }
export -f busy_area
export window
busy_area "$TEST_TMP/idle.png"

# The optimise button: 5400,3960 twips, 1935 x 375, so its middle is at 424,276.
# The second click comes 0.6 s after the first, while its pass runs: that pace is
# what this test is about.
xdotool mousemove --window "$window" 424 276
sleep 0.3 # the pointer rests on the button before the press
xdotool click 1
sleep 0.6 # the second click lands during the first pass
xdotool click 1
wait_until 120 "grep -q 'member=Notify' '$TEST_TMP/bus.log'" || fail "the pass and the reclaim stage never ended"
wait_until 30 "busy_area '$TEST_TMP/now.png' && [ \"\$(compare -metric AE '$TEST_TMP/idle.png' '$TEST_TMP/now.png' null: 2>&1)\" = 0 ]" \
  || fail "the busy picture stayed"

kill -0 "$pid" 2>/dev/null || fail "kestro was killed by the clicks ($(tail -n 3 "$TEST_TMP/kestro.log"))"
[ -n "$(window_id Kestro)" ] || fail "the main window went away"
if [ -n "$cgroup" ]; then
  peak=$(peak_bytes)
  kills=$(oom_kills)
  log "peak after the clicks: $peak bytes of $limit; OOM kills in the cgroup: $kills"
  [ "$kills" = 0 ] || fail "the kernel killed inside the cgroup"
  [ "$peak" -lt "$limit" ] || fail "the peak reached the limit"
  # The pass did claim: the peak rose while it ran.
  [ "$peak" -gt $((before + 4 * 1024 * 1024)) ] || fail "the clicks claimed nothing (peak $before -> $peak)"
else
  log "UNAVAILABLE: no memory cgroup on this machine; survival checked without one"
fi

close_and_wait "$window" "$pid" || fail "kestro still runs after its window was closed"
wait "$pid" 2>/dev/null || true
log "PASS"
