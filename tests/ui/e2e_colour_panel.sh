#!/bin/bash
# The colour panel in the real program (1920 x 1080, no window manager):
# docked at the top of the right column, a press on the hue ring at hue 120
# and a drag to the field's full-saturation, full-brightness corner pick
# pure green, and the
# next stroke changes only pixels of hue 120 (r = b < g). A pick at half
# brightness paints darker; the swap button, clicked twice, paints the
# green again; the "RGB" toggle shows three slider rows, and R dragged to
# 255 paints yellow.
# Usage: e2e_colour_panel.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

reddish() {
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$r" -ge 200 ] && [ "$g" -le 60 ] && [ "$b" -le 60 ]
}
greenish() {
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$g" -ge 200 ] && [ "$r" -le 60 ] && [ "$b" -le 60 ]
}
drag() {  # from x y, to x y
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  for i in 1 2 3 4 5; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 5)) $(($2 + ($4 - $2) * i / 5))
    sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.6
}
# The painted pixels of a strip (not paper white) in "r g b" lines.
painted() {  # name, x, y, w, h
  convert "$work/$1.png" -crop "$4x$5+$2+$3" -depth 8 txt:- |
    sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' |
    awk '{r=int($1); g=int($2); b=int($3); if (r < 250 || g < 250 || b < 250) print r, g, b}'
}
# Every painted pixel of the strip has the hue of the check (awk over r g b),
# and there are at least 30 of them.
strip_is() {  # name, y, check
  local n bad
  n=$(painted "$1" 820 $(($2 - 6)) 260 13 | wc -l)
  bad=$(painted "$1" 820 $(($2 - 6)) 260 13 | awk "!($3)" | wc -l)
  [ "$n" -ge 30 ] && [ "$bad" -eq 0 ]
}
green_hue='$1 - $3 <= 2 && $3 - $1 <= 2 && $2 > $1'
yellow_hue='$1 - $2 <= 2 && $2 - $1 <= 2 && $3 < $1'
# The darkest green of a strip (its least g).
least_green() {  # name, y
  painted "$1" 820 $(($2 - 6)) 260 13 | awk 'BEGIN {m = 999} {if ($2 < m) m = $2} END {print m}'
}
stroke_at() {  # y
  line_stroke 820 "$1" 1080 "$1" 14 1
  away
}

start_to_canvas

# ---- The colour panel, docked at the top of the right column ------------------
# Its wheel is centred at (1770, 206), the ring between radii 97 and 111:
# hue 0 lies at 210 degrees, (1680, 155), hue 120 at 330 degrees,
# (1861, 156). The field square spans (1705..1834, 144..264).
ring_shows_hues() { reddish "$1" 1680 155 && greenish "$1" 1861 156; }
until_shot panel ring_shows_hues panel || fail "the colour panel is not at the top of the right column: $(pixel panel 1680 155)"

# ---- Green: the ring at hue 120, then the field's top right corner -------------
drag 1861 156 1861 156
drag 1773 204 1850 128
away
stroke_at 600
until_shot green strip_is green 600 "$green_hue" || fail "the stroke is not all of hue 120: $(painted green 820 594 260 13 | sort | uniq -c | sort -rn | head -3)"
bright=$(least_green green 600)

# ---- Half brightness: darker ----------------------------------------------------
drag 1773 204 1850 204
away
stroke_at 650
until_shot dark strip_is dark 650 "$green_hue" || fail "the half-brightness stroke is not of hue 120"
dark=$(least_green dark 650)
[ "$dark" -lt "$bright" ] || fail "the half-brightness stroke is not darker ($dark, $bright)"

# ---- Swap twice: the half-bright green again ------------------------------------
# The swap button sits beside the main colour, at (1678, 100).
xdotool mousemove 1678 100 click 1
sleep 0.5
xdotool mousemove 1678 100 click 1
sleep 0.5
away
stroke_at 700
until_shot swapped strip_is swapped 700 "$green_hue" || fail "after two swaps the stroke is not green"

# ---- RGB sliders: R to 255 paints yellow ---------------------------------------
# Full green again first, then R.
drag 1773 204 1850 128
# "RGB" sits at (1903, 311) below the wheel; its three rows then take the
# bottom of the panel: R at y 330, from x 1632 to 1882.
xdotool mousemove 1903 311 click 1
sleep 0.8
away
shot rgb
drag 1700 330 1915 330
away
stroke_at 750
until_shot yellow strip_is yellow 750 "$yellow_hue" || fail "with R at 255 the stroke is not yellow: $(painted yellow 820 744 260 13 | sort | uniq -c | sort -rn | head -3)"
kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
close_program
echo "PASS"
