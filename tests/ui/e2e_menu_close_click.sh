#!/bin/bash
# A click on the canvas that closes an open menu only closes it, in the real
# program (1920 x 1080, no window manager): with the File menu and then the
# View menu open, a click on the canvas hides the menu and paints nothing
# there; the next click at the same place paints a dot.
# Usage: e2e_menu_close_click.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# Every pixel of the 15 x 15 square around (x, y) is white.
white_around() {  # name x y
  [ "$(convert "$work/$1.png" -crop "15x15+$(($2 - 7))+$(($3 - 7))" -depth 8 txt:- | grep -v '^#' |
    grep -vc '(255,255,255)')" = 0 ]
}
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1 sleep 0.15 mouseup 1; sleep 0.7; }
menu_shown() { [ "$(pixel "$1" "$2" 60)" != "$(pixel canvas "$2" 60)" ]; }

start_to_canvas
x=1000
for title in "20 File" "260 View"; do
  read -r tx name <<<"$title"
  click "$tx" 9
  until_shot "open_$name" menu_shown "open_$name" $((tx + 40)) || fail "the $name menu did not open"
  click $x 600
  away
  sleep 1
  shot "closed_$name"
  menu_shown "closed_$name" $((tx + 40)) && fail "the click on the canvas left the $name menu open"
  white_around "closed_$name" $x 600 || fail "the click that closed the $name menu painted at ($x, 600)"
  x=$((x + 200))
done
# With no menu open a click paints.
click 1000 600
away
until_shot painted orange_near painted 1000 600 || fail "a click on the canvas paints no dot"
close_program
echo "PASS"
