#!/bin/bash
# Selections and fills in the real program (1920 x 1080, fresh HOME), in one
# program start: a dragged rectangle confines a brush stroke, undo keeps the
# selection and deselect plus reselect brings it back; a ring made with fill
# and delete is filled by the bucket inside only, undone exactly, and the
# wand with fill gives the same pixels; a freehand lasso loop fills inside
# only; quick mask with a black stroke over half a rectangle leaves that half
# unfilled; a dragged gradient runs from the first colour to the last.
# Usage: e2e_selections.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

drag() {  # from x y, to x y
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6))
    sleep 0.1
  done
  sleep 0.4
  xdotool mouseup 1
  sleep 0.6
}
key() { for k in "$@"; do hold_key "$k"; done; sleep 0.4; }
# The pixel is not white: paint or fill reached it.
painted() { ! is_white "$1" "$2" "$3"; }
# Pixels of two screenshots that differ.
# Pixels of the canvas that differ between two shots (the options bar changes
# with the selection, the pointer is parked at the bottom left).
differing() {
  convert "$work/$1.png" -crop 1310x890+305+125 +repage "$work/cut_a.png"
  convert "$work/$2.png" -crop 1310x890+305+125 +repage "$work/cut_b.png"
  compare -metric AE "$work/cut_a.png" "$work/cut_b.png" null: 2>&1 | awk '{print int($1)}'
}
# The screen with the outline hidden: Ctrl+h, the shot, Ctrl+h again.
plain_shot() {
  key ctrl+h
  away
  sleep 0.5
  shot "$1"
  key ctrl+h
}

echo "start $SECONDS"
start_to_canvas
echo "canvas $SECONDS"
key End
shot start
# The canvas at 100 %: its centre is the screen's centre.

# ---- 1. A rectangle confines the stroke ----------------------------------------
echo "part 1 $SECONDS"
key m
drag 860 480 1060 630          # 200 x 150
shot rect
xdotool mousemove 800 555; sleep 0.2
key b
xdotool mousemove 800 555; sleep 0.2
xdotool mousedown 1
for x in $(seq 810 10 1120); do xdotool mousemove "$x" 555; sleep 0.02; done
xdotool mouseup 1
sleep 1.5
plain_shot stroke
painted stroke 865 555 || fail "no paint 3 px inside the left edge: $(pixel stroke 865 555)"
painted stroke 1056 555 || fail "no paint 3 px inside the right edge: $(pixel stroke 1056 555)"
is_white stroke 850 555 || fail "paint left of the rectangle: $(pixel stroke 850 555)"
is_white stroke 1070 555 || fail "paint right of the rectangle: $(pixel stroke 1070 555)"
key ctrl+z
plain_shot undone
is_white undone 960 555 || fail "ctrl+z left the stroke: $(pixel undone 960 555)"
# The outline shows again, goes with Ctrl+d and comes back with Shift+Ctrl+d.
with_ants() { [ "$(differing undone "$1")" -gt 100 ]; }
without_ants() { [ "$(differing undone "$1")" -lt 20 ]; }
until_shot undone_ants with_ants undone_ants || fail "the outline did not come back after ctrl+h"
key ctrl+d
until_shot deselected without_ants deselected || fail "deselect left the outline"
# Released in reverse: with Shift up first the still-held Ctrl+d would deselect.
xdotool keydown shift keydown ctrl keydown d keyup d keyup ctrl keyup shift
sleep 0.6
until_shot reselected with_ants reselected || fail "reselect brought no outline back"
# The outline marches, so two shots of it differ pixel by pixel; the box it
# draws in is what must come back.
ants_box() {  # name: "w h x y" of what differs from the plain screen
  compare "$work/undone.png" "$work/$1.png" -compose src -highlight-color white \
    -lowlight-color black "$work/$1_ants.png" 2>/dev/null
  convert "$work/$1_ants.png" -trim -format "%w %h %X %Y" info:
}
read -r w1 h1 x1 y1 <<<"$(ants_box undone_ants)"
read -r w2 h2 x2 y2 <<<"$(ants_box reselected)"
near() { [ $(($1 - $2)) -le 3 ] && [ $(($2 - $1)) -le 3 ]; }
near "$w1" "$w2" && near "$h1" "$h2" && near "${x1#+}" "${x2#+}" && near "${y1#+}" "${y2#+}" ||
  fail "reselect did not bring the same selection back: $w1 $h1 $x1 $y1 against $w2 $h2 $x2 $y2"
key ctrl+d

