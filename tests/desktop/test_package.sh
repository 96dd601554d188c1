#!/usr/bin/env bash
# The Debian package, as a user meets it: cpack builds it from the built tree; it
# passes lintian, desktop-file-validate and appstreamcli; apt-get installs it; the
# installed Kestro, run by an ordinary user, saves its settings under
# ~/.config/Kestro, answers its command line, is started by the session bus through
# its service file (Activate, and the Optimise action while it is not running),
# runs once per user, starts hidden on request, and takes the forms a user saved in
# ~/.config/Kestro/forms; removing the package leaves nothing of it in /usr.
source "$(dirname "$0")/lib.sh"

build_dir=$(cd "$KESTRO_BIN_DIR/.." && pwd)
user=kestro-tester

# Installing the package and creating a user need root; without it the package is
# built, checked and unpacked into a folder of the test's own, and its files are
# checked there.
as_root=true
[ "$(id -u)" -eq 0 ] || as_root=false
created_user=false

if $as_root; then
  # Package tests on one machine take turns: they install and remove the same package.
  exec 9>/tmp/kestro-package-test.lock
  flock 9
  if dpkg-query -W -f='${Status}' kestro 2>/dev/null | grep -q "install ok installed"; then
    log "removing a kestro package left by an earlier run"
    apt-get remove -y -qq kestro >/dev/null
  fi
  start_desktop --tray
  chmod 755 "$TEST_TMP"
  remove_package() {
    pkill -KILL -u "$user" -x kestro 2>/dev/null || true
    apt-get remove -y -qq kestro >/dev/null 2>&1 || true
    # A user this run created goes with it.
    ! $created_user || userdel "$user" 2>/dev/null || true
  }
  trap 'remove_package; stop_desktop' EXIT
else
  trap stop_desktop EXIT
fi

# The files a user meets, under ROOT (/ once installed): desktop entries, metainfo,
# icons at every size, theme files, manual pages.
check_installed_files() {
  local root=$1 size page
  desktop-file-validate "$root/usr/share/applications/org.kestro.Kestro.desktop" \
    "$root/usr/share/applications/org.kestro.Designer.desktop" || fail "desktop-file-validate rejects a desktop entry"
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.kestro.Kestro.metainfo.xml" >"$TEST_TMP/appstream.log" 2>&1 \
    || { cat "$TEST_TMP/appstream.log"; fail "appstreamcli rejects the metainfo"; }
  for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256 scalable; do
    ls "$root"/usr/share/icons/hicolor/$size/apps/org.kestro.Kestro.* >/dev/null 2>&1 || fail "no $size icon"
  done
  [ -n "$(ls "$root"/usr/share/kestro/themes/*.qdl)" ] || fail "no theme files installed"
  for page in frmindex frmconfig; do
    cmp -s "$root/usr/share/kestro/forms/$page.kfm" "$KESTRO_SOURCE_DIR/forms/$page.kfm" || fail "the form $page is not installed"
  done
  local service="$root/usr/share/dbus-1/services/org.kestro.Kestro.service"
  grep -qx "Name=org.kestro.Kestro" "$service" || fail "no D-Bus service file for org.kestro.Kestro"
  grep -qx "Exec=/usr/bin/kestro --minimized" "$service" || fail "the service file starts: $(grep Exec "$service")"
  grep -qx "DBusActivatable=true" "$root/usr/share/applications/org.kestro.Kestro.desktop" || fail "the desktop entry is not D-Bus activatable"
  for page in kestro kestro-designer kestro-theme; do
    ls "$root"/usr/share/man/man1/$page.1* >/dev/null 2>&1 || fail "no manual page for $page"
  done
}

# --- build and check the package ----------------------------------------------
cpack -G DEB -B "$TEST_TMP/package" --config "$build_dir/CPackConfig.cmake" >"$TEST_TMP/cpack.log" 2>&1 \
  || { cat "$TEST_TMP/cpack.log"; fail "cpack failed"; }
deb=$(ls "$TEST_TMP"/package/kestro_*.deb)
log "package $(basename "$deb"), $(stat -c %s "$deb") bytes"
depends=$(dpkg-deb -f "$deb" Depends)
log "depends: $depends"
for library in libqt6widgets6 libqt6dbus6 libc6; do
  grep -q "$library" <<<"$depends" || fail "the dependencies do not name $library"
