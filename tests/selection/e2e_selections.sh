#!/bin/bash
# Selections and fills in the real program (1920 x 1080, fresh HOME), in one
# program start: a dragged rectangle confines a brush stroke, undo keeps the
# selection and deselect plus reselect brings it back; a ring made with fill
# and delete is filled by the bucket inside only, undone exactly, and the
# wand with fill gives the same pixels; a freehand lasso loop fills inside
# only; quick mask with a black stroke over half a rectangle leaves that half
# unfilled; a dragged gradient runs from the first colour to the last.
# The program takes its input in order, so the script never waits for one
# step before sending the next; it waits only for the screen to show what a
# check looks at.
# Usage: e2e_selections.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# Each key or chord pressed, held a quarter second and let go in one call of
# xdotool. Two calls, one for the press and one for the release, can hold a
# key for more than half a second on a loaded machine (the second call takes
# that long to start), and a tool's key held that long is a spring-loaded
# hold: its release gives the previous tool back.
key() { for k in "$@"; do xdotool keydown "$k" sleep 0.25 keyup "$k"; done; }
# The tool of a chord with Space (Space+F the bucket, Space+G the gradient).
space_key() { xdotool keydown space sleep 0.1 key "$1" sleep 0.1 keyup space; }
# The pixel is not white: paint or fill reached it.
painted() { ! is_white "$1" "$2" "$3"; }
# Pixels of the canvas that differ between two shots (the options bar changes
# with the selection, the pointer is parked at the bottom left).
differing() {
  convert "$work/$1.png" -crop 1310x890+305+125 +repage "$work/cut_a.png"
  convert "$work/$2.png" -crop 1310x890+305+125 +repage "$work/cut_b.png"
  compare -metric AE "$work/cut_a.png" "$work/cut_b.png" null: 2>&1 | awk '{print int($1)}'
}
# Nothing dark on the page of the shot: no selection outline and no pointer
# (both drawn in dark grey). The paint, the fills and the paper of parts 1
# to 4 all have full red.
page="1310x890+305+125"
clean() {  # name
  [ "$(convert "$work/$1.png" -crop "$page" +repage -channel R -separate -format '%[fx:int(255*minima)]' info:)" -ge 200 ]
}
# The shot NAME with the outline hidden and the pointer away from the page,
# taken once the check (a command and its arguments, NAME among them) holds:
# the pointer to the corner, Ctrl+h, the shots, Ctrl+h again. The checks of
# parts 1 to 4 wait for a clean page as well, so that the shot shows the
# screen after the keys and the pointer's moves of the step.
plain_until() {  # name check...
  away
  key ctrl+h
  until_shot "$@"
  local held=$?
  key ctrl+h
  return $held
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
stroke_done() {
  painted "$1" 865 555 && painted "$1" 1056 555 && is_white "$1" 850 555 && is_white "$1" 1070 555 &&
    clean "$1"
}
plain_until stroke stroke_done stroke
painted stroke 865 555 || fail "no paint 3 px inside the left edge: $(pixel stroke 865 555)"
painted stroke 1056 555 || fail "no paint 3 px inside the right edge: $(pixel stroke 1056 555)"
is_white stroke 850 555 || fail "paint left of the rectangle: $(pixel stroke 850 555)"
is_white stroke 1070 555 || fail "paint right of the rectangle: $(pixel stroke 1070 555)"
clean stroke || fail "the outline or the pointer shows on the page"
key ctrl+z
undone_done() { is_white "$1" 960 555 && clean "$1"; }
plain_until undone undone_done undone || fail "ctrl+z left the stroke: $(pixel undone 960 555)"
# The outline shows again, goes with Ctrl+d and comes back with Shift+Ctrl+d.
with_ants() { [ "$(differing undone "$1")" -gt 100 ]; }
without_ants() { [ "$(differing undone "$1")" -lt 20 ]; }
until_shot undone_ants with_ants undone_ants || fail "the outline did not come back after ctrl+h"
key ctrl+d
until_shot deselected without_ants deselected || fail "deselect left the outline"
# Released in reverse: with Shift up first the still-held Ctrl+d would deselect.
xdotool keydown shift keydown ctrl keydown d keyup d keyup ctrl keyup shift
# Shift held shows the straight-line preview from the last stroke's end to
# the pointer; a shot of a frame drawn before the program read Shift's
# release shows it across the page, so the shot waits for the frame after.
no_line_preview() { ! painted_near "$1" 712 745 && ! painted_near "$1" 916 650; }
reselected() { with_ants "$1" && no_line_preview "$1"; }
until_shot reselected reselected reselected || fail "reselect brought no outline back, or the line preview stayed"
# The outline marches, so two shots of it differ pixel by pixel; the box it
# draws in is what must come back. Only the canvas counts: a shot taken after
# Ctrl+h's press and before its release shows the eyedropper that Ctrl alone
# gives the brush, at the pointer in the corner.
ants_box() {  # name: "w h x y" of what differs from the plain canvas
  convert "$work/undone.png" -crop 1310x890+305+125 +repage "$work/cut_a.png"
  convert "$work/$1.png" -crop 1310x890+305+125 +repage "$work/cut_b.png"
  compare "$work/cut_a.png" "$work/cut_b.png" -compose src -highlight-color white \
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
ring_done() { painted "$1" 1270 285 && is_white "$1" 1370 285 && clean "$1"; }
plain_until ring ring_done ring
painted ring 1270 285 || fail "the ring's left side is $(pixel ring 1270 285)"
is_white ring 1370 285 || fail "the ring's hole is $(pixel ring 1370 285)"
clean ring || fail "an outline or the pointer shows on the page"
space_key f
xdotool mousemove 1370 285 click 1
bucket_done() {
  painted "$1" 1370 285 && painted "$1" 1311 251 && is_white "$1" 1230 285 && is_white "$1" 1370 390 &&
    clean "$1"
}
plain_until bucket bucket_done bucket
painted bucket 1370 285 || fail "the bucket left the hole white"
painted bucket 1311 251 || fail "the bucket left the hole's corner white"
is_white bucket 1230 285 || fail "the bucket leaked out: $(pixel bucket 1230 285)"
is_white bucket 1370 390 || fail "the bucket leaked below: $(pixel bucket 1370 390)"
key ctrl+z
same_as() { [ "$(differing "$2" "$1")" = 0 ]; }  # name reference
plain_until bucket_undone same_as bucket_undone ring ||
  fail "undo of the bucket differs from before in $(differing ring bucket_undone) pixels"
key w
xdotool mousemove 1370 285 click 1
key alt+BackSpace
key ctrl+d
plain_until wand same_as wand bucket ||
  fail "wand and fill differ from the bucket in $(differing bucket wand) pixels"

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
key alt+BackSpace
lasso_done() {
  painted "$1" 1500 650 && is_white "$1" 1500 760 && is_white "$1" 1610 650 &&
    clean "$1"
}
plain_until lasso lasso_done lasso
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
key shift+q
key alt+BackSpace
key ctrl+d
# Green at the stroke's middle: at least 150 where the stroke kept the fill
# out.
kept_out() { local r g b; read -r r g b <<<"$(pixel "$1" 900 750)"; [ "$g" -ge 150 ]; }
quickmask_done() {
  painted "$1" 1000 750 && painted "$1" 900 720 && kept_out "$1" && clean "$1"
}
plain_until quickmask quickmask_done quickmask
painted quickmask 1000 750 || fail "the unpainted half was not filled: $(pixel quickmask 1000 750)"
painted quickmask 900 720 || fail "the rectangle off the stroke was not filled: $(pixel quickmask 900 720)"
read -r r g b <<<"$(pixel quickmask 900 750)"
[ "$g" -ge 150 ] || fail "the stroke's half was filled: $r $g $b"

# ---- 5. A gradient from x0 = 700 to x1 = 900 ----------------------------------
echo "part 5 $SECONDS"
space_key g
drag 700 950 900 950
# The ends and the ramp between them along y = 980; prints what is wrong.
gradient_wrong() {  # name
  local first last
  first=$(pixel "$1" 660 950) last=$(pixel "$1" 940 950)
  [ "$(pixel "$1" 600 980)" = "$first" ] || { echo "before x0 the colour changes: $(pixel "$1" 600 980) vs $first"; return 0; }
  [ "$(pixel "$1" 1000 980)" = "$last" ] || { echo "after x1 the colour changes: $(pixel "$1" 1000 980) vs $last"; return 0; }
  [ "$first" != "$last" ] || { echo "the gradient has one colour: $first"; return 0; }
  convert "$work/$1.png" -crop 220x1+690+980 -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),0: (\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3 \4/p' >"$work/ramp.txt"
  awk -v f="$first" -v l="$last" '
    BEGIN { split(f, a, " "); split(l, b, " ") }
    { for (c = 1; c <= 3; ++c) { v[NR, c] = $(c + 1) } n = NR }
    END {
      for (c = 1; c <= 3; ++c) {
        s = (b[c] >= a[c]) ? 1 : -1
        for (i = 2; i <= n; ++i) if (s * (v[i, c] - v[i - 1, c]) < -1) { print "channel " c " turns back at " i; exit 1 }
      }
    }' "$work/ramp.txt" >"$work/ramp.out" || { echo "the gradient is not a monotone ramp: $(cat "$work/ramp.out")"; return 0; }
  return 1
}
# No outline tells when the pointer has left the ramp for the corner: the
# whole check is taken again until it holds.
gradient_done() { ! gradient_wrong "$1" >/dev/null; }
plain_until gradient gradient_done gradient || fail "$(gradient_wrong gradient)"
close_program

echo "PASS after $SECONDS s"
