#!/bin/bash
# The colour picker window in the real program (1920 x 1080, no window
# manager): in its dock column of the first layout, a press on the hue ring at hue 0 and a drag
# to the field's top right corner (full saturation and brightness) pick pure
# red; the window's swatch shows it and the next stroke's core is 255 0 0.
# Then in a LAB document (opened through the chooser): the triangle field
# shows LAB colours, a colour picked from the ring and the triangle paints
# as the swatch shows it; a right press over two overlapping squares lists
# their layers, the hovered one is highlighted on the canvas, and a click
# makes the lower one current (its row lights up in the layers panel).
# Usage: e2e_colour_picker.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# Red within a few steps: a drag along the ray of hue 0 lands within a
# fraction of a degree of it, not on it.
is_red() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$r" -ge 250 ] && [ "$g" -le 6 ] && [ "$b" -le 6 ]
}
# Some pixel of the column x, rows y - 6 .. y + 6, is the picked red: the
# stroke's core, wherever its centre line falls between pixel rows. The
# pencil's grain lets a little paper through even there, so the core is red
# within 25 (any other hue is far off: orange is 255 90 0).
red_core() {  # name, x, y
  local row r g b
  for row in $(seq $(($3 - 6)) $(($3 + 6))); do
    read -r r g b <<<"$(pixel "$1" "$2" "$row")"
    [ "$r" -ge 250 ] && [ "$g" -le 25 ] && [ "$b" -le 25 ] && [ $((g - b)) -le 4 ] && [ $((b - g)) -le 4 ] && return 0
  done
  return 1
}
reddish() {
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$r" -ge 240 ] && [ "$g" -le 30 ] && [ "$b" -le 30 ]
}
greenish() {
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$g" -ge 200 ] && [ "$r" -le 60 ] && [ "$b" -le 60 ]
}
drag() {  # from x y, to x y
  xdotool mousemove "$1" "$2"
  sleep 0.4
  xdotool mousedown 1
  for i in 1 2 3 4 5; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 5)) $(($2 + ($4 - $2) * i / 5))
    sleep 0.15
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.8
}

# The LAB document, and the LAB tables it needs, in the home folder first.
mkdir -p "$work/home"
HOME="$work/home" CV_E2E_LAB_CVD="$work/lab.cvd" CORVENDALE_DATA="$data" "$build_dir/tests/test_files" \
  --gtest_filter=E2eSetup.WriteLabDocument >"$work/setup.log" 2>&1 || fail "no LAB document: $(tail -3 "$work/setup.log")"
start_to_canvas

# ---- Window 4 in its dock column ------------------------------------------------
# The first layout docks the colour picker at the top of the right column,
# 300 wide, under the menu and options bars, with the recent colours and the
# slider toggles below the wheel: the wheel is centred at (1770, 206) with
# the ring between radii 97 and 111; hue 0 lies at 210 degrees, (1680, 155),
# hue 120 at 330 degrees, (1861, 156).
ring_shows_hues() { reddish "$1" 1680 155 && greenish "$1" 1861 156; }
until_shot picker ring_shows_hues picker ||
  fail "the colour picker is not at the top of the right column: $(pixel picker 1680 155)"

# ---- Red picked -------------------------------------------------------------------
# The ring at hue 0: a press there, then a drag out along the same ray to
# the screen's top edge, where a pixel of offset turns the angle least.
xdotool mousemove 1680 155
sleep 0.4
xdotool mousedown 1
sleep 0.3
for p in "1640 131" "1553 81" "1470 33" "1413 0"; do
  xdotool mousemove $p
  sleep 0.15
done
sleep 0.3
xdotool mouseup 1
sleep 0.8
# The field from its middle to past its top right corner.
drag 1773 204 1850 128
away
# The main colour's swatch, at the window's top left, shows the pick.
until_shot picked is_red picked 1640 100 || fail "the swatch shows $(pixel picked 1640 100), not red"

