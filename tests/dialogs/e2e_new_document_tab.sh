#!/bin/bash
# Tab between the fields of the new-document and canvas size windows in the
# real program (1920 x 1080, fresh HOME): Ctrl+N, a click into the width
# field, "1200", Tab, "800", Return make a white document of exactly
# 1200 x 800 pixels, shown at 100 %. Then Image > Canvas size, a click into
# its width field, "600", Tab, "500", Return cut the canvas to 600 x 500.
# Usage: e2e_new_document_tab.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/../ui/menu_bar_lib.sh"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

# The length of the white run through (x, y) along the row (axis x) or
# the column (axis y) of screenshot name.
white_run() {  # name axis x y
  local crop at
  if [ "$2" = x ]; then crop="1920x1+0+$4"; at=$3; else crop="1x1080+$3+0"; at=$4; fi
  convert "$work/$1.png" -crop "$crop" +repage -depth 8 txt:- | grep -v '^#' |
    sed 's/^\([0-9]*\),\([0-9]*\):.*#\([0-9A-F]\{6\}\).*/\1 \2 \3/' |
    awk -v axis="$2" -v at="$at" '
      { p = (axis == "x") ? $1 : $2; white[p] = ($3 == "FFFFFF") }
      END { if (!white[at]) { print 0; exit }
            lo = at; while (white[lo - 1]) lo--
            hi = at; while (white[hi + 1]) hi++
            print hi - lo + 1 }'
}
# The white canvas through the screen's centre is w x h in screenshot name.
canvas_is() {  # name w h
  [ "$(white_run "$1" x 960 540)" = "$2" ] && [ "$(white_run "$1" y 960 540)" = "$3" ]
}
canvas_size() { echo "$(white_run "$1" x 960 540) x $(white_run "$1" y 960 540)"; }
click_at() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.5; }

start_to_canvas
find_titles

# ---- New document: width, Tab, height, Return -------------------------------
xdotool mousemove 960 540
sleep 0.2
shot before_new
xdotool key ctrl+n
# The window comes over the canvas at (200, 200), its width field at
# (330, 290), its height field 30 below.
until_changed dialog before_new "400x360+200+200" || fail "Ctrl+N showed no window"
click_at 360 299
xdotool type --delay 80 1200
sleep 0.3
shot width_typed
xdotool key Tab
sleep 0.5
shot tabbed
xdotool type --delay 80 800
sleep 0.3
shot height_typed
xdotool key Return
away
# The field taking text is drawn in the light colour: the width before
# Tab, the height after it.
taking() { [ "$(pixel "$1" 385 "$2")" = "$(pixel width_typed 385 305)" ]; }
! taking width_typed 335 || fail "the height field took text before Tab"
taking tabbed 335 || fail "Tab did not move the typing to the height field"
! taking tabbed 305 || fail "the width field still took text after Tab"
made() { canvas_is "$1" 1200 800; }
until_shot made made made || fail "Return made no 1200 x 800 canvas: it shows $(canvas_size made)"
echo "new canvas $(canvas_size made)"

# ---- Canvas size: width, Tab, height, Return ---------------------------------
click "${tx[2]}" 10
click $((tx[2] + 30)) 109
away
shot canvas_size_window
# The window across the middle (x 782); its width field 128 units in, at y
# 60 of the window, the window's top found from its unit list's frame.
column() { convert "$work/$1.png" -crop 1x400+782+0 +repage -depth 8 txt:- | grep -v '^#' | grep -o '#[0-9A-F]\{6\}'; }
top=$(paste <(column made) <(column canvas_size_window) | awk 'NR > 40 && $1 != $2 { print NR - 1; exit }')
[ -n "$top" ] || fail "Image > Canvas size showed no window"
echo "canvas size window from y $top"
click_at $((782 + 158)) $((top + 69))
xdotool type --delay 80 600
xdotool key Tab
sleep 0.3
xdotool type --delay 80 500
sleep 0.3
shot size_typed
xdotool key Return
away
cut() { canvas_is "$1" 600 500; }
until_shot cut cut cut || fail "Return left the canvas $(canvas_size cut), not 600 x 500"
echo "canvas cut to $(canvas_size cut)"
close_program
echo "PASS"
