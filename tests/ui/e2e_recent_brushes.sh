#!/bin/bash
# The recent-brush strip and a quick window in the real program (1920 x 1080,
# fresh HOME): a stroke with the pencil puts it in the strip under the
# Brushes panel's list; a stroke with the soft pencil puts that in front of
# it; a click on the pencil's button makes the pencil current again. Held,
# the colour panel's quick-window key (bound to C here) pops the panel up
# under the pointer; let go, it is back in its column.
# Usage: e2e_recent_brushes.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }
use_display 1920x1080

# Some pixel of the box (w h x y) is light: a brush picture on the dark panel.
lit() {  # name w h x y
  local m
  m=$(convert "$work/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format "%[fx:maxima]" info:)
  awk -v m="$m" 'BEGIN { exit !(m > 0.55) }'
}
# The strip's buttons under the list of the docked Brushes panel (which
# reaches down to the screen's bottom), 30 apart.
strip_y=1036
button() { echo $((67 + 30 * $1)); }
has_button() { lit "$1" 17 17 $(($(button "$2") - 8)) $((strip_y - 8)); }
one_button() { has_button "$1" 0 && ! has_button "$1" 1; }
two_buttons() { has_button "$1" 0 && has_button "$1" 1 && ! has_button "$1" 2; }
# The current row of the list ends in a light red bar at its right edge.
current_row() {  # name, row
  local r g b
  read -r r g b <<<"$(pixel "$1" 283 $((612 + 44 * $2)))"
  [ "$r" -ge 230 ] && [ "$g" -ge 150 ] && [ "$g" -le 225 ] && [ "$b" -le 170 ]
}

# The panel over the pointer: its colour field beside the drawn cursor, not
# the white page.
covered() { ! is_white "$1" 860 540; }

mkdir -p "$work/home"
write_preset "$work/home" 165=42   # the colour panel's quick window on C
start_to_canvas
shot empty
has_button empty 0 && fail "the strip shows a brush before any stroke"

# ---- Two strokes with two brushes fill the strip, newest first --------------------
line_stroke 700 400 1000 400 15 0.5
until_shot one one_button one || fail "the pencil's stroke left no single button in the strip"
xdotool mousemove 160 656 click 1   # the second row: the soft pencil
sleep 0.5
away
until_shot soft current_row soft 1 || fail "the soft pencil did not become current"
line_stroke 700 600 1000 600 15 0.5
until_shot two two_buttons two || fail "the strip does not show the two brushes"

# ---- A click on the older button brings the pencil back ---------------------------
xdotool mousemove "$(button 1)" "$strip_y" click 1
sleep 0.5
away
until_shot back current_row back 0 || fail "a click on the pencil's button did not make it current"
current_row back 1 && fail "the soft pencil is still marked current"
two_buttons back || fail "the click changed the strip"

# ---- The colour panel pops up under the pointer while its key is held --------------
is_white back 860 540 || fail "the canvas is not white beside the pointer"
xdotool mousemove 900 500
sleep 0.5
xdotool keydown c
until_shot held covered held
held_ok=$?
xdotool keyup c
[ "$held_ok" = 0 ] || fail "no quick window under the pointer while C is held"
until_shot released is_white released 860 540 || fail "the quick window stayed after C was let go"
close_program
echo "PASS"
