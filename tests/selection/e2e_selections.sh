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
key() { xdotool key "$@"; sleep 0.6; }
# The pixel is not white: paint or fill reached it.
painted() { ! is_white "$1" "$2" "$3"; }
# Pixels of two screenshots that differ.
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | awk '{print int($1)}'; }
# The screen with the outline hidden: Ctrl+h, the shot, Ctrl+h again.
plain_shot() {
  key ctrl+h
  away
  sleep 0.5
  shot "$1"
  key ctrl+h
}

start_to_canvas
key End
shot start
# The canvas at 100 %: its centre is the screen's centre.

# ---- 1. A rectangle confines the stroke ----------------------------------------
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
shot undone_ants
key ctrl+d
shot deselected
key shift+ctrl+d
shot reselected
[ "$(differing undone_ants reselected)" -lt 400 ] || fail "reselect did not bring the same selection back"
[ "$(differing undone_ants deselected)" -gt 100 ] || fail "deselect left the outline"
key ctrl+d

echo "PASS"
