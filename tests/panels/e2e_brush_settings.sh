#!/bin/bash
# The brush settings panel in the real program: the docked panel on the left
# shows the brush's sliders; dragging the size slider to the middle of its
# track gives the size limit x 0.5^3, and the next stroke is painted wider;
# the flow slider's dynamics button opens the dynamics popup, and its
# icon follows the pressure source ticked there.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"

# Rows of column x, from y0 over n rows, that are not white in screenshot $1.
painted_rows() {  # name x y0 n
  convert "$work/$1.png" -crop "1x$4+$2+$3" -depth 8 txt:- | grep -v '^#' |
    grep -vc '(255,255,255)'
}

use_display 1920x1080
start_to_canvas
shot panel
[ "$(pixel panel 60 330)" != "$(pixel panel 60 900)" ] || fail "no brush settings panel"

line_stroke 700 300 1100 300 20 1
away
until_shot before is_orange before 900 300 || fail "the first stroke is not painted"
thin=$(painted_rows before 900 200 200)

# The size slider's track runs across the panel below its caption "Size",
# in the General section at the top of the Brush panel.
track_y=145
xdotool mousemove 120 $track_y
sleep 0.2
xdotool mousedown 1
for x in 130 150 170 176; do xdotool mousemove $x $track_y; sleep 0.1; done
xdotool mouseup 1
away
sleep 1
shot slider

line_stroke 700 600 1100 600 20 1
away
until_shot after is_orange after 900 600 || fail "the second stroke is not painted"
wide=$(painted_rows after 900 450 300)
echo "stroke rows: before $thin, after $wide"
[ "$wide" -gt $((thin * 5)) ] || fail "the stroke did not follow the size slider ($thin -> $wide rows)"
# The flow slider's dynamics button, the popup's pressure item and OK.
icon() { convert "$work/$1.png" -crop 18x18+61+170 +repage -depth 8 rgb:- | md5sum; }
popup_shown() { [ "$(pixel "$1" 100 503)" != "$(pixel slider 100 503)" ]; }
dynamics_toggle_pressure() {
  xdotool mousemove 70 179; sleep 0.3; xdotool click 1
  until_shot "$1_popup" popup_shown "$1_popup" || fail "no dynamics popup ($1)"
  xdotool mousemove 120 171; sleep 0.3; xdotool click 1; sleep 0.5
  xdotool mousemove 138 503; sleep 0.3; xdotool click 1; sleep 1
  away
  # The popup closes with OK.
  for _ in $(seq 20); do
    shot "$1"
    popup_shown "$1" || break
    sleep 0.5
  done
}
with_pressure=$(icon slider)
dynamics_toggle_pressure no_pressure
[ "$(icon no_pressure)" != "$with_pressure" ] || fail "the dynamics button kept its icon without pressure"
dynamics_toggle_pressure pressure_again
[ "$(icon pressure_again)" = "$with_pressure" ] || fail "the dynamics button does not show the pressure icon again"
close_program
echo "PASS"
