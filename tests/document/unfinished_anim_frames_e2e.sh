#!/bin/bash
# Animation frames in the real program (1920 x 1080, no window manager):
# three layers made from the Layer menu with a patch each at its own place, the frame keys (Ctrl+Up, Ctrl+Down) showing
# one layer at a time, wrapping round. Kept out of the test run: it takes
# minutes under the sanitizers on a loaded machine.
# Usage: unfinished_anim_frames_e2e.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

key() { xdotool key "$@"; sleep 1.5; }
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 1; }
# A patch of strokes around (x, 500).
patch() {
  for y in $(seq 490 5 510); do line_stroke $(($1 - 40)) "$y" $(($1 + 40)) "$y" 4 0.2; done
}
# Which of the three places show paint: "o" orange on any of the patch's
# rows (a stroke may come out thin under load), "-" white on all of them.
place() {
  local y white=1
  for y in 490 495 500 505 510; do
    is_orange "$1" "$2" "$y" && { echo -n o; return; }
    is_white "$1" "$2" "$y" || white=0
  done
  if [ "$white" -eq 1 ]; then echo -n -; else echo -n "?"; fi
}
places() { echo "$(place "$1" 700)$(place "$1" 950)$(place "$1" 1200)"; }
shows() { [ "$(places "$1")" = "$2" ]; }  # name, expected
after_key() {  # name, expected, keys...
  local name=$1 expected=$2
  shift 2
  away
  key "$@"
  until_shot "$name" shows "$name" "$expected" || fail "after $* the places show $(places "$name"), not $expected"
}

start_to_canvas
# ---- Three layers, one patch each -----------------------------------------------
# Layer > New layer, the menu's first item.
new_layer() { click 148 10; click 178 36; away; sleep 1; }
patch 700
new_layer
patch 950
new_layer
patch 1200
away
until_shot painted shows painted ooo || fail "the patches show $(places painted)"

# ---- The frame keys show one layer at a time, wrapping round ----------------------
after_key frame_down -o- ctrl+Down
after_key frame_bottom o-- ctrl+Down
after_key frame_wrapped --o ctrl+Down
after_key frame_up o-- ctrl+Up
echo "PASS"
