#!/bin/bash
# The gradient editor and the mixing pad in the real program (1920 x 1080,
# fresh HOME): the gradient tool's strip opens the editor; another preset
# chosen, its right end coloured through the quick colour picker the stop's
# colour box opens, and OK: a gradient drag paints that preset's blues. A
# stroke on the mixing pad (View > Mixing pad), then a click with pick mode,
# makes the main colour the pad's pixel; over the pad the brush outline
# shows, and a drag that comes onto the pad paints there.
# Usage: e2e_gradients_mixer.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.8; }
# Blue clearly above red: the fourth default preset runs from dark blue to
# pale cream, the first from red to orange.
is_blue() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$b" -ge $((r + 60)) ]
}
# The pad's paper (252, 219, 167).
paper_rgb() { [ "$1" -ge 240 ] && [ "$2" -ge 200 ] && [ "$3" -le 190 ] && [ "$3" -ge 140 ]; }
is_paper() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  paper_rgb "$r" "$g" "$b"
}
# The main colour's square in the colour panel is the pad's pixel under the
# click. The pad's view may stand a pixel off the screen's, and a grainy
# stroke changes from pixel to pixel: any pixel within two of the click counts.
# The pick reads the pad's own pixel and the screen shows it drawn over the
# paper, each rounded to 8 bits on its own way: a channel may differ by one.
pad_pixels() {
  convert "$work/stroke.png" -crop 5x5+938+348 -depth 8 txt:- | grep -v '^#' |
    sed 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/'
}
main_is_pad() {
  local r g b
  read -r r g b <<<"$(pixel "$1" 1639 100)"
  pad_pixels | awk -v r="$r" -v g="$g" -v b="$b" '
    function d(x) { return x < 0 ? -x : x }
    d($1 - r) <= 1 && d($2 - g) <= 1 && d($3 - b) <= 1 { found = 1 }
    END { exit !found }'
}
is_dark() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ $((r + g + b)) -lt 240 ]
}
picker_open() { ! is_white "$1" 800 100; }
# Some pixel of the row left of the pointer at (x, y) is not the pad's paper:
# the outline crosses it (the pointer's own picture lies right of it).
# Every pixel from 6 to 130 left of the point, read in one pass: the outline
# is a one-pixel line, and a scan in steps of two missed it whenever the
# brush's size put it on an odd column.
outline_left_of() {
  local name=$1 x=$2 y=$3 d r g b points=()
  for d in $(seq 6 130); do points+=($((x - d)) "$y"); done
  while read -r r g b; do
    paper_rgb "$r" "$g" "$b" || return 0
  done < <(colours "$name" "${points[@]}")
  return 1
}
no_outline_left_of() { ! outline_left_of "$@"; }
# Paint on the pad: the dark colour the quick picker left as the main colour.
is_painted() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ $((r + g + b)) -lt 560 ]
}

start_to_canvas

# ---- The gradient editor ----------------------------------------------------------
click 18 393                       # the gradient tool
away
click 420 42                       # its strip in the tool options bar
until_shot editor is_blue editor 580 183 || fail "no gradient editor with its presets: $(pixel editor 580 183)"
click 580 183                      # the fourth preset
click 656 61                       # its right end's colour box
until_shot picker picker_open picker || fail "the stop's colour box opened no quick picker"
click 750 212                      # a dark colour in the picker's square
click 793 302                      # the picker's OK
away
until_shot stop is_dark stop 652 92 || fail "the stop did not take the picked colour: $(pixel stop 652 92)"
is_dark stop 1639 100 || fail "the picked colour is not the main colour: $(pixel stop 1639 100)"
click 543 324                      # OK
away
until_shot closed is_white closed 580 183 || fail "the editor did not close"
xdotool mousemove 700 600; sleep 0.4; xdotool mousedown 1
for i in 1 2 3 4 5 6; do xdotool mousemove $((700 + 50 * i)) 600; sleep 0.1; done
sleep 0.4; xdotool mouseup 1; sleep 0.6
away
until_shot gradient is_blue gradient 650 700 || fail "the drag did not paint the chosen preset: $(pixel gradient 650 700)"

# ---- The mixing pad, floating at (796, 200) in its own place ----------------------
click 18 293                       # the brush again
click 260 9                        # View
click 310 262                      # Mixing pad
away
until_shot pad is_paper pad 990 420 || fail "no paper-coloured pad: $(pixel pad 990 420)"
line_stroke 850 350 1030 350 20 1
away
until_shot stroke is_painted stroke 940 350 || fail "the stroke did not reach the pad: $(pixel stroke 940 350)"
# The stroke's last dabs reach the pad: two shots alike round the click.
shot_still stroke 5x5+938+348 || fail "the stroke on the pad did not come to rest"
is_blue stroke 650 700 || fail "the stroke on the pad changed the document: $(pixel stroke 650 700)"
click 868 241                      # pick mode
click 940 350
away
until_shot picked main_is_pad picked ||
  fail "the main colour is $(pixel picked 1639 100), the pad's pixels near the click $(pad_pixels | tr '\n' ',')"
click 868 241                      # pick mode off
xdotool mousemove 900 600; sleep 0.3
# A wider brush: the key held, as the brush grows by the time it is held
# whatever the frame rate.
xdotool keydown bracketright; sleep 0.8; xdotool keyup bracketright; sleep 0.3
xdotool mousemove 940 420; sleep 0.3; xdotool mousemove 942 420
until_shot outline outline_left_of outline 942 420 || fail "no brush outline over the pad"
away
until_shot gone no_outline_left_of gone 942 420 || fail "the outline stayed after the pointer left"
# A press beside the pad's toolbar, then a drag down onto the pad.
xdotool mousemove 1050 241; sleep 0.3; xdotool mousedown 1
for p in "1050 300" "1010 400" "980 400" "950 400" "920 400" "890 400" "860 400"; do
  xdotool mousemove $p; sleep 0.15
done
sleep 0.4; xdotool mouseup 1; sleep 0.6
away
# On a loaded machine the program may sample few of the moves; the stroke
# always ends where the pen is lifted, so some point of the last stretch
# along row 400 is painted.
drag_painted() {
  local x
  for x in 864 870 880 890 910; do is_painted "$1" "$x" 400 && return 0; done
  return 1
}
until_shot dragged drag_painted dragged || fail "the drag onto the pad did not paint: $(pixel dragged 910 400)"
close_program
echo "PASS"
