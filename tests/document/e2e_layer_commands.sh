#!/bin/bash
# Layer commands in the real program (1920 x 1080, no window manager), with
# a keyboard preset that gives "new layer" the key N: an orange stroke, a
# new layer with a white stroke across it (the colour picked from the
# canvas), then moving the layer down and up, undoing each, grouping and
# ungrouping, and deleting it; the crossing of the strokes shows which layer
# is on top.
# Not yet registered with ctest: the move-down step does not show on screen yet.
# Usage: unfinished_layer_commands_e2e.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }

use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

is_orange() {
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$r" -ge 230 ] && [ "$g" -le 190 ] && [ "$b" -le 150 ] && [ $((r - b)) -ge 100 ]
}
# The white stroke over orange: the pencil's grain lets a little through.
is_light() {
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$r" -ge 210 ] && [ "$g" -ge 210 ] && [ "$b" -ge 195 ]
}
wait_canvas() {
  for _ in $(seq 120); do
    sleep 0.5
    shot canvas
    is_white canvas 960 540 && [ "$(pixel canvas 100 100)" != "89 89 89" ] && return 0
  done
  return 1
}
settle() { sleep 1; away; shot "$1"; }

# ---- 1. A first run writes the preset; entry 51 then gets N --------------------
home="$work/home"
mkdir -p "$home"
start_program "$home"
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas on the first run"
send_close
wait_exit 60 || fail "the first run did not end"
preset="$home/Corvendale/Data/prs1.kbd"
[ -f "$preset" ] || fail "no keyboard preset was written"
# Four key bytes per entry after the count: N (53), then unused slots (200).
printf '\x35\xc8\xc8\xc8' | dd of="$preset" bs=1 seek=$((4 + 51 * 4)) conv=notrunc status=none

# ---- 2. Orange across, a new layer, white down across it ---------------------
start_program "$home"
wait_window || fail "the window never came up again"
wait_canvas || fail "no white canvas on the second run"
stroke() {  # x1 y1 x2 y2
  xdotool mousemove "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  for i in $(seq 0 15); do
    xdotool mousemove $(($1 + ($3 - $1) * i / 15)) $(($2 + ($4 - $2) * i / 15))
  done
  xdotool mouseup 1
  sleep 0.5
}
for y in $(seq 488 3 512); do stroke 800 "$y" 1100 "$y"; done
settle orange
is_orange orange 950 500 || fail "the orange stroke is $(pixel orange 950 500)"
xdotool key n
sleep 0.5
# The white of the canvas as the painting colour: the picker tool, a click
# on an empty spot, back to the brush.
xdotool key i
sleep 0.3
xdotool mousemove 700 800 click 1
sleep 0.3
xdotool key b
sleep 0.3
for x in $(seq 938 3 962); do stroke "$x" 400 "$x" 600; done
settle crossed
is_light crossed 950 500 || fail "the white stroke does not cover the crossing: $(pixel crossed 950 500)"
is_orange crossed 1050 500 || fail "the orange stroke is gone beside the crossing"

# ---- 3. Down and up, each undone -----------------------------------------------
xdotool key ctrl+bracketleft
settle below
is_orange below 950 500 || fail "after moving the layer down the crossing is $(pixel below 950 500)"
xdotool key ctrl+bracketright
settle above
is_light above 950 500 || fail "after moving it back up the crossing is $(pixel above 950 500)"
xdotool key ctrl+z
settle undo_up
is_orange undo_up 950 500 || fail "undoing the move up left $(pixel undo_up 950 500)"
xdotool key ctrl+z
settle undo_down
is_light undo_down 950 500 || fail "undoing the move down left $(pixel undo_down 950 500)"

# ---- 4. Group and ungroup change nothing on screen; delete takes the stroke ------
xdotool key ctrl+g
settle grouped
is_light grouped 950 500 || fail "grouping changed the crossing to $(pixel grouped 950 500)"
is_orange grouped 1050 500 || fail "grouping changed the orange stroke"
xdotool key shift+ctrl+g
settle ungrouped
is_light ungrouped 950 500 || fail "ungrouping changed the crossing to $(pixel ungrouped 950 500)"
xdotool key Delete
settle deleted
is_orange deleted 950 500 || fail "after deleting the layer the crossing is $(pixel deleted 950 500)"

send_close
wait_exit 60 || fail "the program did not end"
echo "PASS"
