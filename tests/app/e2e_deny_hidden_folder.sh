#!/bin/bash
# The refusal of the brush in the real program (1920 x 1080, fresh HOME):
# a new folder from the layers panel and a new layer inside it, an orange
# stroke on that layer; the folder's eye hides it, and over the canvas the
# pointer then carries the refusal mark (black on the white canvas, left of
# the drawn pointer, where nothing is drawn while the brush may paint). A
# stroke across the canvas changes nothing: with the folder shown again the
# first stroke is back and the second one's path is white. Then the brushes
# panel's hot-key button: the yellow banner asks for the brush's hot key
# until Escape.
# Usage: e2e_deny_hidden_folder.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.3; }
# The count of pixels of the region of screenshot NAME darker than grey 100.
dark_pixels() {  # name geometry
  convert "$work/$1.png" -crop "$2" +repage -colorspace Gray -threshold 40% -negate \
    -format "%[fx:int(mean*w*h+0.5)]" info:
}
# The region of screenshot NAME is white to the last pixel.
all_white() {  # name geometry
  [ "$(convert "$work/$1.png" -crop "$2" +repage -colorspace Gray -format "%[fx:minima]" info:)" = 1 ]
}
# The refusal mark is 20 pixels square, centred on the pointer at (MX, MY);
# the drawn pointer lies right of and below its hot spot, so the mark's left
# part (8 pixels wide) shows alone.
MX=900 MY=650
mark_region="8x20+$((MX - 10))+$((MY - 10))"
marked() { [ "$(dark_pixels "$1" "$mark_region")" -ge 6 ]; }
unmarked() { [ "$(dark_pixels "$1" "$mark_region")" = 0 ]; }
# The move that brings the pointer there starts below and right of it: a
# frame drawn on the way, with the pointer still short of (MX, MY), then
# puts neither its outline into the mark's region nor into pointer_here's.
hover() { xdotool mousemove $((MX + 30)) $((MY + 30)); sleep 0.2; xdotool mousemove "$MX" "$MY"; sleep 0.3; }
# The drawn pointer's outline is on screen at (MX, MY): the frame is one
# drawn after the pointer came there.
pointer_here() { [ "$(dark_pixels "$1" "7x10+$MX+$((MY + 2))")" -ge 3 ]; }

start_to_canvas
shot start
# ---- The layers panel -----------------------------------------------------------
# The dock column's panels are 300 wide at the right edge.
wx=1620
item=$(layers_blend_item_y start)
[ -n "$item" ] || fail "no blend item found in the right column"
list_y=$((item - 31 + 85)) row=40 bottom_y=1062
listbox="280x160+$((wx + 6))+$list_y"

# ---- A folder, a layer in it, an orange stroke ------------------------------------
click $((wx + 34)) $bottom_y          # new folder
away
until_changed folder start "$listbox" 20 || fail "the folder button added no row"
click $((wx + 14)) $bottom_y          # new layer: into the open current folder
away
until_changed inner folder "$listbox" 20 || fail "the new layer button added no row"
line_stroke 800 400 1100 400 20 1
away
until_shot painted orange_near painted 950 400 || fail "the stroke in the shown folder did not paint"
hover
until_shot may_paint pointer_here may_paint || fail "the pointer is not drawn at $MX $MY"
unmarked may_paint || fail "a refusal mark while the brush may paint: $(dark_pixels may_paint "$mark_region") dark pixels"

# ---- The folder hidden: the mark, and a stroke that paints nothing ------------------
click $((wx + 12)) $((list_y + row / 2))   # the folder's eye
away
until_shot hidden all_white hidden 320x20+790+390 || fail "hiding the folder left the stroke on screen"
hover
until_shot refused marked refused ||
  fail "no refusal mark under the pointer: $(dark_pixels refused "$mark_region") dark pixels"
line_stroke 800 600 1100 600 20 1
hover
until_shot refused_after eval 'pointer_here refused_after && marked refused_after' ||
  fail "the mark went away after the refused stroke"

# ---- Shown again: the first stroke is back, the second was never painted ------------
click $((wx + 12)) $((list_y + row / 2))
away
until_shot shown orange_near shown 950 400 || fail "showing the folder again did not bring the stroke back"
sleep 1
shot shown
all_white shown 320x20+790+590 || fail "the refused stroke painted: the strip of its path is not white"

# ---- The brush's hot key: the banner above the panel's button ------------------------
# The brushes panel's bottom row, right end: search, hot key, view.
yellow() {  # name: pixels of the banner's yellow in the bottom left part of the screen
  convert "$work/$1.png" -crop 700x200+0+880 +repage -fill black +opaque "rgb(255,215,93)" \
    -colorspace Gray -format "%[fx:int(mean*w*h+0.5)]" info:
}
[ "$(yellow shown)" = 0 ] || fail "yellow in the brushes panel before the hot-key button"
click 262 1063
xdotool mousemove 900 800
banner() { [ "$(yellow "$1")" -ge 1500 ]; }
until_shot brush_key banner brush_key || fail "no hot-key banner: $(yellow brush_key) yellow pixels"
hold_key Escape
until_shot brush_key_done eval '[ "$(yellow brush_key_done)" = 0 ]' || fail "Escape left the banner"
close_program
echo "ok: refusal mark, no paint in the hidden folder, brush hot-key banner"
