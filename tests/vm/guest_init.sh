#!/opt/bin/sh
# /init of the guest: a cgroup-v2 tree laid out as systemd delegates it to uid 1000,
# page cache filled from one of that user's scopes, then kestro --optimise run as the
# user from another scope. Every line the host checks starts with "KESTRO-".
export PATH=/opt/bin:/sbin:/usr/sbin:/bin:/usr/bin
mkdir -p /proc /sys /dev /mnt /tmp /etc
chmod 1777 /tmp # the user writes there, as on any system
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
modprobe virtio_pci
modprobe virtio_blk
modprobe crc32c_generic
modprobe ext4
mount -t ext4 -o ro /dev/vda /mnt || echo "KESTRO-ERROR no disk"
mount -t cgroup2 none /sys/fs/cgroup || echo "KESTRO-ERROR no cgroup2"

printf 'root:x:0:0::/root:/opt/bin/sh\nuser:x:1000:1000::/tmp:/opt/bin/sh\n' > /etc/passwd
printf 'root:x:0:\nuser:x:1000:\n' > /etc/group

C=/sys/fs/cgroup
U=$C/user.slice/user-1000.slice/user@1000.service
for g in $C $C/user.slice $C/user.slice/user-1000.slice $U $U/app.slice; do
    mkdir -p $g
    echo +memory > $g/cgroup.subtree_control
done
mkdir -p $U/session.slice $U/app.slice/filler.scope $U/app.slice/kestro.scope
# What systemd hands the user: the service's folder with three of its files, and
# everything under the slices its manager makes.
chown 1000:1000 $U $U/cgroup.procs $U/cgroup.subtree_control $U/cgroup.threads
chown -R 1000:1000 $U/app.slice $U/session.slice

# Page cache charged to the filler scope, by a process of the user's.
sh -c "echo \$\$ > $U/app.slice/filler.scope/cgroup.procs; exec su -s /opt/bin/sh -c 'cat /mnt/big > /dev/null' user"
sync
echo "KESTRO-FILLER-BEFORE $(cat $U/app.slice/filler.scope/memory.current)"
echo "KESTRO-APP-BEFORE $(cat $U/app.slice/memory.current)"

grep -E '^(MemFree|MemAvailable):' /proc/meminfo | sed 's/^/KESTRO-MEMINFO-BEFORE /'
echo "KESTRO-REPORT-BEGIN"
sh -c "echo \$\$ > $U/app.slice/kestro.scope/cgroup.procs; exec su -s /opt/bin/sh -c '/opt/lib/ld-linux-x86-64.so.2 --library-path /opt/lib /opt/kestro --optimise --verbose' user"
status=$?
echo "KESTRO-REPORT-END"
echo "KESTRO-STATUS $status"
echo "KESTRO-FILLER-AFTER $(cat $U/app.slice/filler.scope/memory.current)"
echo "KESTRO-APP-AFTER $(cat $U/app.slice/memory.current)"
grep -E '^(MemFree|MemAvailable):' /proc/meminfo | sed 's/^/KESTRO-MEMINFO-AFTER /'

# What the user does not own stays refused to the user.
for f in $C/memory.reclaim $U/memory.reclaim; do
    if [ -e $f ]; then
        if su -s /opt/bin/sh -c "echo 1048576 > $f" user 2>/dev/null; then
            echo "KESTRO-WRITABLE $f"
        else
            echo "KESTRO-REFUSED $f $(stat -c %u $f)"
        fi
    else
        echo "KESTRO-ABSENT $f"
    fi
done
# Two applications as a desktop starts them, each a unit of the user's app.slice
# holding 8 MB it wrote to /tmp, and kestro --top --json run by the user.
ALPHA='app-gnome-org.example.Alpha-101.scope'
BETA='app-org.example.Beta\x2dtool@202.service'
for unit in "$ALPHA" "$BETA"; do
    mkdir -p "$U/app.slice/$unit"
    chown -R 1000:1000 "$U/app.slice/$unit"
    sh -c "echo \$\$ > '$U/app.slice/$unit/cgroup.procs'; exec su -s /opt/bin/sh -c 'dd if=/dev/zero of=/tmp/\$\$ bs=1M count=8 2>/dev/null' user"
    sh -c "echo \$\$ > '$U/app.slice/$unit/cgroup.procs'; exec su -s /opt/bin/sh -c 'exec sleep 600' user" &
done
# Both sleepers are in their units before the list is read.
for unit in "$ALPHA" "$BETA"; do
    while [ -z "$(cat "$U/app.slice/$unit/cgroup.procs")" ]; do sleep 0.1; done