done
# A program whose relocations only glibc 2.36 reads must not install beside an older one.
dpkg-deb -x "$deb" "$TEST_TMP/contents"
if readelf -V "$TEST_TMP/contents/usr/bin/kestro" | grep -q GLIBC_ABI_DT_RELR; then
  grep -qF "libc6 (>= 2.36)" <<<"$depends" || fail "kestro needs glibc 2.36, the dependencies say: $depends"
fi

lintian --tag-display-limit 0 "$deb" >"$TEST_TMP/lintian.log" 2>&1 || true
if grep -q '^E:' "$TEST_TMP/lintian.log"; then
  cat "$TEST_TMP/lintian.log"
  fail "lintian reports errors"
fi
log "lintian: $(grep -c '^W:' "$TEST_TMP/lintian.log" || true) warning(s)"

if ! $as_root; then
  dpkg-deb -x "$deb" "$TEST_TMP/unpacked" || fail "dpkg-deb cannot unpack the package"
  check_installed_files "$TEST_TMP/unpacked"
  log "unavailable: installing the package and running it as another user need root; this machine runs the test as $(id -un)"
  log PASS
  exit 0
fi

(cd "$TEST_TMP/package" && apt-get install -y -qq "./$(basename "$deb")" >"$TEST_TMP/apt.log" 2>&1) \
  || { cat "$TEST_TMP/apt.log"; fail "apt-get could not install the package"; }
mapfile -t installed < <(dpkg -L kestro | while read -r f; do [ -f "$f" ] && printf '%s\n' "$f"; done)
log "installed ${#installed[@]} files"

check_installed_files ""
for page in kestro kestro-designer kestro-theme; do
  man -w "$page" >/dev/null 2>&1 || fail "man does not find the page for $page"
done

# --- the installed Kestro, run by an ordinary user -----------------------------
if ! id -u "$user" >/dev/null 2>&1; then
  useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  created_user=true
fi
home="$TEST_TMP/user-home"
runtime="$TEST_TMP/user-run"
mkdir -p "$home" "$runtime"
chown "$user:" "$home" "$runtime"
chmod 700 "$runtime"
bus_address=
as_user() {
  runuser -u "$user" -- env -i HOME="$home" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
    LANG=C.UTF-8 ${bus_address:+DBUS_SESSION_BUS_ADDRESS="$bus_address"} "$@"
}
# The user's session bus, which starts services from the installed folder only.
cat >"$TEST_TMP/bus.conf" <<EOF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$runtime</listen>
  <auth>EXTERNAL</auth>
  <servicedir>/usr/share/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
chmod 644 "$TEST_TMP/bus.conf"
# The user's own processes are ended by their numbers (runuser does not pass its
# signal on), and none keeps the package lock open.
as_user dbus-daemon --config-file="$TEST_TMP/bus.conf" --nofork --print-address=3 --print-pid=4 \
  3>"$TEST_TMP/bus.address" 4>"$TEST_TMP/bus.pid" >"$TEST_TMP/bus.log" 2>&1 9>&- &
wait_until 10 "[ -s '$TEST_TMP/bus.address' ] && [ -s '$TEST_TMP/bus.pid' ]" || fail "the user's dbus-daemon did not start"
DESKTOP_PIDS+=("$(head -n 1 "$TEST_TMP/bus.pid")")
bus_address=$(head -n 1 "$TEST_TMP/bus.address")
call_kestro() { # method arguments...
  as_user gdbus call --session --dest org.kestro.Kestro --object-path /org/kestro/Kestro \
    --method "org.freedesktop.Application.$1" "${@:2}" >/dev/null
}
kestro_pids() { pgrep -u "$user" -x kestro || true; }
visible_kestro_windows() { xdotool search --onlyvisible --name '^Kestro$' 2>/dev/null || true; }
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
human_click() { # window x y
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}

