#!/bin/bash
# The clone source in the real program (1920 x 1080, no window manager).
# First start, GPU painting off, "Hard round" (40 pixels) as the brush: an
# orange mark at row 400 and a blue one at row 700, both from x 560 to 640;
# the brush's colour then becomes green. The clone button of the brush
# panel makes the brush clone, Ctrl and a click on the orange mark set the
# source. In the clone mode "Absolute" (the default) a stroke at row 400
# from x 1000 copies the orange, and a second stroke started 300 pixels
# lower copies the blue: the offset is kept. With "Relative" chosen in the
# tool options bar, the second stroke copies the orange again: each stroke
# starts at the source. Green is never painted.
# Second start, GPU painting on and the canvas drawn straight from the GPU
# tiles (Alt+J): Ctrl and a click with a plain brush on a fresh stroke picks
# its colour, read back from the window.
# Usage: e2e_clone_source.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# Colours: dominant channel by at least 120 over the other two.
rgb_is() {  # name x y r|g|b
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  case $4 in
    r) [ "$r" -ge 230 ] && [ "$b" -le 40 ] && [ $((r - g)) -ge 120 ] ;;
    g) [ "$g" -ge 200 ] && [ $((g - r)) -ge 120 ] && [ $((g - b)) -ge 60 ] ;;
    b) [ "$b" -ge 200 ] && [ $((b - r)) -ge 120 ] && [ $((b - g)) -ge 120 ] ;;
  esac
}
stroke() {  # x1 y1 x2 y2: ten moves, then the pointer out of the way
  xdotool mousemove "$1" "$2"
  sleep 0.4
  xdotool mousedown 1
  for i in $(seq 0 10); do
    xdotool mousemove $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
  away
}
ctrl_click() {  # x y
  xdotool mousemove "$1" "$2"
  sleep 0.4
  xdotool keydown Control_L
  sleep 0.4
  xdotool mousedown 1 sleep 0.15 mouseup 1
  sleep 0.3
  xdotool keyup Control_L
  sleep 0.4
}
click() { xdotool mousemove "$1" "$2" sleep 0.3 mousedown 1 sleep 0.15 mouseup 1; sleep 0.8; }
# The hue ring of the colour panel: its bottom is blue, its right side green.
BLUE_HUE="1770 309" GREEN_HUE="1874 207"
SWATCH="1640 101"  # the main colour in the colour panel

# ---- First start: cloning on the CPU ---------------------------------------------------
home="$work/home"
gpu_painting_home "$home" 0 100201
start_program "$home" CORVENDALE_GPU_ON_SOFTWARE_GL=1
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas after the splash"
away

stroke 560 400 640 400
until_shot orange rgb_is orange 600 400 r || fail "no orange mark: $(pixel orange 600 400)"
click $BLUE_HUE
stroke 560 700 640 700
until_shot blue rgb_is blue 600 700 b || fail "no blue mark: $(pixel blue 600 700)"
click $GREEN_HUE
until_shot green rgb_is green $SWATCH g || fail "the main colour did not become green: $(pixel green $SWATCH)"

# The clone button under the tip of the brush panel, whose Tip section the
# first start shows closed; the tool options bar then shows the clone
# source's row ("Source:" and its mode).
click 172 95
shot before_clone
click 166 296
away
until_changed clone_on before_clone 500x40+680+20 ||
  fail "the tool options bar shows no clone row after the clone button"

ctrl_click 600 400
shot source_set
rgb_is source_set $SWATCH g || fail "the Ctrl click picked a colour: $(pixel source_set $SWATCH)"

# Clone mode "Absolute": the offset of the first stroke stays.
stroke 1000 400 1040 400
until_shot absolute1 rgb_is absolute1 1020 400 r ||
  fail "the first stroke did not copy the orange mark: $(pixel absolute1 1020 400)"
stroke 1000 700 1040 700
until_shot absolute2 rgb_is absolute2 1020 700 b ||
  fail "the second stroke did not copy the blue mark below the source: $(pixel absolute2 1020 700)"

# Clone mode "Relative" from the options bar's list.
click 757 40
shot mode_list
click 758 87
away
ctrl_click 600 400
stroke 1300 400 1340 400
until_shot relative1 rgb_is relative1 1320 400 r ||
  fail "the first relative stroke did not copy the orange mark: $(pixel relative1 1320 400)"
stroke 1300 700 1340 700
until_shot relative2 rgb_is relative2 1320 700 r ||
  fail "the second relative stroke did not start at the source: $(pixel relative2 1320 700)"
# Nothing else was painted, and never in the brush's green.
for p in "800 400" "800 700" "1170 400" "1170 700" "1020 550" "1320 550"; do
  is_white relative2 $p || fail "paint at $p: $(pixel relative2 $p)"
done
exit_by_menu

# ---- Second start: the pick in direct canvas drawing -----------------------------------
home="$work/home2"
gpu_painting_home "$home" 1 100201
start_program "$home" CORVENDALE_GPU_ON_SOFTWARE_GL=1
wait_window || fail "the window never came up (GPU painting)"
xset r off
wait_canvas || fail "no white canvas after the splash (GPU painting)"
away
grep -q "GPU painting on" "$work/err" || fail "GPU painting did not come on"
shot plain
hold_chord alt+j
# Direct drawing frames the canvas with bands of a theme colour (here above it).
banded() { [ "$(pixel "$1" 960 100)" != "$(pixel plain 960 100)" ]; }
until_shot direct banded direct || fail "Alt+J did not turn direct canvas drawing on"
stroke 700 600 900 600
until_shot direct_stroke rgb_is direct_stroke 800 600 r || fail "no stroke in direct drawing"
click $GREEN_HUE
until_shot direct_green rgb_is direct_green $SWATCH g || fail "the main colour did not become green: $(pixel direct_green $SWATCH)"
ctrl_click 800 600
away
until_shot direct_pick rgb_is direct_pick $SWATCH r ||
  fail "the Ctrl click did not pick the stroke's orange: $(pixel direct_pick $SWATCH)"
exit_by_menu
echo "clone modes and the direct-drawing pick as expected"
