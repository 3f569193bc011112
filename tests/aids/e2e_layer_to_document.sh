#!/bin/bash
# A layer dragged into another document in the real program (1920 x 1080,
# fresh HOME, default hot keys), in one program start at 100 %: a stroke in
# the first document, Ctrl+N for a second one, back to the first by its tab;
# the move tool (V) drags the layer onto the second document's tab and rests
# there: the second document comes up, and the release copies the layer into
# it at the stroke's place; one undo there removes the copy, and the first
# document shows its stroke where it was before the drag.
# Usage: e2e_layer_to_document.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

key() { xdotool mousemove 960 540; sleep 0.3; hold_chord "$1"; sleep 1; away; }
# The document tabs of the menu bar at 1920 x 1080: the first and the second.
tab1_x=470 tab2_x=630 tab_y=10
click_tab() { xdotool mousemove "$1" "$tab_y"; sleep 0.3; xdotool mousedown 1; sleep 0.3; xdotool mouseup 1; sleep 1; away; }

start_to_canvas
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
hold_key End
sleep 0.6
shot page
canvas_centre page || fail "no canvas found"
echo "canvas centre $cx $cy"

# A short stroke left of the centre, in document 1.
line_stroke $((cx - 120)) "$cy" $((cx - 60)) "$cy" 12 1.5
away
stroke_at() { painted_near "$1" $((cx - 90)) "$cy"; }
no_stroke() { ! stroke_at "$1"; }
until_shot painted stroke_at painted || fail "the stroke was not painted"

# Document 2, blank; then back to document 1 by its tab.
key ctrl+n
key Return
until_shot second no_stroke second || fail "no blank second document"
click_tab "$tab1_x"
until_shot first stroke_at first || fail "the first tab did not bring the first document back"

# The move tool drags the layer up onto the second tab and rests there
# (the tab is looked at after the pointer rested 0.3 s), then the release
# over the canvas copies it in.
xdotool mousemove "$cx" $((cy + 100))
sleep 0.3
hold_key v
sleep 0.5
xdotool mousedown 1
sleep 0.3
for i in 1 2 3 4 5; do xdotool mousemove $((cx + 10 * i)) $((cy + 100 + 5 * i)); sleep 0.1; done
fx=$((cx + 50)) fy=$((cy + 125))
for i in $(seq 1 10); do
  xdotool mousemove $((fx + (tab2_x - fx) * i / 10)) $((fy + (tab_y - fy) * i / 10))
  sleep 0.08
done
sleep 4
shot held
xdotool mousemove $((cx - 300)) $((cy - 200))
sleep 1
xdotool mouseup 1
sleep 1
away
until_shot copied stroke_at copied || { xdotool mouseup 1; fail "the layer was not copied into the second document"; }

# One undo in document 2 removes the copy.
key ctrl+z
until_shot undone no_stroke undone || fail "one undo did not remove the copy"

# Document 1 shows its stroke where it was before the drag.
click_tab "$tab1_x"
until_shot source stroke_at source || fail "the source layer is not back where it started"
close_program
echo "ok"
