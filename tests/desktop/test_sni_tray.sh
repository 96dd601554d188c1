#!/usr/bin/env bash
# On a StatusNotifierItem desktop (a real watcher and host on a private session
# bus), minimising registers one item whose tooltip carries "Kestro" and the
# memory figures and whose menu offers Quit; activating the item restores the
# window and removes the item; the menu's Quit ends Kestro.
if [ -z "${KESTRO_SNI_BUS:-}" ]; then
  KESTRO_SNI_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
start_desktop

start_status_notifier_host

program=$(stage_program kestro)
KESTRO_FIRST_PAINT_LOG="$TEST_TMP/first_paint" "$program" >"$TEST_TMP/kestro.log" 2>&1 &
pid=$!
DESKTOP_PIDS+=($pid)
window=$(wait_for_window Kestro)
wait_until 20 "[ -s '$TEST_TMP/first_paint' ]" || fail "the main window was never painted"
[ -z "$(items)" ] || fail "an item is registered before minimising"

xdotool windowminimize "$window"
wait_until 10 "[ -n \"\$(items)\" ]" || fail "minimising registered no item"
wait_until 5 "! xdotool search --onlyvisible --pid $pid | grep -qx $window" || fail "the window is still shown"
count=$(items | wc -l)
[ "$count" -eq 1 ] || fail "expected one item, found $count: $(items)"
item=$(items)
service=${item%%/*}
path=/${item#*/}
[ "$path" = "/$item" ] && path=/StatusNotifierItem
log "item $service $path"

item_call() { dbus-send --session --print-reply --dest="$service" "$path" "$@"; }
item_property() { item_call org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem "string:$1"; }

# The tooltip: "Kestro", then the memory in use, the total and the per cent; the
# figures come with the next refresh after the hiding.
figures='[0-9]+([.,][0-9])? (MB|GB) [a-z]+ [0-9]+([.,][0-9])? (MB|GB) \([0-9]+ %\)'
deadline=$((SECONDS + 10))
until tooltip=$(item_property ToolTip) && grep -Eq "$figures" <<<"$tooltip"; do
  [ $SECONDS -lt $deadline ] || fail "the tooltip lacks the figures: $tooltip"
  sleep 0.1 # between looks
done
printf '%s\n' "$tooltip" >"$TEST_TMP/tooltip.txt"
grep -q 'string "Kestro' <<<"$tooltip" || fail "the tooltip lacks Kestro: $tooltip"

# The menu, over com.canonical.dbusmenu: Show, Optimize and Quit (in Spanish at first start).
menu=$(item_property Menu | grep -o 'object path "[^"]*"' | sed 's/^object path "//; s/"$//')
[ -n "$menu" ] || fail "the item has no menu"
layout=$(dbus-send --session --print-reply --dest="$service" "$menu" com.canonical.dbusmenu.GetLayout \
  int32:0 int32:-1 array:string:)
printf '%s\n' "$layout" >"$TEST_TMP/layout.txt"
for label in Mostrar Optimizar Salir; do
  grep -q "string \"$label\"" <<<"$layout" || fail "the menu lacks $label"
done
# The id of the Quit entry: the last int32 before its label.
quit_id=$(awk '/int32 [0-9]+/ { for (i = 1; i <= NF; i++) if ($i == "int32") id = $(i + 1) } /string "Salir"/ { print id; exit }' \
  "$TEST_TMP/layout.txt")
[ -n "$quit_id" ] || fail "no id for the Quit entry"
log "menu $menu, Quit is entry $quit_id"

# Activate: the window comes back and the item goes.
item_call org.kde.StatusNotifierItem.Activate int32:0 int32:0 >/dev/null
wait_until 10 "xdotool search --onlyvisible --pid $pid | grep -qx $window" || fail "Activate did not restore the window"
wait_until 10 "[ -z \"\$(items)\" ]" || fail "the item stayed after Activate"
xprop -id "$window" _NET_WM_STATE | grep -q HIDDEN && fail "the window came back minimised"

# Minimise again, then Quit from the menu: Kestro ends.
xdotool windowminimize "$window"
wait_until 10 "[ -n \"\$(items)\" ]" || fail "the second minimise registered no item"
item=$(items)
service=${item%%/*}
menu=$(item_property Menu | grep -o 'object path "[^"]*"' | sed 's/^object path "//; s/"$//')
dbus-send --session --print-reply --dest="$service" "$menu" com.canonical.dbusmenu.GetLayout int32:0 int32:-1 array:string: >/dev/null
dbus-send --session --print-reply --dest="$service" "$menu" com.canonical.dbusmenu.Event \
  "int32:$quit_id" string:clicked variant:int32:0 uint32:0 >/dev/null
wait_until 10 "! kill -0 $pid" || fail "the menu's Quit did not end Kestro"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "Kestro ended with status $status"
log "PASS"
