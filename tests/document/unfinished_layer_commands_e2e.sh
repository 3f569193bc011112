#!/bin/bash
# Layer commands in the real program (1920 x 1080, no window manager), with
# a keyboard preset that gives "new layer" the key N: an orange stroke, a
# new layer with a white stroke across it (the colour picked from the
# canvas), then moving the layer down and up, undoing each, grouping and
# ungrouping, and deleting it; the crossing of the strokes shows which layer
# is on top. A first short run writes the preset with the default keys.
# Usage: e2e_layer_commands.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }

use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

key() { for k in "$@"; do hold_key "$k"; done; }
stroke() { line_stroke "$@" 8 0.2; }  # x1 y1 x2 y2
# After a key, the screenshot NAME once the crossing (950, 500) passes the
# check and the orange beside it (1050, 500) is still there.
after_key() {  # name, check, keys...
  local name=$1 check=$2
  shift 2
  away
  key "$@"
  until_shot "$name" crossing "$check" "$name" || fail "after $* the crossing is $(pixel "$name" 950 500)"
}
crossing() { "$1" "$2" 950 500 && is_orange "$2" 1050 500; }
settled_light() { sleep 1; shot "$1"; is_light "$1" "$2" "$3"; }

# ---- A first run writes the preset; entry 51 then gets N ----------------------
start_to_canvas
send_close
wait_exit 60 || fail "the first run did not end"
preset="$home/Corvendale/Data/prs1.kbd"
[ -f "$preset" ] || fail "no keyboard preset was written"
# Four key bytes per entry after the count: N (53), then unused slots (200).
printf '\x35\xc8\xc8\xc8' | dd of="$preset" bs=1 seek=$((4 + 51 * 4)) conv=notrunc status=none
start_program "$home"
wait_window || fail "the window never came up again"
wait_canvas || fail "no white canvas on the second run"

# ---- Orange across, a new layer, white down across it ---------------------
for y in $(seq 488 3 512); do stroke 800 "$y" 1100 "$y"; done
away
until_shot orange is_orange orange 950 500 || fail "the orange stroke is $(pixel orange 950 500)"
# Each key is given time to be taken: under the sanitizers on a busy machine a
# tool key sent at once after another can arrive before the first is done.
key n
sleep 1.5
# The white of the canvas as the painting colour: the picker tool, a click
# on an empty spot, back to the brush. A short stroke over the orange at its
# left end shows whether the pick took; under load a tool key can be missed,
# so the pick is tried again (the trial stroke undone) until it shows white.
picked=0
for attempt in 1 2 3 4; do
  key i
  sleep 1.5
  xdotool mousemove 700 800
  sleep 0.5
  xdotool click 1
  sleep 1.5
  key b
  sleep 1.5
  stroke 815 492 830 508
  away
  for _ in $(seq 10); do
    shot "pick$attempt"
    is_light "pick$attempt" 822 500 && { picked=1; break; }
    sleep 0.5
  done
  [ "$picked" = 1 ] && break
  key ctrl+z
  sleep 1.5
done
[ "$picked" = 1 ] || fail "picking the white of the canvas never took: $(pixel pick4 822 500)"
# Strokes painted over again cover more (under load a stroke can come out
# short), so a crossing not yet light is painted once more.
covered=0
for _ in 1 2 3; do
  for x in $(seq 938 3 962); do stroke "$x" 400 "$x" 600; done
  away
  until_shot crossed crossing is_light crossed && { covered=1; break; }
done
[ "$covered" = 1 ] || fail "the white stroke does not cover the crossing: $(pixel crossed 950 500)"

# ---- Down and up, each undone -----------------------------------------------
after_key below is_orange ctrl+bracketleft
after_key above is_light ctrl+bracketright
after_key undo_up is_orange ctrl+z
after_key undo_down is_light ctrl+z

# ---- Group and ungroup change nothing on screen; delete takes the stroke ------
# The screen is not to change: a moment for the command to run first.
after_key grouped settled_light ctrl+g
after_key ungrouped settled_light shift+ctrl+g
after_key deleted is_orange Delete

# ---- The close request asks about the changed document: No ends the program ----
send_close
answer_box alt+n
wait_exit 30 || fail "the program did not end"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
