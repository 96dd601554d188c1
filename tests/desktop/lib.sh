# Shared by the desktop tests: a private X server (Xvfb) with a window manager
# (openbox), a session bus and, on request, a notification area (trayer, its process
# TRAYER_PID); helpers to find windows, click and take screenshots. Source it, then
# call start_desktop [--tray].
set -euo pipefail

KESTRO_BIN_DIR=${KESTRO_BIN_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../build/src" && pwd)}
TEST_TMP=$(mktemp -d /tmp/kestro-desktop.XXXXXX)
DESKTOP_PIDS=()

log() { printf '[%s] %s\n' "$(basename "$0")" "$*"; }
fail() { log "FAIL: $*" >&2; exit 1; }

stop_desktop() {
  local pid
  for pid in "${DESKTOP_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for pid in "${DESKTOP_PIDS[@]:-}"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$TEST_TMP"
}

# Starts Xvfb on a free display, then openbox; with --tray also trayer.
start_desktop() {
  trap stop_desktop EXIT
  export HOME="$TEST_TMP/home" XDG_CONFIG_HOME="$TEST_TMP/home/.config" XDG_RUNTIME_DIR="$TEST_TMP/run"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM
  start_x_server first || fail "Xvfb did not start"
  if ! { start_window_manager || start_window_manager; }; then
    # The X server itself may be gone (openbox cannot open its display): a new one,
    # and openbox on it, once more.
    log "a new X server"
    kill "$XVFB_PID" 2>/dev/null || true
    start_x_server second || fail "Xvfb did not start again"
    start_window_manager || {
      cat "$TEST_TMP/openbox.log" "$TEST_TMP/xvfb.log" >&2
      fail "openbox did not start"
    }
  fi
  if [ "${1:-}" = "--tray" ]; then
    trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
      --SetDockType true --transparent false --tint 0x333333 >"$TEST_TMP/trayer.log" 2>&1 &
    TRAYER_PID=$!
    DESKTOP_PIDS+=($TRAYER_PID)
    wait_until 10 "xdotool search --class trayer >/dev/null" || fail "trayer did not start"
    # the notification area announces itself through the selection owner
    wait_until 10 "xprop -root | grep -q . && xdotool search --class trayer >/dev/null"
  fi
  start_session_bus
  log "desktop on $DISPLAY"
}

# start_x_server NAME: Xvfb on a display no other server holds (it says which when it
# is ready); DISPLAY names it and XVFB_PID is its process.
start_x_server() {
  local fifo="$TEST_TMP/display-$1" number
  mkfifo "$fifo"
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$fifo" >>"$TEST_TMP/xvfb.log" 2>&1 &
  XVFB_PID=$!
  DESKTOP_PIDS+=($XVFB_PID)
  read -r -t 20 number <"$fifo" || return 1
  export DISPLAY=":$number"
}

# A session bus of the test's own, so that tests run side by side (or beside a
# desktop's own Kestro) never meet on one; a test already running under a bus of its
# own (dbus-run-session) keeps that one.
start_session_bus() {
  [ -n "${KESTRO_SESSION_BUS:-}${KESTRO_SNI_BUS:-}" ] && return 0
  local fifo="$TEST_TMP/session-bus"
  mkfifo "$fifo"
  dbus-daemon --session --nofork --print-address=5 5>"$fifo" >"$TEST_TMP/session-bus.log" 2>&1 &
  DESKTOP_PIDS+=($!)
  local address
  read -r -t 20 address <"$fifo" || fail "the session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS=$address
}

# Starts openbox and waits until it manages windows; false, with it stopped, when it
# does not answer in time (once in a while it never answers its first start on a
# loaded machine: a second start does).
start_window_manager() {
  openbox --sm-disable >>"$TEST_TMP/openbox.log" 2>&1 &
  local pid=$!
  DESKTOP_PIDS+=($pid)
  if wait_until 10 "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window" && wait_for_window_manager; then
    return 0
  fi
  log "openbox does not answer; starting it again"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return 1
}

# openbox announces itself a moment before it manages new windows, and a window
# mapped in that moment can stay unmapped for good. Once it has answered a request
# on the root window (one more desktop, then as many as before), its event loop runs.
wait_for_window_manager() {
  local desktops
  # It lists what it supports, desktops among them, after it has announced itself.
  wait_until 10 "xdotool get_num_desktops" || { log "no desktops from the window manager"; return 1; }
  desktops=$(xdotool get_num_desktops 2>/dev/null)
  xdotool set_num_desktops $((desktops + 1))
  wait_until 10 "[ \$(xdotool get_num_desktops) = $((desktops + 1)) ]" || { log "openbox does not answer"; return 1; }
  xdotool set_num_desktops "$desktops"
  wait_until 10 "[ \$(xdotool get_num_desktops) = $desktops ]" || { log "openbox does not answer"; return 1; }
}

# wait_until SECONDS "COMMAND": retries COMMAND every 0.1 s until it succeeds.
wait_until() {
  local deadline=$((SECONDS + $1))
  while [ $SECONDS -lt $deadline ]; do
    if bash -c "$2" >/dev/null 2>&1; then return 0; fi
    sleep 0.1 # between tries
  done
  return 1
}

# Prints the id of the first visible window whose title is exactly TITLE.
window_id() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

wait_for_window() {
  local title=$1 seconds=${2:-30}
  wait_until "$seconds" "xdotool search --onlyvisible --name '^$title\$'" || fail "no window titled \"$title\""
  window_id "$title"
}

# Copies the program into a folder of its own (its settings file lives beside it).
stage_program() {
  local dir="$TEST_TMP/${2:-app}"
  mkdir -p "$dir"
  cp "$KESTRO_BIN_DIR/$1" "$dir/"
  printf '%s\n' "$dir/$1"
}

screenshot() {
  import -window "${2:-root}" "$1"
}

# screenshot_until SECONDS FILE WINDOW "CONDITION": takes screenshots of WINDOW into
# FILE until CONDITION (a command that may look at FILE) holds; false when it never does.
screenshot_until() {
  local deadline=$((SECONDS + $1))
  while :; do
    import -window "$3" "$2" 2>/dev/null && bash -c "$4" >/dev/null 2>&1 && return 0
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1 # between screenshots
  done
}

# stable_screenshot FILE WINDOW: a screenshot once two taken one after the other are
# the same, so a window that is still painting is not caught half way.
stable_screenshot() {
  local previous="$1.previous.png"
  import -window "$2" "$previous"
  screenshot_until 10 "$1" "$2" "[ \"\$(compare -metric AE '$1' '$previous' null: 2>&1)\" = 0 ] || { cp '$1' '$previous'; false; }" \
    || fail "the window $2 never held still"
  rm -f "$previous"
}

# icon_tooltip PID ICON LOG PATTERN: rests the pointer on the tray icon window ICON of
# the program PID, as a person's pointer rests (it arrives, then stops a pixel further
# on), until the tooltip the program logs in LOG (its KESTRO_TOOLTIP_LOG) matches the
# extended regular expression PATTERN. A tooltip shown before the program's next
# refresh may lack what comes with it, so the pointer leaves (the tooltip window must
# go) and comes back, five times at most. Prints the last tooltip's text; false when
# none matched. Other windows of PID than ICON count as its tooltip: call it while the
# program shows no other window.
icon_tooltip() {
  local pid=$1 icon=$2 log=$3 pattern=$4 shown="" attempt X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  local others="xdotool search --onlyvisible --pid $pid | grep -vx $icon"
  for attempt in 1 2 3 4 5; do
    xdotool mousemove 300 400
    wait_until 5 "[ -z \"\$($others)\" ]" || fail "a window other than the icon stays shown"
    : >"$log"
    xdotool mousemove $((X + WIDTH / 2 - 1)) $((Y + HEIGHT / 2 - 1)) sleep 0.1 mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    wait_until 5 "[ -n \"\$($others)\" ]" || fail "resting on the icon showed no tooltip window"
    wait_until 2 "[ -s '$log' ]" || fail "the tooltip window's text was not logged"
    shown=$(tail -n 1 "$log")
    grep -Eq "$pattern" <<<"$shown" && { printf '%s\n' "$shown"; return 0; }
    log "tooltip without what is looked for yet: $shown" >&2
    sleep 1 # before the next try: what is missing comes with the next refresh
  done
  printf '%s\n' "$shown"
  return 1
}

# The colour of one pixel of a window, as #RRGGBB.
pixel_of() {
  local window=$1 x=$2 y=$3
  import -window "$window" -crop "1x1+$x+$y" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1
}

# Closes a window as a user would, with the window manager's Alt+F4, and waits for
# the process to end; retried, since a loaded machine may drop the first key.
close_and_wait() {
  local window=$1 pid=$2 attempt
  for attempt in 1 2 3; do
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
    wait_until 5 "! kill -0 $pid" && return 0
  done
  return 1
}

# Starts dunst as the notification server of the session bus (the test runs under
# dbus-run-session), with dbus-monitor writing every Notify call to $TEST_TMP/bus.log.
# An optional dunstrc is handed to dunst.
start_notification_server() {
  dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
    >"$TEST_TMP/bus.log" 2>&1 &
  DESKTOP_PIDS+=($!)
  dunst ${1:+-config "$1"} >"$TEST_TMP/dunst.log" 2>&1 &
  DESKTOP_PIDS+=($!)
  wait_until 10 "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q 'boolean true'" ||
    fail "dunst did not take the notification service"
}

# The titles (summaries) of the Notify calls in $TEST_TMP/bus.log, one a line: the
# third string argument of each call (after the application's name and icon).
notification_titles() {
  awk '/member=Notify/ { n = 0; inside = 1; next }
       inside && /^   string "/ { if (++n == 3) { sub(/^   string "/, ""); sub(/"$/, ""); print; inside = 0 } }' \
    "$TEST_TMP/bus.log"
}

# The StatusNotifierItem watcher on the session bus: a call of its, one of its properties,
# and the registered items, one "service/path" or "service" a line.
watcher_call() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher "$@"
}
watcher_property() {
  watcher_call org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher "string:$1"
}
items() {
  watcher_property RegisteredStatusNotifierItems 2>/dev/null | grep -o 'string "[^"]*"' | sed 's/^string "//; s/"$//'
}
# wait_until runs its command in a new shell: it needs the helpers exported.
export -f watcher_call watcher_property items

# A desktop whose icons are StatusNotifierItems, as KDE and GNOME's extension keep
# them: a watcher and a host on the session bus (after start_desktop).
start_status_notifier_host() {
  status-notifier-watcher >"$TEST_TMP/watcher.log" 2>&1 &
  DESKTOP_PIDS+=($!)
  wait_until 10 "watcher_property ProtocolVersion" || fail "the watcher did not come up"
  gtk-sni-tray-standalone --bottom >"$TEST_TMP/host.log" 2>&1 &
  DESKTOP_PIDS+=($!)
  wait_until 20 "watcher_property IsStatusNotifierHostRegistered | grep -q 'boolean true'" || fail "the host did not register"
}