done
echo "KESTRO-ALPHA-BEFORE $(cat "$U/app.slice/$ALPHA/memory.current")"
echo "KESTRO-BETA-BEFORE $(cat "$U/app.slice/$BETA/memory.current")"
echo "KESTRO-TOP $(sh -c "echo \$\$ > $U/app.slice/kestro.scope/cgroup.procs; exec su -s /opt/bin/sh -c '/opt/lib/ld-linux-x86-64.so.2 --library-path /opt/lib /opt/kestro --top 20 --json' user")"
echo "KESTRO-ALPHA-AFTER $(cat "$U/app.slice/$ALPHA/memory.current")"
echo "KESTRO-BETA-AFTER $(cat "$U/app.slice/$BETA/memory.current")"

# Memory running low in one application: a program of the test's own in an app scope
# whose memory.high is well under what it allocates, so the kernel throttles it and
# the pressure rises. kestro --watch, started before it, names it.
GROWER='app-gnome-org.example.Grower-303.scope'
mkdir -p "$U/app.slice/$GROWER"
echo 48M > "$U/app.slice/$GROWER/memory.high"
echo 256M > "$U/app.slice/$GROWER/memory.max"
chown -R 1000:1000 "$U/app.slice/$GROWER"
sh -c "echo \$\$ > $U/app.slice/kestro.scope/cgroup.procs; exec su -s /opt/bin/sh -c 'exec /opt/lib/ld-linux-x86-64.so.2 --library-path /opt/lib /opt/kestro --watch --json > /tmp/watch.out 2>&1' user" &
watch=$!
sleep 2
sh -c "echo \$\$ > '$U/app.slice/$GROWER/cgroup.procs'; exec su -s /opt/bin/sh -c 'exec /opt/lib/ld-linux-x86-64.so.2 --library-path /opt/lib /opt/kestro-memory-grower 40 10 /tmp/grower.ready' user" &
grower=$!
tenths=0
while [ $tenths -lt 600 ] && ! grep -q '"id":"org.example.Grower"' /tmp/watch.out; do
    sleep 0.1
    tenths=$((tenths + 1))
done
echo "KESTRO-WATCH-SECONDS $((tenths / 10))"
echo "KESTRO-GROWER-MEMORY $(cat "$U/app.slice/$GROWER/memory.current")"
grep '^some' /proc/pressure/memory | sed 's/^/KESTRO-PRESSURE /'
kill -TERM $watch
wait $watch
echo "KESTRO-WATCH-STATUS $?"
sed 's/^/KESTRO-WATCH-LINE /' /tmp/watch.out
kill -KILL $grower
wait $grower

# Applications the kernel ends: a program of the test's own in an app scope whose
# memory.max it outgrows. kestro --watch, started before, names each within 5 s of
# its end: one whose scope stays (no systemd here to remove it), and one whose scope
# is removed at once, as systemd removes a unit whose last process ended.
sh -c "echo \$\$ > $U/app.slice/kestro.scope/cgroup.procs; exec su -s /opt/bin/sh -c 'exec /opt/lib/ld-linux-x86-64.so.2 --library-path /opt/lib /opt/kestro --watch --json > /tmp/closed.out 2> /tmp/closed.err' user" &
watch=$!
while [ ! -s /tmp/closed.err ]; do sleep 0.1; done # its first tick has read the counts
for name in Hungry Vanishing; do
    scope="app-gnome-org.example.$name-808.scope"
    mkdir -p "$U/app.slice/$scope"
    echo 24M > "$U/app.slice/$scope/memory.max"
    chown -R 1000:1000 "$U/app.slice/$scope"
    sh -c "echo \$\$ > '$U/app.slice/$scope/cgroup.procs'; exec su -s /opt/bin/sh -c 'exec /opt/lib/ld-linux-x86-64.so.2 --library-path /opt/lib /opt/kestro-memory-grower 8 10 /tmp/$name.ready' user" &
    wait $!
    echo "KESTRO-$name-STATUS $?"
    echo "KESTRO-$name-EVENTS $(grep -E '^oom_(group_)?kill' "$U/app.slice/$scope/memory.events" | tr '\n' ' ')"
    [ $name = Vanishing ] && rmdir "$U/app.slice/$scope"
    tenths=0
    while [ $tenths -lt 100 ] && ! grep -q "\"app\":\"org.example.$name\"" /tmp/closed.out; do
        sleep 0.1
        tenths=$((tenths + 1))
    done
    echo "KESTRO-$name-TENTHS $tenths"
done
kill -TERM $watch
wait $watch
sed 's/^/KESTRO-CLOSED-LINE /' /tmp/closed.out

