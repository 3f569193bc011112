#!/bin/bash
# The Brushes panel in the real program (1920 x 1080, no window manager):
# it lists the default library's first category; a click on a row makes
# that brush current and the next stroke paints with it; dragging the
# current row below the last one moves it there, and after a restart the
# order holds.
# Usage: unfinished_brush_list_e2e.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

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
  read -r r g b <<<"$(pixel "$1" 387 $((row0 + 35 * $2)))"
  [ "$r" -ge 230 ] && [ "$g" -ge 150 ] && [ "$g" -le 225 ] && [ "$b" -le 170 ]
}
row0=240       # the middle of the first row
row_y() { echo $((row0 + 35 * $1)); }
# The rows' names as a checksum, to tell two orders apart (icons and
# previews may still be loading, the eraser mark comes and goes).
rows_sum() { convert "$work/$1.png" -crop "70x140+265+225" -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
# The panels stacked over the Brushes panel (200 x 300 at (200, 200)) are
# dragged by their captions to the bottom right until its current row shows.
found=""
for k in $(seq 14); do
  shot stack
  marker_at stack 0 && { found=yes; break; }
  drag 230 210 $((1300 + k * 20)) $((700 + k * 15))
  away
done
[ -n "$found" ] || fail "the Brushes panel never came to the top"
shot shown

marker_at shown 0 || fail "the first brush is not the current row"
rows_before=$(rows_sum shown)

# ---- A click on a row makes its brush current; the next stroke uses it ----
line_stroke 800 500 1100 500 15 0.5
until_shot painted is_orange painted 950 500 || fail "the pencil painted nothing"
xdotool mousemove 300 $(row_y 3) click 1
sleep 0.5
away
until_shot chosen marker_at chosen 3 || fail "the fourth row did not become current"
marker_at chosen 0 && fail "the first row is still marked current"
line_stroke 950 420 950 580 15 0.5
until_shot erased is_white erased 950 500 || fail "the chosen eraser did not erase the crossing"
is_orange erased 850 500 || fail "the eraser took more than its own stroke"

# ---- Dragging the first row below the last one ---------------------------------
# (A second press soon after the click would be a double click, a rename.)
xdotool mousemove 300 $(row_y 0) click 1
sleep 1.5
xdotool mousedown 1
for y in $(seq $(($(row_y 0) + 4)) 8 $(($(row_y 3) + 10))); do
  xdotool mousemove 300 "$y"
  sleep 0.1
done
sleep 0.5
xdotool mouseup 1
sleep 0.5
away
until_shot moved marker_at moved 3 || fail "the dragged row did not land last"
# The new first row made current, so the list looks as it will after a restart.
xdotool mousemove 300 $(row_y 0) click 1
sleep 0.5
away
until_shot reordered marker_at reordered 0 || fail "the new first row did not become current"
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
found=""
for k in $(seq 14); do
  shot again
  marker_at again 0 && { found=yes; break; }
  drag 230 210 $((1300 + k * 20)) $((700 + k * 15))
  away
done
[ -n "$found" ] || fail "the Brushes panel never came to the top again"
sleep 1
shot again
[ "$(rows_sum again)" = "$rows_after" ] || fail "the order did not hold after the restart"
echo "PASS"