# The command line answers with no display at all.
as_user env -u DISPLAY kestro --help >"$TEST_TMP/help.txt" || fail "kestro --help failed"
grep -q -- "--minimized" "$TEST_TMP/help.txt" || fail "the help does not name --minimized"
# A config.ini beside the installed program is no one's settings: one root left
# there (in Spanish) changes nothing for a user, whose own settings are elsewhere.
printf '0\r\n0\r\nspanish\r\n' >/usr/bin/config.ini
as_user env -u DISPLAY kestro --help >"$TEST_TMP/help-beside.txt" || fail "kestro --help failed"
rm -f /usr/bin/config.ini
cmp -s "$TEST_TMP/help.txt" "$TEST_TMP/help-beside.txt" || fail "a config.ini in /usr/bin reached a user's command line"
as_user env -u DISPLAY kestro-designer --version | grep -q "^kestro-designer " || fail "kestro-designer --version"
set +e
as_user env -u DISPLAY kestro --bogus 2>"$TEST_TMP/bogus.txt"
status=$?
set -e
[ "$status" -eq 2 ] || fail "kestro --bogus exited $status, not 2"
grep -q "Unknown option 'bogus'" "$TEST_TMP/bogus.txt" || fail "unexpected message: $(cat "$TEST_TMP/bogus.txt")"

# No Kestro runs: Activate over the bus starts the installed one through its
# service file, and shows its window.
[ -z "$(kestro_pids)" ] || fail "a Kestro runs before the test started one"
call_kestro Activate '{}' || fail "Activate could not start Kestro through the bus"
main=$(wait_for_window Kestro)
[ "$(kestro_pids | wc -l)" -eq 1 ] || fail "expected one Kestro, found: $(kestro_pids | tr '\n' ' ')"

# Settings accepted in the settings window land in ~/.config/Kestro/config.ini.
sleep 1
human_click "$main" 120 68
wait_until 10 "[ \$(xdotool search --onlyvisible --name '^Kestro\$' | wc -l) -ge 2 ]" || fail "no settings window"
settings=$(visible_kestro_windows | grep -v "^$main\$" | head -n 1)
# The fixed-size settings window offers no maximise.
! offers_maximise "$settings" || fail "the settings window offers maximise: $(xprop -id "$settings" _MOTIF_WM_HINTS)"
xdotool windowmove --sync "$settings" 0 0
sleep 0.5
human_click "$settings" 292 180
config="$home/.config/Kestro/config.ini"
wait_until 10 "[ -f '$config' ]" || fail "accept wrote no $config"
[ "$(od -An -c "$config" | tr -s ' ')" = "$(printf '0\r\n0\r\nspanish\r\n' | od -An -c | tr -s ' ')" ] \
  || fail "unexpected config.ini: $(od -c "$config")"
[ "$(stat -c %U "$config")" = "$user" ] || fail "config.ini does not belong to the user"
[ ! -e /usr/bin/config.ini ] || fail "a config.ini appeared in /usr/bin"

# Hidden behind the icon, a second start brings it back and leaves one Kestro.
xdotool windowminimize "$main"
wait_until 10 "[ -z \"\$(xdotool search --onlyvisible --name '^Kestro\$')\" ]" || fail "minimising did not hide the window"
as_user kestro >>"$TEST_TMP/kestro.log" 2>&1 || fail "the second start exited $?"
wait_until 10 "[ -n \"\$(xdotool search --onlyvisible --name '^Kestro\$')\" ]" || fail "the second start did not show the window"
[ "$(kestro_pids | wc -l)" -eq 1 ] || fail "expected one Kestro, found: $(kestro_pids | tr '\n' ' ')"

# A Kestro killed outright gives up its name; --minimized still starts, hidden.
pid=$(kestro_pids)
kill -KILL "$pid"
wait_until 5 "[ -z \"\$(pgrep -u $user -x kestro)\" ]" || fail "kestro did not end"
as_user kestro --minimized >>"$TEST_TMP/kestro.log" 2>&1 9>&- &
wait_until 10 "[ -n \"\$(pgrep -u $user -x kestro)\" ]" || fail "kestro --minimized did not start"
pid=$(kestro_pids)
wait_until 10 "[ -n \"\$(xdotool search --onlyvisible --pid $pid)\" ]" || fail "kestro --minimized shows nothing, not even its icon"
sleep 1
[ -z "$(visible_kestro_windows)" ] || fail "kestro --minimized showed its window"
as_user kestro >>"$TEST_TMP/kestro.log" 2>&1 || fail "the start after --minimized exited $?"
wait_until 10 "[ -n \"\$(xdotool search --onlyvisible --name '^Kestro\$')\" ]" || fail "the hidden Kestro did not come back"
[ "$(kestro_pids)" = "$pid" ] || fail "a second Kestro is running"
close_and_wait "$(window_id Kestro)" "$pid" || fail "closing the window did not end Kestro"

