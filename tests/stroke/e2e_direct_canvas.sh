#!/bin/bash
# Direct canvas drawing in the real program (1920 x 1080, no window manager,
# one start, GPU painting on in the preferences): a layer filled flat blue,
# a new layer over it, and a stroke of the default "Hard round" brush
# dragged across document x 1024, where the first column of tiles ends.
# With the display drawn straight from the GPU tiles (Alt+J) a screenshot
# taken while the pen is still down shows the stroke; after the lift (hot
# keys wait for a stroke's end) the display is switched back to the
# ordinary composite, which agrees with the held screenshot within 2 per
# channel; and neither the flat blue nor the stroke steps between the
# columns either side of the tile edge.
# Usage: e2e_direct_canvas.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# The default library with "Hard round" (100201) as every sketching brush,
# so that the first start selects it, GPU painting on, and a keyboard
# preset: pan while Space is held (2), fill F11 (43), new layer N (51),
# invert Ctrl+I (115) and the direct canvas toggle on its default chord
# Alt+J (84). Key indices: F11 92, N 53, Space 14, Ctrl 123, I 48, Alt 10,
# J 49.
home="$work/home"
gpu_painting_home "$home" 1 100201
write_preset "$home" 2=14 43=92 51=53 115=123,48 84=10,49

key() { for k in "$@"; do hold_chord "$k"; done; }
is_colour() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }  # name x y "r g b"
BLUE="0 165 255"

start_program "$home" CORVENDALE_GPU_ON_SOFTWARE_GL=1
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas after the splash"
away
grep -q "GPU painting on" "$work/err" || fail "GPU painting did not come on"

# ---- A flat blue layer under a new one -----------------------------------------
key F11
until_shot orange is_colour orange 900 600 "255 90 0" || fail "the fill did not take: $(pixel orange 900 600)"
key ctrl+i
until_shot blue is_colour blue 900 600 "$BLUE" || fail "the layer was not inverted: $(pixel blue 900 600)"
key n
until_changed two_layers blue 300x400+1620+680 || fail "the new layer does not show in the layers panel"

# The document's left edge brought into view: Space and a drag of 280 pixels.
xdotool mousemove 700 800
sleep 0.2
xdotool keydown space
sleep 0.3
xdotool mousedown 1
for x in $(seq 700 28 980); do xdotool mousemove "$x" 800; sleep 0.05; done
sleep 0.3
xdotool mouseup 1
sleep 0.2
xdotool keyup space
away
sleep 1
shot panned

# Document x 0: the first blue pixel of row 600.
left=$(convert "$work/panned.png" -crop 700x1+300+600 -depth 8 txt:- | grep -v '^#' |
  awk -F'[,:]' '/#00A5FF/ { print $1 + 300; exit }')
# The canvas's view spans x 305 to 1616: the stroke below ends 100 pixels
# past document x 1024, its brush outline 20 further.
[ -n "$left" ] && [ "$left" -gt 320 ] && [ "$left" -le 470 ] ||
  fail "the document's left edge is not in view after the pan: ${left:-none}"
edge=$((left + 1024))
echo "document x 0 at $left, x 1024 at $edge"

