#!/bin/bash
# The stabiliser options in the real program: the button at the end of the
# brush settings panel's stabiliser row opens them; the drop-down at their
# top offers the global stabiliser and the brush's own settings; choosing
# the global one leaves only the drop-down, and the choice is still there
# after the program has saved the brush at exit and read it again. The
# panel's button is lit meanwhile.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"

# The stabiliser options button of the docked brush settings panel, on the
# Rope stabilizer row of its General section.
btn_x=277 btn_y=390
open_options() {
  xdotool mousemove $btn_x $btn_y; sleep 0.3
  xdotool mousedown 1 sleep 0.15 mouseup 1
  sleep 0.5
  # Off the window, so that the pointer hides none of its texts.
  xdotool mousemove 700 300; sleep 0.3
}
# The drop-down's text, at the top of a window whose top edge is at $2.
item() { convert "$work/$1.png" -crop "180x16+206+$(($2 + 10))" +repage -depth 8 rgb:- | md5sum; }
# The first row from y 130 down that is not canvas white in column x 400:
# the window's top edge (it opens centred on the pointer, kept on screen).
window_top() {
  convert "$work/$1.png" -crop 1x900+400+130 -depth 8 txt:- | grep -v '^#' |
    grep -v '(255,255,255)' | head -n1 | sed 's/^0,\([0-9]*\):.*/\1/' | awk '{print $1 + 130}'
}
shown() { [ -n "$(window_top "$1")" ]; }

use_display 1920x1080
start_to_canvas
shot panel
is_white panel 400 900 || fail "the canvas is not where the window will open"
open_options
until_shot open shown open || fail "no stabiliser options"
top=$(window_top open)
# Its full 500 units: the rows under the drop-down.
is_white open 400 $((top + 480)) && fail "the window is not 500 high"
custom=$(item open $top)

# The list of the drop-down, a little under the pointer.
xdotool mousemove 316 $((top + 16)); sleep 0.3
xdotool mousedown 1 sleep 0.15 mouseup 1
# Its second row ("own settings") lies over the window's first band, left of the pointer.
until_changed list open "100x14+245+$((top + 45))" 10 || fail "the drop-down did not open"
xdotool mousemove 275 $((top + 30)); sleep 0.3
xdotool mousedown 1 sleep 0.15 mouseup 1
sleep 0.3
xdotool mousemove 700 300; sleep 0.3
until_shot global is_white global 400 $((top + 100)) ||
  fail "following the global stabiliser did not shrink the window"
! is_white global 400 $((top + 30)) || fail "the drop-down went too"
[ "$(item global $top)" != "$custom" ] || fail "the drop-down still shows the brush's own settings"
following=$(item global $top)

# Escape goes to the window under the pointer.
xdotool mousemove 180 $((top + 20)); sleep 0.3
hold_key Escape
until_shot hidden is_white hidden 400 $((top + 20)) || fail "Escape did not close the window"
# The panel's stabiliser options button is lit while the brush follows.
button() { convert "$work/$1.png" -crop "16x16+$((btn_x - 8))+$((btn_y - 8))" +repage -depth 8 rgb:- | md5sum; }
[ "$(button hidden)" != "$(button panel)" ] || fail "the stabiliser options button is not lit"
close_program

# Started again on the same home folder: the brush still follows.
start_to_canvas
open_options
until_shot again shown again || fail "no stabiliser options after the restart"
top=$(window_top again)
[ "$(item again $top)" = "$following" ] || fail "the brush no longer follows the global stabiliser after the restart"
is_white again 400 $((top + 60)) || fail "the window shows more than the drop-down after the restart"
close_program
echo "PASS"
