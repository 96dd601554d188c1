#!/usr/bin/env bash
# kestro --optimise on a real cgroup-v2 kernel, as an ordinary user: Debian's kernel
# under QEMU (no KVM needed), since the machines' own kernel has its memory controller
# on cgroup v1. The guest (guest_init.sh) builds the tree systemd delegates to uid
# 1000, fills 40 MB of page cache from one of the user's scopes and runs Kestro from
# another; here we check what it printed against what the kernel showed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${KESTRO_BIN_DIR:?}/kestro
kernel=$(ls /boot/vmlinuz-* | sort -V | tail -n 1)
version=${kernel#/boot/vmlinuz-}
initrd=/boot/initrd.img-$version
[ -r "$kernel" ] && [ -r "$initrd" ] || { echo "FAIL: no kernel and initrd in /boot (tools/setup.sh installs them)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The second archive: /init, a static busybox and the program with its libraries, all
# under /opt so the initrd's own /lib (a link to usr/lib, holding the modules) stays.
extra=$work/extra
mkdir -p "$extra/opt/bin" "$extra/opt/lib"
cp /bin/busybox "$extra/opt/bin/busybox"
for applet in sh su cat mkdir mount chown printf echo grep sed stat sync poweroff modprobe dd sleep kill chmod rmdir tr; do
    [ "$applet" = modprobe ] && continue # the initrd's own modprobe knows its modules
    ln -s busybox "$extra/opt/bin/$applet"
done
cp "$bin" "$extra/opt/kestro"
cp "${KESTRO_BIN_DIR}/kestro-memory-grower" "$extra/opt/kestro-memory-grower"
ldd "$bin" | awk '/=> \//{print $3} /^\s*\/lib.*ld-linux/{print $1}' | while read -r lib; do
    cp -L "$lib" "$extra/opt/lib/"
done
cp -L /lib64/ld-linux-x86-64.so.2 "$extra/opt/lib/ld-linux-x86-64.so.2"
cp "$here/guest_init.sh" "$extra/init"
chmod 755 "$extra/init" "$extra/opt/kestro" "$extra/opt/kestro-memory-grower"
(cd "$extra" && find . | cpio -o -H newc --quiet | gzip -1) > "$work/extra.cpio.gz"
cat "$initrd" "$work/extra.cpio.gz" > "$work/initrd"

# A 40 MB file on an 80 MB ext4 image, made without mounting anything here.
head -c $((40 * 1024 * 1024)) /dev/urandom > "$work/big"
truncate -s 80M "$work/disk.img"
mkfs.ext4 -q -F "$work/disk.img"
debugfs -w -R "write $work/big big" "$work/disk.img" >/dev/null 2>&1

timeout 280 qemu-system-x86_64 -kernel "$kernel" -initrd "$work/initrd" \
    -append "console=ttyS0 rdinit=/init quiet panic=-1" -nographic -m 768 -no-reboot \
    -drive file="$work/disk.img",format=raw,if=virtio </dev/null | tr -d '\r' > "$work/console.txt" || true
sed -n '/KESTRO-/,$p' "$work/console.txt"

fail() { echo "FAIL: $*"; exit 1; }
value() { grep -oE "$1 .*" "$work/console.txt" | head -n 1 | cut -d' ' -f2-; }
grep -q 'KESTRO-DONE' "$work/console.txt" || fail "the guest did not finish"
grep 'KESTRO-ERROR' "$work/console.txt" && fail "the guest could not be set up"

# Display megabytes, rounded as the report rounds them.
mb() { awk -v b="$1" 'BEGIN { printf "%d", int(b / 1044032 + 0.5) }'; }
near() { local d=$(($1 - $2)); [ "${d#-}" -le "$3" ]; }

[ "$(value KESTRO-STATUS)" = 0 ] || fail "kestro --optimise exited with $(value KESTRO-STATUS), not 0"
report=$(sed -n '/KESTRO-REPORT-BEGIN/,/KESTRO-REPORT-END/p' "$work/console.txt")
filler_before=$(value KESTRO-FILLER-BEFORE)
filler_after=$(value KESTRO-FILLER-AFTER)
app_before=$(value KESTRO-APP-BEFORE)
app_after=$(value KESTRO-APP-AFTER)
[ "$filler_before" -ge $((38 * 1024 * 1024)) ] || fail "the filler scope held only $filler_before bytes"
[ $((filler_before - filler_after)) -ge $((30 * 1024 * 1024)) ] ||
    fail "the other scope went from $filler_before to $filler_after bytes: not most of the 40 MB"

# The report's app.slice row and its freed figure against the kernel's own counts.
row=$(grep -E '^\s+app\.slice ' <<<"$report") || fail "no app.slice row in the report"
read -r reported_before reported_after < <(sed -E 's/^\s+app\.slice\s+([0-9]+) MB →\s+([0-9]+) MB.*/\1 \2/' <<<"$row")
# The kernel's figure was read before Kestro started; by the time the stage measures,
# Kestro's own pages (its libraries and what the pass touched) are in app.slice too.
rise=$((reported_before - $(mb "$app_before")))
[ "$rise" -ge -2 ] && [ "$rise" -le 10 ] ||
    fail "app.slice before: reported $reported_before MB, kernel $(mb "$app_before") MB before Kestro started"
# Kestro's own pages are in app.slice while it reports, and leave with it.
near "$reported_after" "$(mb "$app_after")" 4 || fail "app.slice after: reported $reported_after MB, kernel $(mb "$app_after") MB"
# The report opens with what happened, as a notification's title says it: the amount freed.
title=$(sed -n 2p <<<"$report")
freed=$(grep -oE '^Freed [0-9]+ MB' <<<"$title" | grep -oE '[0-9]+') || fail "the report opens with \"$title\", not the amount freed"
near "$freed" $((reported_before - reported_after)) 1 || fail "freed $freed MB is not the cgroup's drop"
[ "$freed" -ge 30 ] || fail "freed only $freed MB"
# meminfo as the kernel gave it just before Kestro started, and after it ended.
kernel_kb() { grep -aoE "KESTRO-MEMINFO-$1 $2: +[0-9]+" "$work/console.txt" | awk '{print $3}'; }
reported() { grep -E "^\s+$1 " <<<"$report" | sed -E "s/^\s+$1\s+([0-9]+) MB →\s+([0-9]+) MB.*/\\$2/"; }
for field in MemFree MemAvailable; do
    near "$(reported $field 1)" "$(mb $(($(kernel_kb BEFORE $field) * 1024)))" 10 ||
        fail "$field before: reported $(reported $field 1) MB, kernel $(mb $(($(kernel_kb BEFORE $field) * 1024))) MB"
done
# What left the cgroup shows up as free memory (most of it: freed pages may still sit
# in the kernel's per-CPU lists), and the kernel agrees once Kestro is gone.
[ $(($(reported MemFree 2) - $(reported MemFree 1))) -ge $((freed * 3 / 4)) ] ||
    fail "MemFree rose by $(($(reported MemFree 2) - $(reported MemFree 1))) MB only, for $freed MB freed"
[ "$(mb $(($(kernel_kb AFTER MemFree) * 1024)))" -ge $(($(reported MemFree 2) - 8)) ] ||
    fail "the kernel shows less free memory after Kestro ended than it reported"

# Nothing the user does not own became writable to the user.
grep -q 'KESTRO-WRITABLE' "$work/console.txt" && fail "a memory.reclaim the user does not own was writable"
grep -q "KESTRO-REFUSED .*user@1000.service/memory.reclaim 0" "$work/console.txt" ||
    fail "user@1000.service's own memory.reclaim was not refused"
# kestro --top --json names the two hand-made units by their app ids, with their memory.current.
top=$(value KESTRO-TOP)
for app in "ALPHA org.example.Alpha" "BETA org.example.Beta-tool"; do
    read -r tag id <<<"$app"
    entry=$(grep -oE "\{[^{}]*\"id\":\"$id\"[^{}]*\}" <<<"$top") || fail "kestro --top --json lists no $id: $top"
    memory=$(printf '%.0f' "$(grep -oE '"memory":[0-9.e+]+' <<<"$entry" | cut -d: -f2)")
    low=$(value "KESTRO-$tag-BEFORE") high=$(value "KESTRO-$tag-AFTER")
    [ "$high" -lt "$low" ] && { t=$low; low=$high; high=$t; }
    [ "$memory" -ge $((low - 65536)) ] && [ "$memory" -le $((high + 65536)) ] ||
        fail "$id holds $memory bytes in kestro --top, the kernel $low to $high"
    [ "$memory" -ge $((8 * 1024 * 1024)) ] || fail "$id holds $memory bytes, less than the 8 MB it wrote"
    grep -qE '"processes":1[,}]' <<<"$entry" || fail "$id lists other than its one process: $entry"
done

# kestro --watch named the throttled application within 30 s, and SIGTERM ended it with 0.
watch_lines=$(grep -a 'KESTRO-WATCH-LINE' "$work/console.txt" || true)
seconds=$(value KESTRO-WATCH-SECONDS)
echo "pressure: $(value KESTRO-PRESSURE); the grower's scope: $(value KESTRO-GROWER-MEMORY) bytes"
[ "$seconds" -le 30 ] || fail "kestro --watch did not name org.example.Grower within 30 s: $watch_lines"
[ "$(value KESTRO-WATCH-STATUS)" = 0 ] || fail "kestro --watch ended with $(value KESTRO-WATCH-STATUS) on SIGTERM"
role=""
grep -qE '"grew_most":\{[^}]*"id":"org.example.Grower"' <<<"$watch_lines" && role="grew most"
grep -qE '"largest":\{[^}]*"id":"org.example.Grower"' <<<"$watch_lines" && role="${role:+$role, }largest"
[ -n "$role" ] || fail "the warning names org.example.Grower neither as grown most nor as largest: $watch_lines"

# The kernel ended two applications that outgrew their memory.max; kestro --watch
# named each within 5 s, the one whose scope was removed at once too.
closed_lines=$(grep -a 'KESTRO-CLOSED-LINE' "$work/console.txt" || true)
for name in Hungry Vanishing; do
    [ "$(value "KESTRO-$name-STATUS")" = 137 ] || fail "the $name grower ended with $(value "KESTRO-$name-STATUS"), not by SIGKILL"
    grep -qE 'oom_kill [1-9]' <<<"$(value "KESTRO-$name-EVENTS")" ||
        fail "the $name scope's memory.events counts no kill: $(value "KESTRO-$name-EVENTS")"
    [ "$(value "KESTRO-$name-TENTHS")" -le 50 ] ||
        fail "kestro --watch did not name org.example.$name within 5 s: $closed_lines"
    grep -qE "\{\"app\":\"org.example.$name\",\"event\":\"closed\",\"name\":\"org.example.$name\",\"reason\":\"oom-kill\",\"time\":\"[0-9T:-]+\"\}" <<<"$closed_lines" ||
        fail "no closed event for org.example.$name: $closed_lines"
done
[ "$(grep -c '"event":"closed"' <<<"$closed_lines")" = 2 ] || fail "other than two closed events: $closed_lines"
echo "kestro --watch named the closed applications after $(value KESTRO-Hungry-TENTHS) and $(value KESTRO-Vanishing-TENTHS) tenths of a second"

# kestro --optimise --app freed the page cache of that application alone.
cache_before=$(value KESTRO-CACHE-BEFORE) cache_after=$(value KESTRO-CACHE-AFTER)
app_report=$(sed -n '/KESTRO-APP-REPORT-BEGIN/,/KESTRO-APP-REPORT-END/p' "$work/console.txt")
[ "$(value KESTRO-CACHE-STATUS)" = 0 ] || fail "kestro --optimise --app exited with $(value KESTRO-CACHE-STATUS): $app_report"
[ "$cache_before" -ge $((20 * 1024 * 1024)) ] || fail "the cache scope held only $cache_before bytes"
[ $((cache_before - cache_after)) -ge $((15 * 1024 * 1024)) ] ||
    fail "the cache scope went from $cache_before to $cache_after bytes"
app_freed=$(sed -n 2p <<<"$app_report" | grep -oE '^Freed [0-9]+ MB' | grep -oE '[0-9]+') ||
    fail "the application's report opens with \"$(sed -n 2p <<<"$app_report")\""
near "$app_freed" "$(mb $((cache_before - cache_after)))" 2 ||
    fail "freed $app_freed MB, the scope dropped by $(mb $((cache_before - cache_after))) MB"
near "$(value KESTRO-FILLER-LATER)" "$(value KESTRO-FILLER-NOW)" $((1024 * 1024)) ||
    fail "another scope lost memory too: $(value KESTRO-FILLER-NOW) -> $(value KESTRO-FILLER-LATER) bytes"
# A unit another user owns is refused: exit 1, nothing freed.
other_report=$(sed -n '/KESTRO-OTHER-REPORT-BEGIN/,/KESTRO-OTHER-REPORT-END/p' "$work/console.txt")
[ "$(value KESTRO-OTHER-STATUS)" = 1 ] || fail "kestro --optimise --app on root's unit exited with $(value KESTRO-OTHER-STATUS)"
grep -q '^Nothing could be freed' <<<"$other_report" || fail "root's unit was not refused: $other_report"
echo "kestro --watch named org.example.Grower ($role) after $seconds s; --app freed $app_freed MB"

# kestro --pause froze the busy scope (the kernel says "frozen 1" and its process's
# CPU time stood still), --resume thawed it; root's scope and Kestro's own were refused.
[ "$(value KESTRO-PAUSE-STATUS)" = 0 ] || fail "kestro --pause exited with $(value KESTRO-PAUSE-STATUS): $(value KESTRO-PAUSE-SAID)"
[ "$(value KESTRO-PAUSE-EVENTS)" = "frozen 1" ] || fail "the paused scope's cgroup.events says $(value KESTRO-PAUSE-EVENTS)"
read -r paused_from paused_to <<<"$(value KESTRO-PAUSED-UTIME)"
[ "$paused_to" = "$paused_from" ] || fail "the paused process ran on: utime $paused_from -> $paused_to"
[ "$(value KESTRO-RESUME-STATUS)" = 0 ] || fail "kestro --resume exited with $(value KESTRO-RESUME-STATUS)"
[ "$(value KESTRO-RESUME-EVENTS)" = "frozen 0" ] || fail "the resumed scope's cgroup.events says $(value KESTRO-RESUME-EVENTS)"
read -r resumed_from resumed_to <<<"$(value KESTRO-RESUMED-UTIME)"
[ "$resumed_to" -gt "$resumed_from" ] || fail "the resumed process did not run: utime $resumed_from -> $resumed_to"
[ "$(value KESTRO-ROOT-PAUSE-STATUS)" = 1 ] || fail "kestro --pause of root's scope exited with $(value KESTRO-ROOT-PAUSE-STATUS)"
[ "$(value KESTRO-ROOT-EVENTS)" = "frozen 0" ] || fail "root's scope was frozen"
grep -q 'KESTRO-ROOT-PAUSE-SAID kestro: org.example.RootOwned cannot be paused: ' "$work/console.txt" ||
    fail "the refusal gave no reason: $(value KESTRO-ROOT-PAUSE-SAID)"
[ "$(value KESTRO-OWN-PAUSE-STATUS)" = 1 ] || fail "kestro --pause of its own scope exited with $(value KESTRO-OWN-PAUSE-STATUS)"
echo "paused: utime stood at $paused_from; resumed: $resumed_from -> $resumed_to"

echo "PASS: freed $freed MB on a cgroup-v2 kernel ($version); kestro --top lists both hand-made units"
