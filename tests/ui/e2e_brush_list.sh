#!/bin/bash
# The Brushes panel in the real program (1920 x 1080, no window manager):
# it lists the default library's first category; a click on a row makes
# that brush current and the next stroke paints with it; dragging the
# current row below the last one moves it there, and after a restart the
# order holds.
# Usage: e2e_brush_list.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }
use_display 1920x1080

start_to_canvas
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
drag() {  # from x y, to x y
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  for i in 1 2 3 4 5; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 5)) $(($2 + ($4 - $2) * i / 5))
    sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}
# The current row ends in a red bar at the list's right edge.
marker_at() {  # name, row
  local r g b
  read -r r g b <<<"$(pixel "$1" 283 "$(row_y "$2")")"
  [ "$r" -ge 230 ] && [ "$g" -ge 150 ] && [ "$g" -le 225 ] && [ "$b" -le 170 ]
}
# The Brushes panel lies under the brush settings and reaches down to the
# bottom of the screen: its four first-category rows all show whole.
row0=612       # the middle of the first row of the docked panel (x 44 to 300), under its strip
row_y() { echo $((row0 + 44 * $1)); }
# The first two rows' names and previews as a checksum, to tell two orders
# apart (the restored column fits the panel's height anew, and the
# recent-brush strip under the list is not kept across a restart).
rows_sum() { convert "$work/$1.png" -crop "190x88+92+591" -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
# A shot once the rows stopped changing (previews fill in behind the first
# frames).
settled_rows() {  # name
  local last="" now
  for _ in $(seq 30); do
    shot "$1"
    now=$(rows_sum "$1")
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 1
  done
  return 1
}
away
settled_rows shown || fail "the Brushes panel's rows never settled"
marker_at shown 0 || fail "the first brush is not the current row"
rows_before=$(rows_sum shown)

# ---- A click on a row makes its brush current; the next stroke uses it ----
line_stroke 800 500 1100 500 15 0.5
until_shot painted is_orange painted 950 500 || fail "the pencil painted nothing"
xdotool mousemove 160 $(row_y 3) click 1
sleep 0.5
away
until_shot chosen marker_at chosen 3 || fail "the fourth row did not become current"
marker_at chosen 0 && fail "the first row is still marked current"
line_stroke 950 420 950 580 15 0.5
until_shot erased is_white erased 950 500 || fail "the chosen eraser did not erase the crossing"
# Beside the eraser's band the pencil's line is still there (its grain can
# leave a short stretch pale, so one of three places will do).
{ orange_near erased 830 500 || orange_near erased 850 500 || orange_near erased 870 500; } ||
  fail "the eraser took more than its own stroke"

# ---- Dragging the first row below the last one ---------------------------------
# (A second press soon after the click would be a double click, a rename.)
xdotool mousemove 160 $(row_y 0) click 1
sleep 1.5
xdotool mousedown 1
for y in $(seq $(($(row_y 0) + 4)) 8 $(($(row_y 3) + 2))); do
  xdotool mousemove 160 "$y"
  sleep 0.1
done
sleep 0.5
xdotool mouseup 1
sleep 0.5
away
until_shot moved marker_at moved 3 || fail "the dragged row did not land last"
# The drag scrolled the short list: back to its top, and the new first row
# made current, so the list looks as it will after a restart.
for _ in 1 2 3 4 5 6; do xdotool mousemove 160 647 click 4; sleep 0.3; done
sleep 1
xdotool mousemove 160 $(row_y 0) click 1
sleep 0.5
away
until_shot reordered marker_at reordered 0 || fail "the new first row did not become current"
settled_rows reordered || fail "the rows never settled after the drag"
rows_after=$(rows_sum reordered)
[ "$rows_after" != "$rows_before" ] || fail "the rows look as before the drag"

# ---- The order holds after a restart --------------------------------------------
send_close
answer_box alt+n   # "Save changes to ... ?": No
wait_exit 60 || fail "the program did not end"
start_program "$home"
wait_window || fail "the window never came up again"
wait_canvas || fail "no canvas on the second run"
away
until_shot again marker_at again 0 || fail "the first row is not current after the restart"
settled_rows again || fail "the rows never settled after the restart"
# The same rows: a pixel or two of a preview may come out a shade apart
# when the restart draws it anew, whole rows in another order differ in
# thousands.
same_rows=$(compare -metric AE -fuzz 10% "$work/reordered.png[190x88+92+591]" "$work/again.png[190x88+92+591]" null: 2>&1)
[ "${same_rows%%.*}" -le 20 ] || fail "the order did not hold after the restart ($same_rows pixels differ)"
close_program
echo "PASS"
