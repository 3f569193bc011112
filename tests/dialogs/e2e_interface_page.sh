#!/bin/bash
# The Interface page of the preferences in the real program (1920 x 1080,
# fresh HOME): its gradient switch paints the brush panel's slider fills with
# the interface gradient at once; the scroll-bar mode 0 takes the Brushes
# list's scroll bar away at once; without it a press held still on the
# current brush and then dragged moves the brush down the list; and after
# File > Exit and a new start the list still has no scroll bar and the
# sliders keep the gradient.
# Usage: e2e_interface_page.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

click() { xdotool mousemove "$1" "$2"; sleep 0.4; xdotool click 1; sleep 0.8; }
pixel_is() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }
pixel_isnt() { [ "$(pixel "$1" "$2" "$3")" != "$4" ]; }

# Places on the default layout: the scroll bar of the Brushes list; the
# left part of the brush panel's Opacity fill; the right end of the first
# two brush rows (lighter for the current brush).
bar_x=291 bar_y=700
fill_x=140 fill_y=181
row_x=293 row1_y=612 row2_y=662
own_fill="255 193 136"
bar_shown="100 100 100"

start_to_canvas
sleep 1
shot start
pixel_is start $bar_x $bar_y "$bar_shown" || fail "no scroll bar beside the Brushes list at first: $(pixel start $bar_x $bar_y)"
pixel_is start $fill_x $fill_y "$own_fill" || fail "the Opacity fill is not in its own colour: $(pixel start $fill_x $fill_y)"

# File > Preferences (the eleventh item), then the Interface page.
click 20 10
click 60 284
click 450 72
away
until_shot page1 pixel_isnt page1 700 250 "$(pixel start 700 250)" || fail "no preferences window"

# The gradient switch: the sliders behind the dialog take the gradient, red
# at the fill's left.
click 537 123
away
until_shot gradient pixel_isnt gradient $fill_x $fill_y "$own_fill" || fail "the slider fill kept its colour"
read -r r g b <<<"$(pixel gradient $fill_x $fill_y)"
[ "$r" -ge 150 ] && [ "$g" -le 90 ] || fail "the fill's left is not the gradient's red: $r $g $b"

# Scroll bars: the drop-down (below the gradient bar now), its first choice.
click 713 196
click 756 210
away
until_shot mode0 pixel_isnt mode0 $bar_x $bar_y "$bar_shown" || fail "the scroll bar stayed after choosing mode 0"
hold_key Escape
sleep 1

# The current brush (the first row) held still, then dragged one row down.
shot before_drag
row_colour() { pixel "$1" $row_x "$2"; }
current=$(row_colour before_drag $row1_y)
[ "$current" != "$(row_colour before_drag $row2_y)" ] || fail "the first row does not stand out as current"
xdotool mousemove 200 $row1_y
sleep 0.4
xdotool mousedown 1
sleep 1
for i in 1 2 3 4 5 6; do
  xdotool mousemove 200 $((row1_y + i * 8))
  sleep 0.1
done
sleep 0.4
xdotool mouseup 1
sleep 0.8
away
# The current row stands out lighter than the others (the list's bands
# under it shade it a little differently from row to row).
lighter() {  # name: row 2 lighter than row 1
  local a b
  read -r a _ _ <<<"$(row_colour "$1" $row1_y)"
  read -r b _ _ <<<"$(row_colour "$1" $row2_y)"
  [ "$b" -ge $((a + 15)) ]
}
until_shot dropped lighter dropped ||
  fail "the held brush did not move down: rows $(row_colour dropped $row1_y) / $(row_colour dropped $row2_y)"
[ "$(row_colour dropped $row1_y)" != "$current" ] || fail "the first row is still current"

# The choices outlive the program.
exit_by_menu
start_program "$home"
wait_window || fail "the window did not come up again"
wait_canvas || fail "no canvas after the second start"
away
sleep 1
shot again
pixel_isnt again $bar_x $bar_y "$bar_shown" || fail "the scroll bar came back after a new start"
read -r r g b <<<"$(pixel again $fill_x $fill_y)"
[ "$r" -ge 150 ] && [ "$g" -le 90 ] || fail "the gradient fill did not come back: $r $g $b"
exit_by_menu
echo "PASS"
