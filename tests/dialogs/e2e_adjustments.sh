#!/bin/bash
# Hue/saturation in the real program (1920 x 1080, fresh HOME): over a few
# strokes Ctrl+U opens its dialog at (100, 100) and Escape closes it; dragging the hue slider
# recolours the strokes while the button is still down; OK keeps the change,
# and one Ctrl+Z gives the canvas back exactly. Opened again, a drag and
# Escape leave the canvas exact and add no undo step (Ctrl+Y still redoes).
# Saturation at its left end with the brightness down and Enter turns the strokes grey; Ctrl+B and a
# drag towards red with Enter changes them; each is undone exactly.
# Usage: e2e_adjustments.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# The strokes' part of two screenshots is the same, pixel for pixel.
same_strokes() {
  convert "$work/$1.png" -crop 700x80+650+370 +repage "$work/c1.png"
  convert "$work/$2.png" -crop 700x80+650+370 +repage "$work/c2.png"
  [ "$(compare -metric AE "$work/c1.png" "$work/c2.png" null: 2>&1)" = "0" ]
}
differs() { ! same_strokes "$1" before; }
# The dialog covers (100, 100) .. (556, 470); its hue slider's track runs
# along y 155, its middle (hue 0) near x 430.
closed() { ! opened "$1"; }
hue_drag_held() {  # leaves the button down
  xdotool mousemove 430 155
  sleep 0.3
  xdotool mousedown 1
  for x in 440 460 480 500 520; do xdotool mousemove "$x" 155; sleep 0.1; done
}

start_to_canvas
for y in 400 404 408 412; do line_stroke 700 "$y" 1200 "$y" 20 0.2; done
away
# Paint shows on the strokes' band (the pencil's grain leaves it light).
until_shot painted painted_near painted 950 406 || fail "no stroke: $(pixel painted 950 406)"
# A first opening closed at once composites the layer afresh from its
# tiles: the reference for what follows (the stroke's own display may
# differ from it by a step of rounding).
opened() { [ "$(pixel "$1" 300 300)" != "$(pixel painted 300 300)" ]; }
hold_key ctrl+u
until_shot opened0 opened opened0 || fail "Ctrl+U did not open the hue/saturation dialog"
hold_key Escape
until_shot before closed before || fail "Escape did not close the dialog"
sleep 1
shot before

hold_key ctrl+u
until_shot opened1 opened opened1 || fail "Ctrl+U did not open the dialog"
sleep 0.5
hue_drag_held
until_shot dragging differs dragging || fail "the strokes did not change while dragging"
xdotool mouseup 1
sleep 0.5
# OK at (w/2 - 67, 340) in the dialog.
xdotool mousemove $((100 + 228 - 67 + 30)) $((100 + 340 + 10)) click 1
until_shot confirmed closed confirmed || fail "OK did not close the dialog"
sleep 1
until_shot confirmed differs confirmed || fail "OK did not keep the new hue"
hold_key ctrl+z
until_shot undone same_strokes undone before || fail "one Ctrl+Z did not restore the strokes exactly"

hold_key ctrl+u
until_shot opened2 opened opened2 || fail "Ctrl+U did not open the dialog again"
sleep 0.5
hue_drag_held
until_shot dragging2 differs dragging2 || fail "the second drag did not show"
xdotool mouseup 1
sleep 0.5
hold_key Escape
until_shot cancelled closed cancelled || fail "Escape did not close the dialog"
until_shot cancelled same_strokes cancelled before || fail "Escape did not restore the strokes exactly"
hold_key ctrl+y
until_shot redone differs redone || fail "Escape took the redo step away"

# The strokes' band holds paint but no colour: its darkest pixel is well
# below the paper and its largest chroma is small.
grey() {
  local c d
  c=$(convert "$work/$1.png" -crop 700x80+650+370 +repage -colorspace HCL -channel G -separate +channel \
    -format "%[fx:maxima]" info:)
  d=$(convert "$work/$1.png" -crop 700x80+650+370 +repage -colorspace Gray -format "%[fx:minima]" info:)
  awk -v c="$c" -v d="$d" 'BEGIN { exit !(c < 0.03 && d < 0.9) }'
}
same_as_redone() { same_strokes "$1" redone; }
differs_from_redone() { ! same_strokes "$1" redone; }
drag_across() {  # x1 x2 y
  xdotool mousemove "$1" "$3"
  sleep 0.3
  xdotool mousedown 1
  for x in $(seq "$1" $(( ($2 - $1) / 5 )) "$2"); do xdotool mousemove "$x" "$3"; sleep 0.1; done
  xdotool mousemove "$2" "$3"
  sleep 0.3
  xdotool mouseup 1
}

# Saturation (its track along y 195, from x 230) to its left end, brightness
# (along y 245) down, and Enter: the strokes turn grey, and one Ctrl+Z gives
# them back exactly. (Saturation alone keeps each pixel's brightness, its
# largest channel, and would turn the fully bright pencil colour white.)
hold_key ctrl+u
until_shot opened3 opened opened3 || fail "Ctrl+U did not open the dialog a third time"
sleep 0.5
drag_across 373 200 195
drag_across 373 300 245
hold_key Return
until_shot greyed closed greyed || fail "Enter did not close the hue/saturation dialog"
until_shot greyed grey greyed || fail "saturation at its left end did not turn the strokes grey"
hold_key ctrl+z
until_shot ungreyed same_as_redone ungreyed || fail "Ctrl+Z did not give the coloured strokes back exactly"

# Colour balance: Cyan - Red (its track along y 145) towards red and Enter
# changes the strokes; one Ctrl+Z gives them back exactly.
hold_key ctrl+b
until_shot balance opened balance || fail "Ctrl+B did not open the colour balance dialog"
sleep 0.5
drag_across 373 480 145
hold_key Return
until_shot balanced closed balanced || fail "Enter did not close the colour balance dialog"
until_shot balanced differs_from_redone balanced || fail "the colour balance did not change the strokes"
hold_key ctrl+z
until_shot unbalanced same_as_redone unbalanced || fail "Ctrl+Z did not undo the colour balance exactly"
close_program
echo "PASS"
