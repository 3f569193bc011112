#!/bin/bash
# Free transform and the clipboard in the real program (1920 x 1080, fresh
# HOME), in one program start, at 100 %: a filled 200 x 200 square is lifted
# with Ctrl+t, its bottom-right handle dragged by (+100, +100); undo and redo
# step the frame, Enter applies it (300 x 300) and one undo gives the screen
# of before Ctrl+t back exactly; Escape after a drag restores the canvas; a
# quick move with the move tool moves the pixels and one undo returns them;
# Ctrl+x then Ctrl+v gives the same picture, and two undos take the paste and
# the cut back; the bar's "Handles" switch drops the lifted pixels (the frame
# then moves alone), a second click lifts those inside the frame, a handle
# drag and Enter scale them to 300 x 300 and one undo gives the square back;
# a selection over a stroke copied, Ctrl+n and Ctrl+v give a new layer with
# those pixels centred in the new document, Ctrl+x clears them in the first
# and one undo brings them back.
# Usage: e2e_transform.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

key() { for k in "$@"; do hold_key "$k"; done; sleep 0.3; }
painted() { ! is_white "$1" "$2" "$3"; }
# Pixels that differ between two shots, the pointer parked at the bottom left
# (away) left out, or only in the region given.
differing() {  # name name [geometry]
  local g=${3:-1920x1050+0+0}
  compare -metric AE "$work/$1.png[$g]" "$work/$2.png[$g]" null: 2>&1 | awk '{print int($1)}'
}
# The same over the canvas (1300 x 600 in the middle of the screen): a
# tooltip of the panel under the resting pointer may come and go.
canvas_differing() { differing "$1" "$2" 1300x600+310+240; }
# Hides the selection outline, parks the pointer and takes the screenshot
# NAME until the check (a command and its arguments) holds, then shows the
# outline again; false when the check never held. The program under the
# sanitizers on a loaded machine may take seconds to draw a key's result.
plain_until() {  # name, check...
  local name=$1 held=0
  shift
  key ctrl+h
  away
  until_shot "$name" "$@" && held=1
  key ctrl+h
  [ "$held" = 1 ]
}
# Neither the selection outline nor the transform frame crosses the region
# WxH+X+Y of screenshot NAME: each of its pixels is white or the fill's
# orange.
unmarked() {  # name geometry
  [ -z "$(convert "$work/$1.png" -crop "$2" +repage -depth 8 txt:- | grep -v '^#' |
    grep -v '#FFFFFF\|#FF5A00')" ]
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
# The reference of every later comparison: filled to its bottom corner, and
# the outline along its top and bottom edges hidden.
square_shown() {
  is_orange square 960 500 && is_orange square 1055 595 && is_white square 1061 601 &&
    unmarked square 40x6+940+394 && unmarked square 40x6+940+597
}
plain_until square square_shown ||
  fail "the square was not filled, leaked or kept its outline: $(pixel square 960 500), $(pixel square 1061 601)"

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
# Applied: the frame's lines and handles are gone from the top edge and the
# bottom-right corner.
applied_shown() {
  is_orange applied 1157 697 && is_white applied 1163 703 && is_orange applied 863 403 &&
    unmarked applied 40x6+990+394 && unmarked applied 12x12+1152+692
}
plain_until applied applied_shown ||
  fail "the applied square is not 300 x 300 or kept its frame: (1157, 697) $(pixel applied 1157 697)," \
    "(1163, 703) $(pixel applied 1163 703), (863, 403) $(pixel applied 863 403)"
# The selection follows: the outline runs round the new square.
outlined() { [ "$(canvas_differing applied applied_ants)" -gt 100 ]; }
until_shot applied_ants outlined || fail "no outline round the applied square"
key ctrl+z
plain_until applied_undone same_as square applied_undone ||
  fail "one undo after Enter differs from before ctrl+t in $(canvas_differing square applied_undone) pixels"

# ---- Escape after a drag ----------------------------------------------------------
echo "escape $SECONDS"
key ctrl+t
drag 960 450 1010 480
away
until_shot moved is_orange moved 1100 620 || fail "the frame did not move: $(pixel moved 1100 620)"
key Escape
plain_until escaped same_as square escaped ||
  fail "Escape differs from before ctrl+t in $(canvas_differing square escaped) pixels"

# ---- A quick move with the move tool -----------------------------------------------
echo "quick move $SECONDS"
key v
xdotool mousemove 960 500; sleep 0.6
drag 960 500 1000 500
# The moved box may snap by up to 5 pixels onto a line of the canvas.
quick_moved() { is_orange quickmoved 1085 500 && is_white quickmoved 870 500; }
until_shot quickmoved quick_moved ||
  fail "the quick move did not move the pixels or left some behind: (1085, 500) $(pixel quickmoved 1085 500)," \
    "(870, 500) $(pixel quickmoved 870 500)"
key ctrl+z
plain_until quick_undone same_as square quick_undone ||
  fail "undo of the quick move differs in $(canvas_differing square quick_undone) pixels"

# ---- Cut and paste in place --------------------------------------------------------
echo "clipboard $SECONDS"
key m
key ctrl+x
plain_until cut is_white cut 960 500 || fail "ctrl+x left the pixels: $(pixel cut 960 500)"
key ctrl+v
plain_until pasted same_as square pasted ||
  fail "cut and paste differ from before in $(canvas_differing square pasted) pixels"
key ctrl+z
plain_until paste_undone is_white paste_undone 960 500 ||
  fail "undo did not remove the pasted layer: $(pixel paste_undone 960 500)"
key ctrl+z
plain_until cut_undone same_as square cut_undone ||
  fail "undo of the cut differs in $(canvas_differing square cut_undone) pixels"

# ---- Frame-only mode through the bar's "Handles" switch ----------------------------
echo "handles $SECONDS"
handles() { xdotool mousemove 702 41; sleep 0.5; xdotool click 1; sleep 0.5; away; }
key ctrl+t
away
shot lifted_bar
handles
until_changed handles_lit lifted_bar 80x24+662+29 || fail "the Handles switch did not light"
# The frame moves alone: the square stays where it is.
drag 960 450 1010 450
away
frame_alone() { is_orange frame_moved 870 500 && is_white frame_moved 1100 560; }
until_shot frame_moved frame_alone ||
  fail "the frame took pixels along: (870, 500) $(pixel frame_moved 870 500), (1100, 560) $(pixel frame_moved 1100 560)"
key ctrl+z
away
handles
until_changed handles_off handles_lit 80x24+662+29 || fail "the Handles switch stayed lit"
xdotool mousemove 1060 600; sleep 0.5
drag 1060 600 1160 700
away
until_shot gizmo_scaled is_orange gizmo_scaled 1150 690 ||
  fail "the frame shows no lifted pixels at (1150, 690): $(pixel gizmo_scaled 1150 690)"
key Return
plain_until applied applied_shown ||
  fail "the square lifted inside the frame is not 300 x 300: (1157, 697) $(pixel applied 1157 697)," \
    "(1163, 703) $(pixel applied 1163 703), (863, 403) $(pixel applied 863 403)"
key ctrl+z
plain_until gizmo_undone same_as square gizmo_undone ||
  fail "one undo after the frame-only transform differs in $(canvas_differing square gizmo_undone) pixels"

# ---- Copy, a new document, paste; cut and its undo ----------------------------------
echo "new document $SECONDS"
# The box round the pixels of the canvas part of screenshot NAME that are not
# white: sets bw, bh and the screen position bx, by of its top-left pixel.
paint_box() {  # name
  read -r bw bh bx by <<<"$(convert "$work/$1.png" -crop 1300x880+310+130 +repage \
    -bordercolor white -border 1 -fuzz 3% -trim -format '%w %h %X %Y' info:)"
  bx=$((bx - 1 + 310)) by=$((by - 1 + 130))
}
key ctrl+d
key b
line_stroke 700 720 1220 720 26 1.5
away
# The pencil's grain makes its thin line uneven: the checks look for paint
# near a point, not for one colour at it.
until_shot stroke painted_near stroke 960 720 || fail "no stroke at (960, 720): $(pixel stroke 960 720)"
key m
drag 860 690 1060 750
key ctrl+c
plain_until stroked painted_near stroked 960 720 || fail "no stroke at (960, 720): $(pixel stroked 960 720)"
key ctrl+n
key Return
plain_until doc2 is_white doc2 960 720 || fail "the new document shows the stroke: $(pixel doc2 960 720)"
canvas_centre doc2 || fail "no canvas found in the new document"
key ctrl+v
# The copy holds the stroke inside the 200 px wide selection, centred on the
# free part of the window (its middle row for the height).
pasted_centred() {
  paint_box pasted2
  [ "$bw" -ge 199 ] && [ "$bw" -le 202 ] && [ "$bh" -le 12 ] &&
    [ $(((2 * bx + bw) / 2 - cx)) -ge -4 ] && [ $(((2 * bx + bw) / 2 - cx)) -le 4 ] &&
    [ $(((2 * by + bh) / 2)) -ge 537 ] && [ $(((2 * by + bh) / 2)) -le 542 ]
}
plain_until pasted2 pasted_centred ||
  fail "the pasted copy is $bw x $bh at ($bx, $by), not 200 wide centred on ($cx, 540)"
key ctrl+z
plain_until paste2_undone same_as doc2 paste2_undone ||
  fail "undo left the pasted layer: $(canvas_differing doc2 paste2_undone) pixels differ"
key ctrl+Tab
# The reference for the cut's undo: the stroke as document 1 shows it again
# (drawn anew from the layer, it may differ from the shot during painting).
stroke_shown() { painted_near "$1" 800 720 && painted_near "$1" 960 720 && painted_near "$1" 1120 720; }
plain_until back1 stroke_shown back1 ||
  fail "back in document 1 the stroke is $(pixel back1 800 720), $(pixel back1 960 720), $(pixel back1 1120 720)"
key ctrl+x
cut_inside() { ! painted_near cut1 960 720 && painted_near cut1 800 720 && painted_near cut1 1120 720; }
plain_until cut1 cut_inside ||
  fail "ctrl+x did not clear the selection alone: (960, 720) $(pixel cut1 960 720)," \
    "(800, 720) $(pixel cut1 800 720), (1120, 720) $(pixel cut1 1120 720)"
key ctrl+z
plain_until cut1_undone same_as back1 cut1_undone ||
  fail "undo of the cut differs in $(canvas_differing back1 cut1_undone) pixels"
close_program

echo "PASS after $SECONDS s"
