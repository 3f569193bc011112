#!/bin/bash
# Free transform and the clipboard in the real program (1920 x 1080, fresh
# HOME), in one program start, at 100 %: a filled 200 x 200 square is lifted
# with Ctrl+t, its bottom-right handle dragged by (+100, +100); undo and redo
# step the frame, Enter applies it (300 x 300) and one undo gives the screen
# of before Ctrl+t back exactly; Escape after a drag restores the canvas; a
# quick move with the move tool moves the pixels and one undo returns them;
# Ctrl+x then Ctrl+v gives the same picture, and two undos take the paste and
# the cut back.
# Usage: e2e_transform.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

drag() {  # from x y, to x y
  xdotool mousemove "$1" "$2"
  sleep 0.4
  xdotool mousedown 1
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6))
    sleep 0.1
  done
  sleep 0.4
  xdotool mouseup 1
  sleep 0.6
}
key() { for k in "$@"; do hold_key "$k"; done; sleep 0.3; }
painted() { ! is_white "$1" "$2" "$3"; }
# Pixels that differ between two shots, the pointer parked at the bottom left
# (away) left out.
differing() {
  convert "$work/$1.png" -crop 1920x1050+0+0 +repage "$work/cut_a.png"
  convert "$work/$2.png" -crop 1920x1050+0+0 +repage "$work/cut_b.png"
  compare -metric AE "$work/cut_a.png" "$work/cut_b.png" null: 2>&1 | awk '{print int($1)}'
}
# The same over the canvas (1900 x 600 in the middle of the screen): a
# tooltip of the panel under the resting pointer may come and go.
canvas_differing() {
  convert "$work/$1.png" -crop 1300x600+310+240 +repage "$work/$1_canvas.png"
  convert "$work/$2.png" -crop 1300x600+310+240 +repage "$work/$2_canvas.png"
  differing "$1_canvas" "$2_canvas"
}
# The screen with the selection outline hidden and the pointer away.
plain_shot() {
  key ctrl+h
  away
  sleep 0.5
  shot "$1"
  key ctrl+h
}
same_as() { [ "$(canvas_differing "$1" "$2")" = 0 ]; }

echo "start $SECONDS"
start_to_canvas
echo "canvas $SECONDS"
key End

# ---- The square ------------------------------------------------------------------
key m
drag 860 400 1060 600
key alt+BackSpace
plain_shot square
is_orange square 960 500 || fail "the square was not filled: $(pixel square 960 500)"
is_white square 1061 601 || fail "the fill leaked: $(pixel square 1061 601)"

# ---- Ctrl+t, a handle drag, undo and redo of the frame, Enter ---------------------
echo "transform $SECONDS"
key ctrl+t
xdotool mousemove 1060 600; sleep 0.5
drag 1060 600 1160 700
away
until_shot scaled is_orange scaled 1150 690 || fail "the dragged frame shows no pixels at (1150, 690): $(pixel scaled 1150 690)"
is_white scaled 1175 715 || fail "the preview reaches past the frame: $(pixel scaled 1175 715)"
key ctrl+z
away
until_shot frame_undone is_white frame_undone 1110 650 || fail "ctrl+z kept the scaled frame: $(pixel frame_undone 1110 650)"
is_orange frame_undone 1050 590 || fail "ctrl+z lost the square: $(pixel frame_undone 1050 590)"
key ctrl+y
away
until_shot frame_redone is_orange frame_redone 1150 690 || fail "ctrl+y did not scale again: $(pixel frame_redone 1150 690)"
key Return
plain_shot applied
is_orange applied 1157 697 || fail "the applied square does not reach (1157, 697): $(pixel applied 1157 697)"
is_white applied 1163 703 || fail "the applied square is larger than 300: $(pixel applied 1163 703)"
is_orange applied 863 403 || fail "the applied square lost its top-left: $(pixel applied 863 403)"
# The selection follows: the outline runs round the new square.
shot applied_ants
[ "$(differing applied applied_ants)" -gt 100 ] || fail "no outline round the applied square"
key ctrl+z
plain_shot applied_undone
same_as square applied_undone || fail "one undo after Enter differs from before ctrl+t in $(canvas_differing square applied_undone) pixels"

# ---- Escape after a drag ----------------------------------------------------------
echo "escape $SECONDS"
key ctrl+t
drag 960 450 1010 480
away
until_shot moved is_orange moved 1100 620 || fail "the frame did not move: $(pixel moved 1100 620)"
key Escape
plain_shot escaped
same_as square escaped || fail "Escape differs from before ctrl+t in $(canvas_differing square escaped) pixels"

# ---- A quick move with the move tool -----------------------------------------------
echo "quick move $SECONDS"
key v
xdotool mousemove 960 500; sleep 0.6
drag 960 500 1000 500
until_shot quickmoved is_orange quickmoved 1095 500 || fail "the quick move did not move the pixels: $(pixel quickmoved 1095 500)"
is_white quickmoved 870 500 || fail "the quick move left pixels behind: $(pixel quickmoved 870 500)"
key ctrl+z
plain_shot quick_undone
same_as square quick_undone || fail "undo of the quick move differs in $(canvas_differing square quick_undone) pixels"

# ---- Cut and paste in place --------------------------------------------------------
echo "clipboard $SECONDS"
key m
key ctrl+x
plain_shot cut
is_white cut 960 500 || fail "ctrl+x left the pixels: $(pixel cut 960 500)"
key ctrl+v
plain_shot pasted
same_as square pasted || fail "cut and paste differ from before in $(canvas_differing square pasted) pixels"
key ctrl+z
plain_shot paste_undone
is_white paste_undone 960 500 || fail "undo did not remove the pasted layer: $(pixel paste_undone 960 500)"
key ctrl+z
plain_shot cut_undone
same_as square cut_undone || fail "undo of the cut differs in $(canvas_differing square cut_undone) pixels"

echo "PASS after $SECONDS s"