# The desktop entry's Optimise action with no Kestro running: the bus starts it
# hidden, and it optimises (its report goes to the notification server) and stays
# behind its icon.
as_user sh -c 'echo $$; exec dbus-monitor --session "interface=org.freedesktop.Notifications"' \
  >"$TEST_TMP/monitor.log" 2>&1 9>&- &
wait_until 10 "grep -q NameAcquired '$TEST_TMP/monitor.log'" || fail "dbus-monitor did not start"
DESKTOP_PIDS+=("$(head -n 1 "$TEST_TMP/monitor.log")")
call_kestro ActivateAction optimise '[]' '{}' || fail "ActivateAction could not start Kestro through the bus"
wait_until 20 "[ -n \"\$(pgrep -u $user -x kestro)\" ]" || fail "the Optimise action started no Kestro"
pid=$(kestro_pids)
wait_until 60 "grep -q 'member=Notify' '$TEST_TMP/monitor.log'" || fail "the Optimise action ran no optimisation"
wait_until 10 "[ -n \"\$(xdotool search --onlyvisible --pid $pid)\" ]" || fail "the started Kestro shows no icon"
[ -z "$(visible_kestro_windows)" ] || fail "the Optimise action showed the window"
kill "$pid"
wait_until 10 "[ -z \"\$(pgrep -u $user -x kestro)\" ]" || fail "kestro did not end"

# A form saved into the user's folder changes the window at the next start; a
# broken one leaves the built-in form and is named on stderr. The optimise button's
# face shows it: the user's form writes its caption in red.
forms="$home/.config/Kestro/forms"
optimise_button_face() { # file
  as_user kestro >"$TEST_TMP/form-start.out" 2>"$TEST_TMP/form-start.err" 9>&- &
  local window
  window=$(wait_for_window Kestro)
  pid=$(kestro_pids)
  wait_until 10 "xwininfo -id $window | grep -q 'Map State: IsViewable'" || fail "the window is not mapped"
  sleep 1 # the first frame
  import -window "$window" -crop 129x25+360+264 +repage "$1"
  kill "$pid"
  wait_until 10 "[ -z \"\$(pgrep -u $user -x kestro)\" ]" || fail "kestro did not end"
}
optimise_button_face "$TEST_TMP/built-in.png"
as_user mkdir -p "$forms"
sed '/^control cmd_optimizar /,/^end/ s/forecolor = int .*/forecolor = int 255/' /usr/share/kestro/forms/frmindex.kfm \
  | as_user tee "$forms/frmindex.kfm" >/dev/null
optimise_button_face "$TEST_TMP/restyled.png"
! grep -q "^kestro: " "$TEST_TMP/form-start.err" || fail "the user's form was reported: $(cat "$TEST_TMP/form-start.err")"
[ "$(compare -metric AE "$TEST_TMP/built-in.png" "$TEST_TMP/restyled.png" null: 2>&1)" != 0 ] \
  || fail "the form saved in $forms did not change the window"
printf 'form frmindex\ncontrol cmd_optimizar ctlButton 0 0 10 10\n' | as_user tee "$forms/frmindex.kfm" >/dev/null
optimise_button_face "$TEST_TMP/broken.png"
grep -q "^kestro: $forms/frmindex.kfm: .*built-in form" "$TEST_TMP/form-start.err" \
  || fail "a broken form was not named on stderr: $(cat "$TEST_TMP/form-start.err")"
[ "$(compare -metric AE "$TEST_TMP/built-in.png" "$TEST_TMP/broken.png" null: 2>&1)" = 0 ] \
  || fail "a broken user form did not leave the built-in form"

# --- removal -------------------------------------------------------------------
apt-get remove -y -qq kestro >"$TEST_TMP/remove.log" 2>&1 || { cat "$TEST_TMP/remove.log"; fail "apt-get remove failed"; }
for f in "${installed[@]}"; do
  [ ! -e "$f" ] || fail "$f is left after removal"
done
for d in /usr/share/kestro /usr/share/doc/kestro; do
  [ ! -e "$d" ] || fail "$d is left after removal"
done
log PASS
