#!/bin/bash
# The colour picker window in the real program (1920 x 1080, no window
# manager): with the other list bar panels hidden and the panels above it
# dragged off the start-up stack, a press on the hue ring at hue 0 and a drag
# to the field's top right corner (full saturation and brightness) pick pure
# red; the window's swatch shows it and the next stroke's core is 255 0 0.
# Usage: e2e_colour_picker.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

is_red() { [ "$(pixel "$1" "$2" "$3")" = "255 0 0" ]; }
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

start_to_canvas

# ---- Window 4 brought up --------------------------------------------------------
# The list bar's toggles sit at (19, 653 + 33 t); all but the colour picker's
# (t = 5) hide their panels, so fewer panels cover it.
for t in 0 1 2 3 4 6 7 8 9 10 11 12; do
  xdotool mousemove 19 $((653 + 33 * t)) click 1
  sleep 0.4
done
away
# The picker (250 x 200 at (200, 200), caption 23) has its wheel centred at
# (325, 307.5) with the ring between radii 59.5 and 74.5: hue 0 lies at 210
# degrees, (267, 274), hue 120 at 330 degrees, (383, 274). The field square
# spans (288..362, 270..345). Each panel still over it is dragged by its
# caption to the bottom right, away from the stroke.
found=""
for k in $(seq 20); do
  shot stack
  if reddish stack 267 274 && greenish stack 383 274; then found=yes; break; fi
  drag 250 210 $((1200 + k * 15)) $((620 + k * 15))
  away
done
[ -n "$found" ] || fail "the colour picker never came to the top: $(pixel stack 267 274)"
shot picker

# ---- Red picked -------------------------------------------------------------------
# The ring at hue 0: a press there, then a drag out along the same ray to
# the screen's left edge, where a pixel of offset turns the angle least.
xdotool mousemove 267 274
sleep 0.4
xdotool mousedown 1
sleep 0.3
for p in "200 235" "120 189" "40 143" "0 120"; do
  xdotool mousemove $p
  sleep 0.15
done
sleep 0.3
xdotool mouseup 1
sleep 0.8
# The field from its middle to past its top right corner.
drag 325 307 375 255
away
# The main colour's swatch, at the window's top left, shows the pick.
until_shot picked is_red picked 214 235 || fail "the swatch shows $(pixel picked 214 235), not red"

# ---- The next stroke -------------------------------------------------------------
# A broader brush, so the stroke has a core of full cover.
xdotool mousemove 960 600
sleep 0.3
for _ in 1 2 3 4 5 6; do xdotool key bracketright; sleep 0.2; done
xdotool mousemove 800 600
sleep 0.2
xdotool mousedown 1
for x in $(seq 820 20 1100); do xdotool mousemove "$x" 600; sleep 0.05; done
xdotool mouseup 1
sleep 1
away
until_shot stroke red_core stroke 950 600 || fail "the stroke's core is $(pixel stroke 950 600), not the picked red"
kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
echo "PASS"