# One application's memory freed alone: page cache charged to an app scope of the
# user's, kestro --optimise --app run as the user from its own scope.
CACHE='app-org.example.Cache-404.scope'
mkdir -p "$U/app.slice/$CACHE"
chown -R 1000:1000 "$U/app.slice/$CACHE"
sh -c "echo \$\$ > '$U/app.slice/$CACHE/cgroup.procs'; exec su -s /opt/bin/sh -c 'cat /mnt/big > /dev/null' user"
sync
echo "KESTRO-CACHE-BEFORE $(cat "$U/app.slice/$CACHE/memory.current")"
echo "KESTRO-FILLER-NOW $(cat $U/app.slice/filler.scope/memory.current)"
echo "KESTRO-APP-REPORT-BEGIN"
sh -c "echo \$\$ > $U/app.slice/kestro.scope/cgroup.procs; exec su -s /opt/bin/sh -c '/opt/lib/ld-linux-x86-64.so.2 --library-path /opt/lib /opt/kestro --optimise --app org.example.Cache' user"
status=$?
echo "KESTRO-APP-REPORT-END"
echo "KESTRO-CACHE-STATUS $status"
echo "KESTRO-CACHE-AFTER $(cat "$U/app.slice/$CACHE/memory.current")"
echo "KESTRO-FILLER-LATER $(cat $U/app.slice/filler.scope/memory.current)"

# A unit in the user's app.slice that another user (root) owns is refused.
OTHER='app-org.example.Other-505.scope'
mkdir -p "$U/app.slice/$OTHER"
echo "KESTRO-OTHER-REPORT-BEGIN"
sh -c "echo \$\$ > $U/app.slice/kestro.scope/cgroup.procs; exec su -s /opt/bin/sh -c '/opt/lib/ld-linux-x86-64.so.2 --library-path /opt/lib /opt/kestro --optimise --app org.example.Other' user"
status=$?
echo "KESTRO-OTHER-REPORT-END"
echo "KESTRO-OTHER-STATUS $status"

# An application paused and resumed: a busy loop in an app scope of the user's, paused
# by kestro --pause run as the user from its own scope, then resumed with --resume.
kestro_as_user() {
    sh -c "echo \$\$ > $U/app.slice/kestro.scope/cgroup.procs; exec su -s /opt/bin/sh -c '/opt/lib/ld-linux-x86-64.so.2 --library-path /opt/lib /opt/kestro $*' user"
}
BUSY='app-org.example.Busy-606.scope'
mkdir -p "$U/app.slice/$BUSY"
chown -R 1000:1000 "$U/app.slice/$BUSY"
sh -c "echo \$\$ > '$U/app.slice/$BUSY/cgroup.procs'; exec su -s /opt/bin/sh -c 'while :; do :; done' user" &
while [ -z "$(cat "$U/app.slice/$BUSY/cgroup.procs")" ]; do sleep 0.1; done
busy=$(head -n 1 "$U/app.slice/$BUSY/cgroup.procs")
utime() { cut -d' ' -f14 /proc/$busy/stat; }
# Waits up to 10 s for the scope's "frozen" line to read $1.
frozen_is() {
    n=0
    while [ $n -lt 100 ] && ! grep -q "^frozen $1" "$U/app.slice/$BUSY/cgroup.events"; do sleep 0.1; n=$((n + 1)); done
    grep '^frozen' "$U/app.slice/$BUSY/cgroup.events"
}
sleep 1
kestro_as_user --pause org.example.Busy > /tmp/pause.out 2>&1
echo "KESTRO-PAUSE-STATUS $?"
sed 's/^/KESTRO-PAUSE-SAID /' /tmp/pause.out
echo "KESTRO-PAUSE-EVENTS $(frozen_is 1)"
first=$(utime); sleep 1; echo "KESTRO-PAUSED-UTIME $first $(utime)"
kestro_as_user --resume org.example.Busy > /tmp/resume.out 2>&1
echo "KESTRO-RESUME-STATUS $?"
echo "KESTRO-RESUME-EVENTS $(frozen_is 0)"
first=$(utime); sleep 1; echo "KESTRO-RESUMED-UTIME $first $(utime)"
kill -KILL $busy
# Root's scope in the user's app.slice, and Kestro's own, are refused.
ROOTS='app-org.example.RootOwned-707.scope'
mkdir -p "$U/app.slice/$ROOTS"
kestro_as_user --pause org.example.RootOwned > /tmp/root.out 2>&1
echo "KESTRO-ROOT-PAUSE-STATUS $?"
sed 's/^/KESTRO-ROOT-PAUSE-SAID /' /tmp/root.out
echo "KESTRO-ROOT-EVENTS $(grep '^frozen' "$U/app.slice/$ROOTS/cgroup.events")"
kestro_as_user --pause kestro > /tmp/own.out 2>&1
echo "KESTRO-OWN-PAUSE-STATUS $?"
sed 's/^/KESTRO-OWN-PAUSE-SAID /' /tmp/own.out
echo "KESTRO-DONE"
sync
poweroff -f
