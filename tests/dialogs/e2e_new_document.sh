#!/bin/bash
# The new-document window in the real program (1920 x 1080, fresh HOME):
# Ctrl+N opens it, a width and a height typed into its fields, a black
# background chosen, Enter makes the document: the canvas shown at 100 %
# has the typed size and is black. Then a drag in the navigator moves the
# main view.
# Usage: e2e_new_document.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

# The length of the run of pixels of colour "r g b" through (x, y) along
# the row (axis x) or the column (axis y) of screenshot name.
run_length() {  # name axis x y colour
  local crop
  if [ "$2" = x ]; then crop="1920x1+0+$4"; else crop="1x1080+$3+0"; fi
  convert "$work/$1.png" -crop "$crop" -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\):.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3 \4 \5/p' |
    awk -v axis="$2" -v at="$([ "$2" = x ] && echo "$3" || echo "$4")" -v c="$5" '
      { p = (axis == "x") ? $1 : $2; col = sprintf("%d %d %d", $3, $4, $5)
        inrun[p] = (col == c) }
      END { lo = at; while (lo > 0 && inrun[lo - 1]) lo--
            hi = at; while (inrun[hi + 1]) hi++
            print (inrun[at] ? hi - lo + 1 : 0) }'
}

start_to_canvas
sleep 1

# ---- Ctrl+N opens the window --------------------------------------------------
xdotool mousemove 960 540
sleep 0.2
xdotool key ctrl+n
sleep 2
shot dialog
[ "$(pixel dialog 230 210)" != "255 255 255" ] || fail "Ctrl+N showed no window over the canvas"

# ---- 400 x 300 typed, a black background, Enter ------------------------------
click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.5; }
click_at 360 299
xdotool type --delay 80 400
click_at 360 329
xdotool type --delay 80 300
sleep 0.5
click_at 430 409
click_at 420 425
xdotool key Return
sleep 1
away

# ---- The new canvas: black, 400 x 300 at 100 % -------------------------------
black() { [ "$(run_length "$1" x 960 540 "0 0 0")" -ge 390 ]; }
until_shot made black made || { shot made; fail "no black canvas after OK: $(pixel made 960 540)"; }
width=$(run_length made x 960 540 "0 0 0")
height=$(run_length made y 960 540 "0 0 0")
[ "$width" -ge 398 ] && [ "$width" -le 402 ] || fail "the new canvas is $width pixels wide"
[ "$height" -ge 298 ] && [ "$height" -le 302 ] || fail "the new canvas is $height pixels high"
echo "new canvas $width x $height"
shot navigator_before
[ "$(pixel navigator_before 1120 540)" = "0 0 0" ] || fail "the canvas does not reach x 1120 before the drag"

# ---- A drag in the navigator moves the main view ----------------------------
xdotool mousemove 1772 470
sleep 0.2
xdotool mousedown 1
for x in $(seq 1775 5 1840); do xdotool mousemove "$x" 470; sleep 0.1; done
xdotool mouseup 1
sleep 1
away
# The press brings the canvas right of the preview's centre to the view's
# centre: the canvas moves left.
moved() { [ "$(pixel "$1" 1120 540)" != "0 0 0" ] && [ "$(pixel "$1" 760 540)" = "0 0 0" ]; }
until_shot navigator_after moved navigator_after || fail "the drag in the navigator left the view where it was"
