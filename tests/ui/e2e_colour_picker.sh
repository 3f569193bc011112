#!/bin/bash
# The colour picker window in the real program (1920 x 1080, no window
# manager): in its dock column of the first layout, a press on the hue ring at hue 0 and a drag
# to the field's top right corner (full saturation and brightness) pick pure
# red; the window's swatch shows it and the next stroke's core is 255 0 0.
# Usage: e2e_colour_picker.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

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
