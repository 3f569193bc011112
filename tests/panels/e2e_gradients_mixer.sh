#!/bin/bash
# The gradient editor and the mixing pad in the real program (1920 x 1080,
# fresh HOME): the gradient tool's strip opens the editor; another preset
# chosen and OK, a gradient drag paints that preset's blues. A stroke on the
# mixing pad (View > Mixing pad), then a click with pick mode, makes the
# main colour the pad's pixel.
# Usage: e2e_gradients_mixer.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.8; }
# Blue clearly above red: the fourth default preset runs from dark blue to
# pale cream, the first from red to orange.
is_blue() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$b" -ge $((r + 60)) ]
}
# The pad's paper (252, 219, 167).
is_paper() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$r" -ge 240 ] && [ "$g" -ge 200 ] && [ "$b" -le 190 ] && [ "$b" -ge 140 ]
}
# The main colour's square in the colour panel is the pad's pixel under the
# click. The pad's view may stand a pixel off the screen's, and a grainy
# stroke changes from pixel to pixel: any pixel within two of the click counts.
pad_pixels() {
  convert "$work/stroke.png" -crop 5x5+448+348 -depth 8 txt:- | grep -v '^#' |
    sed 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/'
}
main_is_pad() { pad_pixels | grep -qx "$(pixel "$1" 1639 100)"; }

start_to_canvas

# ---- The gradient editor ----------------------------------------------------------
click 18 393                       # the gradient tool
away
click 420 42                       # its strip in the tool options bar
until_shot editor is_blue editor 580 183 || fail "no gradient editor with its presets: $(pixel editor 580 183)"
click 580 183                      # the fourth preset
click 543 324                      # OK
away
until_shot closed is_white closed 580 183 || fail "the editor did not close"
xdotool mousemove 700 600; sleep 0.4; xdotool mousedown 1
for i in 1 2 3 4 5 6; do xdotool mousemove $((700 + 50 * i)) 600; sleep 0.1; done
sleep 0.4; xdotool mouseup 1; sleep 0.6
away
until_shot gradient is_blue gradient 650 700 || fail "the drag did not paint the chosen preset: $(pixel gradient 650 700)"

# ---- The mixing pad ---------------------------------------------------------------
click 18 293                       # the brush again
click 260 9                        # View
click 310 262                      # Mixing pad
away
until_shot pad is_paper pad 500 420 || fail "no paper-coloured pad: $(pixel pad 500 420)"
line_stroke 360 350 540 350 20 1
away
until_shot stroke is_orange stroke 450 350 || fail "the stroke did not reach the pad: $(pixel stroke 450 350)"
is_blue stroke 650 700 || fail "the stroke on the pad changed the document: $(pixel stroke 650 700)"
click 378 241                      # pick mode
click 450 350
away
until_shot picked main_is_pad picked ||
  fail "the main colour is $(pixel picked 1639 100), the pad's pixels near the click $(pad_pixels | tr '\n' ',')"
echo "PASS"