# ---- The next stroke -------------------------------------------------------------
# A broader brush, so the stroke has a core of full cover: a press of ]
# steps the size by 15 %, eight of them take the pencil's 4 to about 12.
xdotool mousemove 960 600
sleep 0.3
for _ in $(seq 8); do xdotool key bracketright; sleep 0.2; done
xdotool mousemove 800 600
sleep 0.2
xdotool mousedown 1
for x in $(seq 820 20 1100); do xdotool mousemove "$x" 600; sleep 0.05; done
xdotool mouseup 1
sleep 1
away
until_shot stroke red_core stroke 950 600 || fail "the stroke's core is $(pixel stroke 950 600), not the picked red"
kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"

# ---- A LAB document ------------------------------------------------------------
# Open through the chooser: the hot key until it comes up, then the path.
for _ in 1 2 3; do
  xdotool mousemove 960 540
  sleep 0.5
  xdotool key ctrl+o
  for _ in $(seq 50); do box=$(find_box) && break; sleep 0.1; done
  [ -n "${box:-}" ] && break
done
[ -n "${box:-}" ] || fail "no file chooser came up"
xdotool windowfocus --sync "$box" 2>/dev/null
sleep 0.5
xdotool key alt+Home
sleep 0.3
xdotool type --delay 50 "$work/lab.cvd"
sleep 0.3
xdotool key Return
away
# The 800 x 600 canvas centred: the red square at canvas 100..300 on screen
# from (662, 372), the blue one over it from (762, 472).
square_red() {
  read -r r g b <<<"$(pixel "$1" 700 400)"
  [ "$r" -ge 200 ] && [ "$g" -le 60 ] && [ "$b" -le 60 ]
}
until_shot lab square_red lab || fail "the LAB document does not show: $(pixel lab 700 400)"
# The triangle button; the field becomes the LAB triangle (its corner
# above the square's old top right corner is the panel's own grey).
xdotool mousemove 1903 104
sleep 0.3
xdotool click 1
away
until_changed lab_triangle lab 200x200+1670+106 || fail "the triangle does not show"
# Hue 120 on the ring, then the triangle's border-colour corner.
for p in "1861 156" "1848 206"; do
  xdotool mousemove $p
  sleep 0.3
  xdotool click 1
  sleep 0.5
done
away
shot lab_picked
read -r sr sg sb <<<"$(pixel lab_picked 1640 100)"
[ $((sr + sg + sb)) -lt 700 ] || fail "the picked colour's swatch is $sr $sg $sb"
xdotool mousemove 700 780
sleep 0.2
xdotool mousedown 1
for x in $(seq 720 20 1300); do xdotool mousemove "$x" 780; sleep 0.05; done
xdotool mouseup 1
sleep 1
away
# The stroke's core, wherever its centre falls, is the swatch's colour.
as_swatch() {
  local row r g b
  for row in $(seq 772 788); do
    read -r r g b <<<"$(pixel "$1" 1000 "$row")"
    [ $(( (r - sr) * (r - sr) <= 36 && (g - sg) * (g - sg) <= 36 && (b - sb) * (b - sb) <= 36 )) = 1 ] && return 0
  done
  return 1
}
until_shot lab_stroke as_swatch lab_stroke || fail "the stroke is $(pixel lab_stroke 1000 780), the swatch $sr $sg $sb"

# ---- The layer picker --------------------------------------------------------------
# A right press over both squares lists "Layer 2", "Layer 1", "Layer 0" at
# the pointer; hovering the second row highlights the red square's layer.
shot before_pick
xdotool mousemove 812 522
sleep 0.3
xdotool click 3
sleep 1
xdotool mousemove 850 556
sleep 0.3
xdotool mousemove 851 557
until_changed picker_hover before_pick 150x60+680+390 || fail "the hovered layer is not highlighted"
xdotool click 1
sleep 0.5
away
# Layer 1's row now shows as the current row did.
current_row() { [ "$(pixel "$1" 1800 810)" = "$(pixel before_pick 1800 850)" ]; }
until_shot picked_layer current_row picked_layer || fail "Layer 1's row is $(pixel picked_layer 1800 810)"
kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
close_program
echo "PASS"
