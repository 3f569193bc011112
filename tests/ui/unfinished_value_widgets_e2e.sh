#!/bin/bash
# The value widgets in the real program (1920 x 1080, no window manager): a
# panel's caption options button opens the window options; its opacity
# slider dragged to the middle shows the panel translucent over the canvas;
# a click on the number, "30" and Return set 30 %; the window list bar's
# Layers toggle hides and shows the layers panel.
# Usage: unfinished_value_widgets_e2e.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

# The red channel of a pixel.
red() { pixel "$1" "$2" "$3" | awk '{print $1}'; }

start_to_canvas
shot start

# The panels start stacked at (200, 200); the top one (256 wide) is dragged
# by its caption to (1000, 500), alone over the canvas.
xdotool mousemove 250 210
sleep 0.5
xdotool mousedown 1
for x in 400 600 800 1000 1050; do
  xdotool mousemove $x $((x * 3 / 10 + 195))
  sleep 0.2
done
xdotool mousemove 1050 510
sleep 0.3
xdotool mouseup 1
sleep 1
away
shot moved
px=1050 py=900
opaque=$(red moved $px $py)
[ "$opaque" -lt 100 ] || fail "the top panel is not over ($px, $py): red $opaque"

# ---- The caption's options button opens window 17 -----------------------------
# Window 17 sits at (1128, 500): its light body under the opacity slider's caption.
body=0
for _ in 1 2 3; do
  xdotool mousemove 1200 515
  sleep 0.5
  xdotool mousemove 1209 510
  sleep 0.5
  xdotool click 1
  sleep 1.5
  shot options
  body=$(red options 1140 530)
  [ "$body" -ge 70 ] && [ "$body" -le 110 ] && break
done
[ "$body" -ge 70 ] && [ "$body" -le 110 ] || fail "no window options (body red $body)"
# The opacity slider's fill runs the whole track at 100 %.
fill=$(red options 1280 543)
[ "$fill" -ge 200 ] || fail "the opacity slider shows no fill (red $fill)"

# ---- Dragging the opacity slider to the middle ---------------------------------
xdotool mousemove 1270 544 mousedown 1
sleep 0.3
xdotool mousemove 1240 544
sleep 0.3
xdotool mousemove 1216 544
sleep 0.5
xdotool mouseup 1
sleep 1
shot half
half=$(red half $px $py)
[ "$half" -gt $((opaque + 40)) ] || fail "the panel is not translucent at the middle: red $opaque then $half"
# The fill stops at the middle of the track.
[ "$(red half 1280 543)" -lt 150 ] || fail "the fill still runs to the end"

# ---- Typing 30 into the number ---------------------------------------------------
xdotool mousemove 1267 533 click 1
sleep 0.8
xdotool type --delay 150 30
sleep 0.3
xdotool key Return
sleep 1
shot thirty
thirty=$(red thirty $px $py)
[ "$thirty" -gt $((half + 15)) ] || fail "30 % is not lighter than 50 %: red $half then $thirty"

# ---- The list bar's Layers toggle -----------------------------------------------------
# A click outside the options popup closes it first.
xdotool mousemove 1500 900 click 1
sleep 1
away
shot before_toggle
xdotool mousemove 19 752 click 1
sleep 1
away
shot hidden
xdotool mousemove 19 752 click 1
sleep 1
away
shot shown
# The toggle is lit while the panel is shown.
lit=$(red before_toggle 5 740) off=$(red hidden 5 740) again=$(red shown 5 740)
[ "$lit" != "$off" ] || fail "the Layers toggle did not change when clicked (red $lit)"
[ "$lit" = "$again" ] || fail "the Layers toggle did not come back (red $lit then $again)"
kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
echo "PASS"
