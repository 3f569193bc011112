#!/bin/bash
# A new text in the size and colour chosen in the tool options bar, in the
# real program at 100 % zoom (1920 x 1080, no window manager): with the text
# tool, size 24 from the size list and a red from the text colour box's
# picker, a click on the canvas and "H" typed give a red H whose baseline is
# the click and whose capital stands 62 to 78 % of the em (24 points at the
# document's 300 dots per inch: 100 pixels) tall.
# Usage: e2e_text_size_colour.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# The box of the pixels of a screenshot inside a region that are not
# near-white: "x1 y1 x2 y2" (inclusive), empty when there are none.
ink_box() {  # name x y w h
  convert "$work/$1.png" -crop "${4}x${5}+${2}+${3}" +repage -colorspace gray -threshold 80% -negate \
    -format "%@" info: 2>/dev/null | awk -v ox="$2" -v oy="$3" -F'[x+]' \
    'NF == 4 && $1 > 0 { printf "%d %d %d %d\n", ox + $3, oy + $4, ox + $3 + $1 - 1, oy + $4 + $2 - 1 }'
}
near() { [ $(($1 - $2)) -le "$3" ] && [ $(($2 - $1)) -le "$3" ]; }
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1 sleep 0.15 mouseup 1; sleep 0.7; }

start_to_canvas
hold_key End   # 100 %
hold_key t     # the text tool
away
sleep 0.5
# The size list beside the size field, and its entry 24.
click 700 41
shot sizes
click 715 262
# The text colour box opens its picker; the top right of the square is red.
click 840 41
shot picker
click 970 70
click 913 260  # OK
away
shot chosen
X=700
Y=500
click $X $Y
xdotool type --delay 150 H
sleep 0.5
click 1200 800  # empty canvas: the edit ends
away
box=""
for _ in $(seq 40); do
  shot typed
  box=$(ink_box typed 600 300 400 300)
  [ -n "$box" ] && break
  sleep 0.5
done
[ -n "$box" ] || fail "no letter on the canvas after typing"
read -r bx1 by1 bx2 by2 <<<"$box"
echo "letter box: $box"
near "$by2" "$Y" 2 || fail "the baseline is at y $by2, not at the click $Y"
near "$bx1" "$X" 12 || fail "the letter starts at x $bx1, far from the click $X"
cap=$((by2 - by1 + 1))
[ "$cap" -ge 62 ] && [ "$cap" -le 78 ] || fail "the capital is $cap pixels tall, not 62 to 78 for 24 points"
# The middle of the H's left stem, a few pixels in from its edge.
read -r r g b <<<"$(pixel typed $((bx1 + 4)) $(((by1 + by2) / 2)))"
echo "stem colour: $r $g $b"
[ "$r" -ge 180 ] && [ "$g" -le 60 ] && [ "$b" -le 60 ] || fail "the letter is ($r, $g, $b), not the red chosen"
close_program
echo "PASS"