# ---- 2. A ring: the bucket fills its hole only, the wand selects the same ----
echo "part 2 $SECONDS"
key m
drag 1250 200 1490 370
key alt+BackSpace
key ctrl+d
drag 1310 250 1430 320
key Delete
key ctrl+d
plain_shot ring
painted ring 1270 285 || fail "the ring's left side is $(pixel ring 1270 285)"
is_white ring 1370 285 || fail "the ring's hole is $(pixel ring 1370 285)"
xdotool keydown space; xdotool key f; xdotool keyup space; sleep 0.5
xdotool mousemove 1370 285 click 1
sleep 1.5
plain_shot bucket
painted bucket 1370 285 || fail "the bucket left the hole white"
painted bucket 1311 251 || fail "the bucket left the hole's corner white"
is_white bucket 1230 285 || fail "the bucket leaked out: $(pixel bucket 1230 285)"
is_white bucket 1370 390 || fail "the bucket leaked below: $(pixel bucket 1370 390)"
key ctrl+z
plain_shot bucket_undone
[ "$(differing ring bucket_undone)" = 0 ] || fail "undo of the bucket differs from before in $(differing ring bucket_undone) pixels"
key w
xdotool mousemove 1370 285 click 1
sleep 1
key alt+BackSpace
key ctrl+d
plain_shot wand
[ "$(differing bucket wand)" = 0 ] || fail "wand and fill differ from the bucket in $(differing bucket wand) pixels"

# ---- 3. A freehand lasso loop, filled inside only -----------------------------
echo "part 3 $SECONDS"
key l
xdotool mousemove 1590 650; sleep 0.3
xdotool mousedown 1
for a in $(seq 0 10 360); do
  read -r x y <<<"$(awk -v a="$a" 'BEGIN { printf "%d %d", 1500 + 90 * cos(a * 3.14159 / 180), 650 - 90 * sin(a * 3.14159 / 180) }')"
  xdotool mousemove "$x" "$y"; sleep 0.05
done
sleep 0.3
xdotool mouseup 1
sleep 1
key alt+BackSpace
plain_shot lasso
painted lasso 1500 650 || fail "the lasso loop was not filled inside: $(pixel lasso 1500 650)"
is_white lasso 1500 760 || fail "the lasso fill leaked below: $(pixel lasso 1500 760)"
is_white lasso 1610 650 || fail "the lasso fill leaked right: $(pixel lasso 1610 650)"

# ---- 4. Quick mask: a black stroke over half a rectangle ----------------------
echo "part 4 $SECONDS"
key m
drag 860 700 1060 800
key shift+q
key b
xdotool mousemove 840 750; sleep 0.2
xdotool mousedown 1
for x in $(seq 850 10 960); do xdotool mousemove "$x" 750; sleep 0.02; done
xdotool mouseup 1
sleep 1.5
key shift+q
key alt+BackSpace
key ctrl+d
plain_shot quickmask
painted quickmask 1000 750 || fail "the unpainted half was not filled: $(pixel quickmask 1000 750)"
painted quickmask 900 720 || fail "the rectangle off the stroke was not filled: $(pixel quickmask 900 720)"
read -r r g b <<<"$(pixel quickmask 900 750)"
[ "$g" -ge 150 ] || fail "the stroke's half was filled: $r $g $b"

# ---- 5. A gradient from x0 = 700 to x1 = 900 ----------------------------------
echo "part 5 $SECONDS"
xdotool keydown space; xdotool key g; xdotool keyup space; sleep 0.5
drag 700 950 900 950
plain_shot gradient
first=$(pixel gradient 660 950); last=$(pixel gradient 940 950)
[ "$(pixel gradient 600 980)" = "$first" ] || fail "before x0 the colour changes: $(pixel gradient 600 980) vs $first"
[ "$(pixel gradient 1000 980)" = "$last" ] || fail "after x1 the colour changes: $(pixel gradient 1000 980) vs $last"
[ "$first" != "$last" ] || fail "the gradient has one colour: $first"
convert "$work/gradient.png" -crop 220x1+690+980 -depth 8 txt:- |
  sed -n 's/^\([0-9]*\),0: (\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3 \4/p' >"$work/ramp.txt"
awk -v f="$first" -v l="$last" '
  BEGIN { split(f, a, " "); split(l, b, " ") }
  { for (c = 1; c <= 3; ++c) { v[NR, c] = $(c + 1) } n = NR }
  END {
    for (c = 1; c <= 3; ++c) {
      s = (b[c] >= a[c]) ? 1 : -1
      for (i = 2; i <= n; ++i) if (s * (v[i, c] - v[i - 1, c]) < -1) { print "channel " c " turns back at " i; exit 1 }
    }
  }' "$work/ramp.txt" || fail "the gradient is not a monotone ramp"

echo "PASS after $SECONDS s"