# Direct canvas drawing frames the document with bands of a theme colour,
# where the ordinary drawing leaves the window's background.
background=$(pixel panned $((left - 20)) 600)
banded() { [ "$(pixel "$1" $((left - 20)) 600)" != "$background" ]; }
unbanded() { ! banded "$1"; }
# The region R unchanged over a second in screenshot NAME, which is taken
# again until it is: every frame the program had to draw is drawn.
settled() {  # name region
  local i
  for i in $(seq 40); do
    sleep 1
    shot "$1-next"
    [ "$(compare -metric AE "$work/$1.png[$2]" "$work/$1-next.png[$2]" null: 2>&1)" = 0 ] && return 0
    mv "$work/$1-next.png" "$work/$1.png"
  done
  return 1
}
# The largest difference of one channel between screenshots A and B over
# the region, of 255.
peak() {  # a b region
  compare -metric PAE "$work/$1.png[$3]" "$work/$2.png[$3]" null: 2>&1 |
    sed 's/ .*//' | awk '{ printf "%d\n", $1 / 257 + 0.5 }'
}
# Rows of screenshot NAME from y0 to y1 where the columns either side of
# document x 1024 differ by more than 2 in a channel, as "y: r g b | r g b".
seam_rows() {  # name y0 y1
  convert "$work/$1.png" -crop "2x$(($3 - $2 + 1))+$((edge - 1))+$2" -depth 8 txt:- |
    grep -v '^#' | tr '(),:' '    ' | awk -v y0="$2" '
      { c[$1, $2] = $3 " " $4 " " $5 }
      END { for (y = 0; (0, y) in c; y++) {
              split(c[0, y], a, " "); split(c[1, y], b, " ")
              for (k = 1; k <= 3; k++) if (a[k] - b[k] > 2 || b[k] - a[k] > 2) {
                print y + y0 ": " c[0, y] " | " c[1, y]; break } } }'
}
# The canvas's view on the screen, and the document's rows in it.
canvas_view="1300x900+310+120"
view_rows="130 1000"

key alt+j
until_shot direct_flat banded direct_flat || fail "Alt+J did not turn direct canvas drawing on"
settled direct_flat "$canvas_view" || fail "the direct canvas never settled"
doc_view="$((1610 - left))x880+$left+125"
p=$(peak direct_flat panned "$doc_view")
[ "$p" -le 2 ] || fail "the flat layer drawn from the GPU tiles differs from its composite by $p"
rows=$(seam_rows direct_flat $view_rows)
[ -z "$rows" ] || fail "a seam at document x 1024 on the flat layer: $(echo "$rows" | head -n 3)"

# ---- A stroke across the tile edge, held -----------------------------------------
# Orange, the default colour, from document x 824 to 1124 on row 600 (the
# canvas's view ends near x 1170).
from=$((edge - 200)) to=$((edge + 100))
xdotool mousemove "$from" 600
sleep 0.3
xdotool mousedown 1
for x in $(seq "$from" 20 "$to"); do xdotool mousemove "$x" 600; sleep 0.1; done
# While the pen stays down the stroke shows across the tile edge and on
# towards its end (a loaded machine may take a while to draw it), and then
# its band stays unchanged over a second: the stabiliser has caught up with
# the pointer and every dab is drawn.
stroke_shown() {
  is_colour held "$edge" 600 "255 90 0" && is_colour held "$((to - 70))" 600 "255 90 0"
}
until_shot held stroke_shown
settled held "$((to - from + 80))x120+$((from - 40))+540" || fail "the held stroke never settled"
xdotool mouseup 1
away
banded held || fail "direct canvas drawing went off during the stroke"
is_colour held "$edge" 600 "255 90 0" || fail "no stroke shown while the pen is down: $(pixel held "$edge" 600)"
rows=$(seam_rows held $view_rows)
[ -z "$rows" ] || fail "a seam at document x 1024 under the held stroke: $(echo "$rows" | head -n 3)"

# ---- After the lift, the ordinary composite of the same layers ----------------------
# The toggle waits for the stroke's end; the ordinary drawing then shows the
# layer the stroke was merged into.
key alt+j
until_shot lifted unbanded lifted || fail "Alt+J did not turn direct canvas drawing off"
settled lifted "$canvas_view" || fail "the composite never settled"
# The stroke's region without the brush outline, which follows the pointer
# in the held screenshot.
stroke_region="$((to - from - 10))x120+$((from - 30))+540"
p=$(peak held lifted "$stroke_region")
[ "$p" -le 2 ] || fail "the held stroke drawn from the GPU tiles differs from the composite by $p"
close_program
echo "the held stroke drawn from the GPU tiles agrees with the composite within $p"
