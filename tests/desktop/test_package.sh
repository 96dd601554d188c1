#!/usr/bin/env bash
# The Debian package, as a user meets it: cpack builds it from the built tree; it
# passes lintian, desktop-file-validate and appstreamcli; apt-get installs it; the
# installed Kestro, run by an ordinary user, saves its settings under
# ~/.config/Kestro, answers its command line, runs once per user and starts hidden
# on request; removing the package leaves nothing of it in /usr.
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
as_user() {
  runuser -u "$user" -- env -i HOME="$home" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
    LANG=C.UTF-8 "$@"
}
kestro_pids() { pgrep -u "$user" -x kestro || true; }
visible_kestro_windows() { xdotool search --onlyvisible --name '^Kestro$' 2>/dev/null || true; }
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
as_user env -u DISPLAY kestro-designer --version | grep -q "^kestro-designer " || fail "kestro-designer --version"
set +e
as_user env -u DISPLAY kestro --bogus 2>"$TEST_TMP/bogus.txt"
status=$?
set -e
[ "$status" -eq 2 ] || fail "kestro --bogus exited $status, not 2"
grep -q "Unknown option 'bogus'" "$TEST_TMP/bogus.txt" || fail "unexpected message: $(cat "$TEST_TMP/bogus.txt")"

# Settings accepted in the settings window land in ~/.config/Kestro/config.ini.
as_user kestro >>"$TEST_TMP/kestro.log" 2>&1 &
main=$(wait_for_window Kestro)
sleep 1
human_click "$main" 120 68
wait_until 10 "[ \$(xdotool search --onlyvisible --name '^Kestro\$' | wc -l) -ge 2 ]" || fail "no settings window"
settings=$(visible_kestro_windows | grep -v "^$main\$" | head -n 1)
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

# A Kestro killed outright leaves its socket; --minimized still starts, hidden.
pid=$(kestro_pids)
kill -KILL "$pid"
wait_until 5 "[ -z \"\$(pgrep -u $user -x kestro)\" ]" || fail "kestro did not end"
[ -S "$runtime/org.kestro.Kestro.socket" ] || fail "no socket was left to test a stale one"
as_user kestro --minimized >>"$TEST_TMP/kestro.log" 2>&1 &
wait_until 10 "[ -n \"\$(pgrep -u $user -x kestro)\" ]" || fail "kestro --minimized did not start"
pid=$(kestro_pids)
wait_until 10 "[ -n \"\$(xdotool search --onlyvisible --pid $pid)\" ]" || fail "kestro --minimized shows nothing, not even its icon"
sleep 1
[ -z "$(visible_kestro_windows)" ] || fail "kestro --minimized showed its window"
as_user kestro >>"$TEST_TMP/kestro.log" 2>&1 || fail "the start after --minimized exited $?"
wait_until 10 "[ -n \"\$(xdotool search --onlyvisible --name '^Kestro\$')\" ]" || fail "the hidden Kestro did not come back"
[ "$(kestro_pids)" = "$pid" ] || fail "a second Kestro is running"
close_and_wait "$(window_id Kestro)" "$pid" || fail "closing the window did not end Kestro"

# --- removal -------------------------------------------------------------------
apt-get remove -y -qq kestro >"$TEST_TMP/remove.log" 2>&1 || { cat "$TEST_TMP/remove.log"; fail "apt-get remove failed"; }
for f in "${installed[@]}"; do
  [ ! -e "$f" ] || fail "$f is left after removal"
done
for d in /usr/share/kestro /usr/share/doc/kestro; do
  [ ! -e "$d" ] || fail "$d is left after removal"
done
log PASS
