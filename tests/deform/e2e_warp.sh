#!/bin/bash
# The warp of the free transform in the real program (1920 x 1080, fresh
# HOME, 100 %): a first start writes the key preset, in which the test binds
# the warp entry to F11; in the second start a selected 200 x 200 square is
# lifted straight into warp mode by F11, which shows the mesh; its
# bottom-right corner dragged by (+100, +100) bends the picture, Enter
# writes it into the layer, and one undo gives the square back.
# Usage: e2e_warp.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

drag() {  # from x y, to x y
  xdotool mousemove "$1" "$2"
  sleep 0.4
  xdotool mousedown 1
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6))
    sleep 0.1
  done
  sleep 0.4
  xdotool mouseup 1
  sleep 0.6
}
key() { for k in "$@"; do hold_key "$k"; done; sleep 0.3; }
plain_shot() {
  key ctrl+h
  away
  sleep 0.5
  shot "$1"
  key ctrl+h
}
# Pixels that differ between two shots over the canvas.
canvas_differing() {
  convert "$work/$1.png" -crop 1300x600+310+240 +repage "$work/$1_c.png"
  convert "$work/$2.png" -crop 1300x600+310+240 +repage "$work/$2_c.png"
  compare -metric AE "$work/$1_c.png" "$work/$2_c.png" null: 2>&1 | awk '{print int($1)}'
}

echo "start $SECONDS"
start_to_canvas
close_program
kbd=$(find "$home" -name prs1.kbd | head -1)
[ -n "$kbd" ] || fail "the first start wrote no key preset"
# Entry 129 (warp) becomes F11 alone: key index 92, three unused slots.
printf '\x5c\xc8\xc8\xc8' | dd of="$kbd" bs=1 seek=$((4 + 129 * 4)) conv=notrunc status=none
echo "second start $SECONDS"
start_to_canvas
key End

key m
drag 860 400 1060 600
key alt+BackSpace
plain_shot square
is_orange square 960 500 || fail "the square was not filled: $(pixel square 960 500)"

echo "warp $SECONDS"
key F11
away
sleep 1
shot mesh
# The mesh's inner column at a third of the square crosses the orange.
line=0
for y in 450 480 510 540; do
  is_orange mesh 926 $y && is_orange mesh 927 $y && is_orange mesh 928 $y || line=$((line + 1))
done
[ "$line" -ge 3 ] || fail "no mesh curve at x = 927 over the square"
xdotool mousemove 1060 600; sleep 0.5
drag 1060 600 1160 700
away
until_shot bent is_orange bent 1140 680 || fail "the dragged corner did not bend the picture: $(pixel bent 1140 680)"
key Return
plain_shot applied
is_orange applied 1140 680 || fail "the bent pixels were not written: $(pixel applied 1140 680)"
is_white applied 1080 402 || fail "the top-right corner moved: $(pixel applied 1080 402)"
is_orange applied 1056 404 || fail "the top-right corner lost its pixels: $(pixel applied 1056 404)"
is_orange applied 863 403 || fail "the top-left corner was lost: $(pixel applied 863 403)"
key ctrl+z
plain_shot undone
[ "$(canvas_differing square undone)" = 0 ] || fail "one undo differs from the square in $(canvas_differing square undone) pixels"
close_program
echo "PASS after $SECONDS s"
