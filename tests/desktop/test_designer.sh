#!/usr/bin/env bash
# The designer on a real desktop: it opens a copy of the main window's form, a
# real click selects the Optimizar button, a real click on a style preview gives
# that style to it, Ctrl+S saves the form, and the saved faces load as the
# windows load them: new faces for that button, the same for the others.
# Set KESTRO_SCREENSHOT_DIR to keep the screenshots.
source "$(dirname "$0")/lib.sh"
start_desktop

SOURCE_DIR=${KESTRO_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
FORM="$TEST_TMP/frmindex.kfm"
cp "$SOURCE_DIR/forms/frmindex.kfm" "$FORM"
"$KESTRO_BIN_DIR/kestro-form-faces" "$FORM" >"$TEST_TMP/before.txt" || fail "the form does not load before the test"

designer=$(stage_program kestro-designer)
if [ -d "$KESTRO_BIN_DIR/themes" ]; then
  cp -r "$KESTRO_BIN_DIR/themes" "$(dirname "$designer")/"
else
  mkdir -p "$(dirname "$designer")/themes" && cp "$SOURCE_DIR"/themes/*.qdl "$(dirname "$designer")/themes/"
fi
"$designer" "$FORM" >"$TEST_TMP/designer.log" 2>&1 &
DESKTOP_PIDS+=($!)
window=$(wait_for_window "frmindex.kfm - Kestro Designer")
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
log "window $window"

keep_screenshot() {
  screenshot "$TEST_TMP/$1.png" "$window"
  if [ -n "${KESTRO_SCREENSHOT_DIR:-}" ]; then
    mkdir -p "$KESTRO_SCREENSHOT_DIR" && cp "$TEST_TMP/$1.png" "$KESTRO_SCREENSHOT_DIR/designer-$1.png"
  fi
}
# Bounding box WxH+X+Y of the pixels of one colour in an image.
box_of_colour() {
  convert "$1" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" -format '%@' info:
}
box_field() { # box field(w|h|x|y)
  local box=$1
  case $2 in
    w) echo "${box%%x*}" ;;
    h) box=${box#*x}; echo "${box%%+*}" ;;
    x) box=${box#*+}; echo "${box%%+*}" ;;
    y) echo "${box##*+}" ;;
  esac
}

# The form preview is the one area in the form colour; the page's folder text and
# file list are the white areas to the right of it, above the previews. The page
# loads its first theme file on its first tick: the screenshot is taken again
# until it shows them.
find_style_page() {
  keep_screenshot opened
  form_box=$(box_of_colour "$TEST_TMP/opened.png" "#FCFCFD")
  FORM_X=$(box_field "$form_box" x) FORM_Y=$(box_field "$form_box" y)
  form_right=$((FORM_X + $(box_field "$form_box" w)))
  convert "$TEST_TMP/opened.png" -crop "x190+${form_right}+0" +repage "$TEST_TMP/page.png"
  white_box=$(box_of_colour "$TEST_TMP/page.png" "#FFFFFF")
  white_width=$(box_field "$white_box" w)
  [ "$white_width" -ge 440 ] && [ "$white_width" -le 452 ]
}
deadline=$((SECONDS + 20))
until find_style_page; do
  [ $SECONDS -lt $deadline ] || fail "no style page found (white area $white_box)"
  sleep 0.2 # between screenshots
done
log "form preview $form_box"
PAGE_X=$((form_right + $(box_field "$white_box" x) - 8))
PAGE_Y=$(($(box_field "$white_box" y) - 16))
log "style page at $PAGE_X,$PAGE_Y"

# cmd_optimizar sits at 5400,3960 twips and is 1935 x 375 (129 x 25 pixels).
BUTTON_X=$((FORM_X + 360)) BUTTON_Y=$((FORM_Y + 264))
button_before=$(pixel_of "$window" $((BUTTON_X + 20)) $((BUTTON_Y + 12)))
xdotool mousemove --window "$window" $((BUTTON_X + 64)) $((BUTTON_Y + 12)) click 1
selection_frame() {
  handle=$(pixel_of "$window" $((BUTTON_X - 3)) $((BUTTON_Y - 3)))
  [ "${handle^^}" = "#3DA5FF" ]
}
deadline=$((SECONDS + 10))
until selection_frame; do
  [ $SECONDS -lt $deadline ] || { keep_screenshot selected; fail "no selection frame around the button ($handle)"; }
  sleep 0.1 # between looks
done
keep_screenshot selected

# Style 2 of the page's grid: the third preview of the first row.
PREVIEW_X=$((PAGE_X + (135 + 120 + 2 * 1385 + 667) / 15))
PREVIEW_Y=$((PAGE_Y + (2280 + 120 + 150) / 15))
xdotool mousemove --window "$window" "$PREVIEW_X" "$PREVIEW_Y"
keep_screenshot hover
xdotool mousedown 1
xdotool mouseup 1
wait_for_window 'frmindex.kfm\* - Kestro Designer' 10 >/dev/null
# The title says the form changed; the new faces follow with the next paint.
deadline=$((SECONDS + 10))
while button_after=$(pixel_of "$window" $((BUTTON_X + 20)) $((BUTTON_Y + 12))); [ "$button_before" = "$button_after" ]; do
  [ $SECONDS -lt $deadline ] || { keep_screenshot applied; fail "the button in the designer did not change"; }
  sleep 0.1 # between looks
done
keep_screenshot applied
log "button face $button_before before, $button_after after"

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key ctrl+s
wait_for_window "frmindex.kfm - Kestro Designer" 10 >/dev/null
keep_screenshot saved

"$KESTRO_BIN_DIR/kestro-form-faces" "$FORM" >"$TEST_TMP/after.txt" || fail "the saved form does not load"
log "before: $(grep '^cmd_optimizar' "$TEST_TMP/before.txt")"
log "after:  $(grep '^cmd_optimizar' "$TEST_TMP/after.txt")"
grep -q '^cmd_optimizar file=3 style=2 cords=1935,375,' "$TEST_TMP/after.txt" || fail "the saved button has not style 2 of the fourth file"
grep -q '^cmd_optimizar .* face1=129x25:.* face2=129x25:.* face3=129x25:' "$TEST_TMP/after.txt" || fail "the saved faces are not at the button's size"
[ "$(grep '^cmd_optimizar' "$TEST_TMP/before.txt" | grep -o 'face1=[^ ]*')" != \
  "$(grep '^cmd_optimizar' "$TEST_TMP/after.txt" | grep -o 'face1=[^ ]*')" ] || fail "the saved faces are the old ones"
diff <(grep -v '^cmd_optimizar' "$TEST_TMP/before.txt") <(grep -v '^cmd_optimizar' "$TEST_TMP/after.txt") \
  || fail "the other buttons changed"
grep -q '^control ProgressBar_usada VistaProg 360 2280 6735 225$' "$FORM" || fail "the gauges were not kept"

# Nothing unsaved: the window closes without a question.
xdotool key ctrl+q
wait_until 10 "! xdotool search --onlyvisible --name 'Kestro Designer' >/dev/null" || fail "the designer did not close"
log "PASS"
