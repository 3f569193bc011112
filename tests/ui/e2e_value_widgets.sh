#!/bin/bash
# The value widgets in the real program (1920 x 1080, no window manager): a
# panel's caption options button opens the window options; its opacity
# slider dragged to the middle shows the panel translucent over the canvas;
# a click on the number, "30" and Return set 30 %.
# Usage: e2e_value_widgets.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# The red channel of a pixel.
red() { pixel "$1" "$2" "$3" | awk '{print $1}'; }

start_to_canvas
shot start

# The Navigator, docked at the right below the colour panel, is dragged out
# of its column by the caption onto the canvas: it floats there with its
# caption's options button at (gx, gy).
xdotool mousemove 1700 374
sleep 0.5
xdotool mousedown 1
for x in 1600 1400 1200 1000; do
  xdotool mousemove $x $((374 + (1700 - x) / 6))
  sleep 0.2
done
xdotool mousemove 1000 500
sleep 0.3
xdotool mouseup 1
sleep 1
away
shot moved
px=1050 py=700 gx=1173 gy=500
# Window 17 opens with its top left corner at (wx, wy).
wx=1070 wy=490
opaque=$(red moved $px $py)
[ "$opaque" -lt 100 ] || fail "the panel is not over ($px, $py): red $opaque"

# ---- The caption's options button opens window 17 -----------------------------
# Window 17 opens beside the button: its light body under the opacity slider's caption.
body=0
for _ in 1 2 3; do
  xdotool mousemove $((gx - 9)) $((gy + 5))
  sleep 0.5
  xdotool mousemove $gx $gy
  sleep 0.5
  xdotool click 1
  sleep 1.5
  shot options
  body=$(red options $((wx + 12)) $((wy + 30)))
  [ "$body" -ge 70 ] && [ "$body" -le 110 ] && break
done
[ "$body" -ge 70 ] && [ "$body" -le 110 ] || fail "no window options (body red $body)"
# The opacity slider's fill runs the whole track at 100 %.
fill=$(red options $((wx + 145)) $((wy + 43)))
[ "$fill" -ge 200 ] || fail "the opacity slider shows no fill (red $fill)"

# ---- Dragging the opacity slider to the middle ---------------------------------
xdotool mousemove $((wx + 142)) $((wy + 44)) mousedown 1
sleep 0.3
xdotool mousemove $((wx + 112)) $((wy + 44))
sleep 0.3
xdotool mousemove $((wx + 88)) $((wy + 44))
sleep 0.5
xdotool mouseup 1
sleep 1
shot half
half=$(red half $px $py)
[ "$half" -gt $((opaque + 40)) ] || fail "the panel is not translucent at the middle: red $opaque then $half"
# The fill stops at the middle of the track.
[ "$(red half $((wx + 145)) $((wy + 43)))" -lt 150 ] || fail "the fill still runs to the end"

# ---- Typing 30 into the number ---------------------------------------------------
xdotool mousemove $((wx + 139)) $((wy + 33)) click 1
sleep 0.8
xdotool type --delay 150 30
sleep 0.3
xdotool key Return
sleep 1
shot thirty
thirty=$(red thirty $px $py)
[ "$thirty" -gt $((half + 15)) ] || fail "30 % is not lighter than 50 %: red $half then $thirty"

kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
close_program
echo "PASS"
