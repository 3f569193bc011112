#!/bin/bash
# The tool palette and the options bar in the real program (1920 x 1080,
# fresh home): the brush paints, the eraser button erases that stroke back
# to white and the brush button returns to the brush; the hand button then
# moves the picture by the drag and paints nothing; the bar's undo takes
# the last stroke back and redo brings it again; a rectangle selection
# brings the bar's transform, delete and deselect buttons. The palette's
# buttons sit one column wide at the far left, 33 px apart from y 80.
# Usage: e2e_tool_palette.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# The centre of the k-th palette button (display order).
palette() {  # k
  xdotool mousemove 20 $((96 + 33 * $1))
  sleep 0.2
  xdotool click 1
  sleep 0.5
}
stroke() { line_stroke "$@" 15 0.8; }  # x1 y1 x2 y2
# Some pixel of the column y - 3 .. y + 3 is orange (read in one go).
orange_near() {  # name, x, y
  convert "$work/$1.png" -crop "1x7+$2+$(($3 - 3))" -depth 8 txt:- |
    sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' |
    awk '{ if ($1 >= 230 && $2 <= 190 && $3 <= 150 && $1 - $3 >= 100) found = 1 } END { exit !found }'
}
clear_near() {  # name, x, y: no row of y - 3 .. y + 3 is orange
  ! orange_near "$@"
}
# A band across x 800 .. 900 at y: the pencil's grain may leave a light
# pixel anywhere, so a band is painted when each of three spots along it
# holds paint, and gone when none of the three is orange.
readonly along="800 850 900"
painted_along() {  # name, y
  local x
  for x in $along; do painted_near "$1" "$x" "$2" || return 1; done
}
clear_along() {  # name, y
  local x
  for x in $along; do clear_near "$1" "$x" "$2" || return 1; done
}
# What the three spots show, for a failure's message.
spots() {  # name, y
  local x
  for x in $along; do printf '%s: %s; ' "$x" "$(pixel "$1" "$x" "$2")"; done
}
readonly kSelect=2 kBrush=6 kEraser=7 kHand=13
# A region of a screenshot as a checksum, to tell whether it changed.
region() {  # name, w, h, x, y
  convert "$work/$1.png" -crop "$2x$3+$4+$5" -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

start_to_canvas

# The brush paints a horizontal band at y 400.
stroke 700 400 1000 400
away
until_shot painted painted_along painted 400 || fail "the brush did not paint: $(spots painted 400)"

# The eraser takes it back to white.
palette $kEraser
stroke 690 400 1010 400
away
until_shot erased clear_along erased 400 || fail "the eraser left paint: $(spots erased 400)"

# The brush button returns to the brush: a new band at y 600 paints.
palette $kBrush
stroke 700 600 1000 600
away
until_shot brush_again painted_along brush_again 600 ||
  fail "the brush button did not return to the brush: $(spots brush_again 600)"

# The bar's undo (docked at x 254, y 24 + 5) takes the band back; redo
# brings it again.
xdotool mousemove 270 45; sleep 0.2; xdotool click 1; sleep 0.5
away
until_shot undone clear_along undone 600 || fail "the bar's undo left the band: $(spots undone 600)"
xdotool mousemove 306 45; sleep 0.2; xdotool click 1; sleep 0.5
away
until_shot redone painted_along redone 600 || fail "the bar's redo did not bring the band back: $(spots redone 600)"

# The hand moves the picture by the drag: the band goes 100 px down.
palette $kHand
line_stroke 850 700 850 800 10 1
away
until_shot moved painted_along moved 700 || fail "the hand did not move the band by the drag: $(spots moved 700)"
clear_along moved 600 || fail "the band is still where it was after the hand: $(spots moved 600)"

# The rectangle selection: a drag selects, and the bar then offers the
# transform, delete and deselect buttons (docked: x 695, 732 and 772, after
# the outline opacity slider).
palette $kSelect
away
shot no_selection
line_stroke 500 300 700 500 10 1
away
sleep 1
shot selected
for x in 695 732 772; do
  [ "$(region no_selection 32 32 $x 29)" != "$(region selected 32 32 $x 29)" ] ||
    fail "no selection button at x $x of the bar"
done
close_program
echo "PASS"
