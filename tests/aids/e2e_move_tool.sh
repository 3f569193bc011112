#!/bin/bash
# The layer move tool in the real program (1920 x 1080, fresh HOME), in one
# program start: a short stroke is painted, V chooses the move tool, a drag
# of 150 pixels to the right moves the stroke's pixels with it, one undo
# puts them back, a drag that brings the stroke's centre near the canvas's
# centre line shows the magenta snap line there while it is held, and one
# that brings the stroke's top edge near the canvas's top edge snaps it
# onto the edge with the magenta line along it.
# Usage: e2e_move_tool.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

key() { xdotool key "$@"; sleep 0.6; }

start_to_canvas
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
key End           # the canvas at 100 %
shot page
canvas_centre page || fail "no canvas found"
echo "canvas centre $cx $cy"

# A short stroke left of the centre.
line_stroke $((cx - 120)) "$cy" $((cx - 60)) "$cy" 12 1.5
away
stroke_at() { painted_near "$1" $((cx - 90)) "$cy"; }
until_shot painted stroke_at painted || fail "the stroke was not painted"

# A drag to the right, held at its end: from (x, y) in steps of the given
# pixels.
drag_right() {  # x y steps step
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for i in $(seq 1 "$3"); do
    xdotool mousemove $(($1 + $4 * i)) "$2"
    sleep 0.08
  done
}

# The move tool drags the layer 150 pixels to the right.
xdotool mousemove "$cx" $((cy + 100))
sleep 0.3
key v
drag_right "$cx" $((cy + 100)) 15 10
sleep 0.5
xdotool mouseup 1
sleep 1
away
moved() { painted_near "$1" $((cx + 60)) "$cy" && ! painted_near "$1" $((cx - 90)) "$cy"; }
until_shot moved moved moved || fail "the stroke's pixels did not move with the drag"

# One undo puts the layer back.
hold_key ctrl+z
sleep 0.5
back() { stroke_at "$1" && ! painted_near "$1" $((cx + 60)) "$cy"; }
until_shot undone back undone || fail "one undo did not put the layer back"

# The stroke's centre (about 90 pixels left of the canvas's) is dragged to 1
# pixel right of the canvas's vertical centre line: it snaps, and the line
# shows.
magenta_near() {  # name x y: some pixel of the 9 x 3 row around (x, y) is magenta
  convert "$work/$1.png" -crop "9x3+$(($2 - 4))+$(($3 - 1))" -depth 8 txt:- | grep -v '^#' |
    sed 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/' |
    awk '$1 > 200 && $2 < 90 && $3 > 200 { found = 1 } END { exit !found }'
}
snapline() { magenta_near "$1" "$cx" $((cy - 150)); }
# A drag lost in part on a loaded machine (its press came while the program
# was busy) shows no line: it is let go, taken back when it moved the
# layer, and made once more.
undo_if_moved() {  # name
  xdotool mouseup 1
  sleep 0.5
  away
  until_shot "$1" stroke_at "$1" && return 0
  hold_key ctrl+z
  until_shot "$1" back "$1" || fail "one undo did not put the layer back after the drag"
}
# The stroke's painted extent on its row: a loaded machine may end it a
# little short of the release point, which moves its centre. The drag is
# 13 steps of a seventh of the way, the last one reaching 1 pixel right of
# the centre line.
painted_columns() {  # name: the first and last painted column of row cy left of cx
  convert "$work/$1.png" -crop "300x1+$((cx - 300))+$cy" +repage -depth 8 txt:- | grep -v '^#' |
    sed 's/^\([0-9]*\),.*#\([0-9A-F]\{6\}\).*/\1 \2/' |
    awk -v x0=$((cx - 300)) '$2 != "FFFFFF" { if (first == "") first = $1 + x0; last = $1 + x0 } END { print first, last }'
}
read -r s1 s2 <<<"$(painted_columns undone)"
[ -n "$s1" ] && [ -n "$s2" ] || fail "the stroke is not on its row"
shift_x=$((cx + 1 - (s1 + s2 + 1) / 2))
echo "stroke from $s1 to $s2: the drag moves it $shift_x"
drag_to_centre() {
  xdotool mousemove "$cx" $((cy + 100))
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for i in $(seq 1 13); do
    xdotool mousemove $((cx + shift_x * i / 13)) $((cy + 100))
    sleep 0.08
  done
}
drag_to_centre
sleep 1
if ! until_shot held snapline held; then
  echo "note: no snap line on the first drag; dragging again"
  undo_if_moved retry_centre
  drag_to_centre
  sleep 1
  until_shot held snapline held || fail "no magenta snap line at the canvas's centre line"
fi
xdotool mouseup 1
sleep 0.5
hold_key ctrl+z
until_shot undone2 back undone2 || fail "one undo did not put the layer back after the snap"

# At 100 % the canvas is wider than the space between the panels, but its
# top edge shows. The first row of the white run up from (x, y), and the
# first painted row of column x from y on.
white_top() {  # name x y
  convert "$work/$1.png" -crop "1x$(($3 + 1))+$2+0" +repage -depth 8 txt:- | grep -v '^#' |
    sed 's/^[0-9]*,\([0-9]*\):.*#\([0-9A-F]\{6\}\).*/\1 \2/' |
    awk -v y0="$3" '{ w[$1] = ($2 == "FFFFFF") } END { t = y0; while (w[t - 1]) t--; print t }'
}
first_paint() {  # name x y
  convert "$work/$1.png" -crop "1x$((1080 - $3))+$2+$3" +repage -depth 8 txt:- | grep -v '^#' |
    sed 's/^[0-9]*,\([0-9]*\):.*#\([0-9A-F]\{6\}\).*/\1 \2/' |
    awk -v y0="$3" '$2 != "FFFFFF" { print $1 + y0; exit }'
}
top=$(white_top undone2 $((cx + 300)) "$cy")
sy=$(first_paint undone2 $((cx - 90)) "$top")
[ -n "$top" ] && [ -n "$sy" ] || fail "no canvas edge or stroke found on the screen"
echo "canvas top edge $top, stroke from $sy"
# The stroke's top edge dragged up to 2 pixels below the canvas's top edge
# (within the 5-pixel reach at 100 %): it snaps onto the edge, and the
# magenta line runs along it while the button is held.
travel=$((sy - top - 2))
drag_up() {
  xdotool mousemove "$cx" $((cy + 100))
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for i in $(seq 1 20); do
    xdotool mousemove "$cx" $((cy + 100 - travel * i / 20))
    sleep 0.08
  done
  sleep 1
}
edgeline() { magenta_near "$1" $((cx + 300)) "$top" && magenta_near "$1" $((cx - 300)) "$top"; }
drag_up
if ! until_shot held_edge edgeline held_edge; then
  echo "note: no snap line on the first drag up; dragging again"
  undo_if_moved retry_edge
  drag_up
  until_shot held_edge edgeline held_edge || fail "no magenta snap line along the canvas's top edge"
fi
xdotool mouseup 1
sleep 0.5
away
on_edge() { [ "$(first_paint "$1" $((cx - 90)) "$top")" -le $((top + 2)) ]; }
until_shot snapped_edge on_edge snapped_edge ||
  fail "the stroke did not snap onto the top edge: it starts at $(first_paint snapped_edge $((cx - 90)) "$top")"
close_program
echo "ok"
