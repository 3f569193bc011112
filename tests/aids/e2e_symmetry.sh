#!/bin/bash
# Drawing aids in the real program (1920 x 1080, fresh HOME), in one program
# start: with symmetry switched on by its hot key (mirrored, 5 sectors,
# centred on the canvas with the axis straight up), one click of the brush
# paints the dab and its nine copies 36 degrees apart around the centre, and
# nothing between them; with the ruler on, Shift held and two clicks place a
# line, and a stroke started near it (the magnet on) runs along it.
# Usage: e2e_symmetry.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

key() { xdotool key "$@"; sleep 0.6; }

# The keyboard preset binds F1 to the ruler's magnet (entry 53), F11 to the
# symmetry switch (68) and F12 to the ruler (77); the other entries up to
# 77 are left without keys, the later ones keep theirs.
home="$work/home"
mkdir -p "$home/Corvendale/Data"
{
  printf '\x4e\x00\x00\x00'
  for i in $(seq 0 77); do
    case $i in
      53) printf '\x52\xc8\xc8\xc8' ;;
      68) printf '\x5c\xc8\xc8\xc8' ;;
      77) printf '\x5d\xc8\xc8\xc8' ;;
      *) printf '\xc8\xc8\xc8\xc8' ;;
    esac
  done
} >"$home/Corvendale/Data/prs1.kbd"

start_program "$home"
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas after the splash"
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
away
key End           # the canvas at 100 %
shot page
canvas_centre page || fail "no canvas found"
echo "canvas centre $cx $cy"
key F11           # symmetry on: centred on the canvas, the axis straight up
sleep 1
shot axes
# The axes cross the canvas: the vertical one runs through the centre.
painted_near axes "$cx" $((cy - 250)) || fail "no symmetry axis is drawn"

# One click 200 pixels right of the centre.
xdotool mousemove $((cx + 200)) "$cy"
sleep 0.3
xdotool click 1
sleep 1
away
key F11           # symmetry off again, so the axes leave the screenshot
# Paint within 4 pixels: the page's centre is measured on the screen, where
# the right column's edge is drawn over the page's last pixels.
dab_near() {  # name x y
  convert "$work/$1.png" -crop "9x9+$(($2 - 4))+$(($3 - 4))" -depth 8 txt:- |
    grep -v '^#' | grep -qv 'white\|#FFFFFF'
}
check() {
  local a x y
  for a in 0 36 72 108 144 180 216 252 288 324; do
    x=$(awk -v a="$a" -v c="$cx" 'BEGIN { printf "%d", c + 200 * cos(a * 3.14159265 / 180) + 0.5 }')
    y=$(awk -v a="$a" -v c="$cy" 'BEGIN { printf "%d", c + 200 * sin(a * 3.14159265 / 180) + 0.5 }')
    dab_near "$1" "$x" "$y" || return 1
  done
  return 0
}
until_shot dabs check dabs || fail "the ten dabs are not all painted"
# Between the copies and away from them nothing is painted.
painted_near dabs $((cx + 190)) $((cy - 62)) && fail "paint between the copies (18 degrees)"
painted_near dabs $((cx + 200)) $((cy - 200)) && fail "paint off the circle"
painted_near dabs "$cx" "$cy" && fail "paint at the centre"


# ---- The ruler ---------------------------------------------------------------
key F1            # the magnet
key F12           # the ruler on
xdotool mousemove 1000 300; sleep 0.3   # Shift over a panel would not start the quick ruler
xdotool keydown shift
sleep 0.4
xdotool mousemove 1000 300; sleep 0.3; xdotool click 1; sleep 0.5
xdotool mousemove 1200 400; sleep 0.3
xdotool mousemove 1400 500; sleep 0.3; xdotool click 1; sleep 0.5
xdotool keyup shift
sleep 0.5
away
shot ruler
painted_near ruler 1100 350 || fail "the placed ruler line is not drawn"
# A stroke from 5 pixels off the line, heading 6 degrees away from it.
line_stroke 1200 405 1300 470 10 1.5
away
key F12           # the ruler off, so its line leaves the screenshot
on_line() { painted_near "$1" 1245 422 && painted_near "$1" 1280 440; }
until_shot stroke on_line stroke || fail "the stroke does not run along the ruler"
painted_near stroke 1250 437 && fail "the stroke left the ruler's line"
close_program
echo "ok"
