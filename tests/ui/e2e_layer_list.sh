#!/bin/bash
# The layers panel's list in the real program (1920 x 1080, no window
# manager), with a keyboard preset that gives "new layer" the key N: three
# painted layers, the bottom one an orange band, the top one a white band
# across it. A click on the top row's eye shows the orange crossing within
# two frames and a second click hides it again; dragging the bottom row above
# the top one puts the orange on top as one undo step that Ctrl+Z takes back;
# a double click on the current layer's name, "Sky" and Return rename the
# row; with more rows than fit, the wheel over the panel scrolls them and
# over the canvas it zooms.
# Usage: e2e_layer_list.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }
use_display 1920x1080
# A tap held a quarter second, sent by one process: two processes with a
# sleep between them can hold the key for more than half a second on a
# loaded machine, and a tool's key held that long picks the tool only while
# it is held (the eyedropper's pick would then paint).

# Some row of y - 3 .. y + 3 is orange: the bands are pencil lines 4 apart.
orange_rows() {  # name, x, y
  local row
  for row in $(seq $(($3 - 3)) $(($3 + 3))); do is_orange "$1" "$2" "$row" && return 0; done
  return 1
}
# The row whose top is at y is the current one (drawn 100 100 100).
row_current() { [ "$(pixel "$1" 1800 $(($2 + 10)))" = "100 100 100" ]; }  # name, row top
# There is a row whose top is at y, not current (drawn 84 84 84).
row_plain() { [ "$(pixel "$1" 1800 $(($2 + 10)))" = "84 84 84" ]; }  # name, row top
# The row whose top is at y is current and the document follows it: the
# panel shows a click's row as current one draw before the document takes
# it, and until then the row current before is drawn as still selected.
# Three rows of 40 from y 751.
only_current() {  # name, row top
  local top
  row_current "$1" "$2" || return 1
  for top in 751 791 831; do
    [ "$top" = "$2" ] || row_plain "$1" "$top" || return 1
  done
}
# Rows of 40 from y 751 in the panel docked at the right (x 1620 to 1920).
row_only() {
  [ "$(pixel "$1" 1800 761)" = "100 100 100" ] && [ "$(pixel "$1" 1800 821)" != "100 100 100" ]
}
stroke() { line_stroke "$@" 15 0.5; }  # x1 y1 x2 y2
# A region of a screenshot as a checksum, to tell whether it changed.
region() {  # name, w, h, x, y
  convert "$work/$1.png" -crop "$2x$3+$4+$5" -depth 8 rgb:- | md5sum | cut -d' ' -f1
}
# A frame drawn after screenshot NAME (taken with the pointer elsewhere): the
# pointer moved to the corner shows there, as the program draws it. A busy
# program may draw the corner late: after ten seconds two more are given.
next_frame() {  # name
  away
  until_changed "$1_next" "$1" 20x5+3+1075 10 || sleep 2
}

# ---- A first run writes the preset; entry 51 (new layer) then gets N ----------
home="$work/home"
mkdir -p "$home"
start_program "$home"
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas on the first run"
send_close
wait_exit 60 || fail "the first run did not end"
preset="$home/Corvendale/Data/prs1.kbd"
[ -f "$preset" ] || fail "no keyboard preset was written"
printf '\x35\xc8\xc8\xc8' | dd of="$preset" bs=1 seek=$((4 + 51 * 4)) conv=notrunc status=none

start_program "$home"
wait_window || fail "the window never came up again"
wait_canvas || fail "no white canvas on the second run"
# The keys go to the program's window (there is no window manager to give it the focus).
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
away
# The docked Layers panel: its one row, current (100 100 100), at the top of
# the list, the list's own background below it.
until_shot panel row_only panel || fail "the layers panel's row is not at (1800, 761): $(pixel panel 1800 761)"

# ---- Three painted layers -------------------------------------------------------
# Layer 1: an orange band; layer 2 (N): a second orange band lower down;
# layer 3 (N): the canvas's white picked with the eyedropper, a white band
# down across the first one.
# A key pressed while strokes are still being drawn runs when they end: each
# new layer's row shows before the next strokes and keys.
for y in $(seq 494 4 506); do stroke 800 "$y" 1100 "$y"; done
away
hold_key n
until_shot two_rows row_plain two_rows 791 ||
  fail "no second row: $(pixel two_rows 1800 801)"
for y in $(seq 694 4 706); do stroke 800 "$y" 1100 "$y"; done
away
hold_key n
until_shot three_rows row_plain three_rows 831 ||
  fail "no third row: $(pixel three_rows 1800 841)"
hold_key i
sleep 0.3
xdotool mousemove 700 900 click 1
sleep 0.3
hold_key b
sleep 0.3
for x in $(seq 942 4 958); do stroke "$x" 400 "$x" 600; done
# Under load the last strokes and the third row can take a while to show.
three_done() {
  is_light "$1" 950 500 && orange_rows "$1" 900 500 && [ "$(pixel "$1" 1800 841)" = "84 84 84" ]
}
away
until_shot three three_done three
is_light three 950 500 || fail "the white band does not cover the crossing: $(pixel three 950 500)"
orange_rows three 900 500 || fail "no orange band on the bottom layer: $(pixel three 900 500)"
# Rows of 40 from y 751: the top layer, the middle one, the bottom one.
[ "$(pixel three 1800 761)" = "100 100 100" ] || fail "the top row is not current: $(pixel three 1800 761)"
[ "$(pixel three 1800 841)" = "84 84 84" ] || fail "no third row: $(pixel three 1800 841)"

# ---- The top row's eye ----------------------------------------------------------
# A click on the eye shows on the next draw and is carried out on the one
# after; a second click before that would be taken as the first again.
# The click may come while the last strokes are still being drawn, when the
# panels take no input: it waits for the strokes' end and is not lost.
xdotool mousemove 1634 771 click 1
until_shot eye_off orange_rows eye_off 950 500 || fail "hiding the top layer left $(pixel eye_off 950 500)"
next_frame eye_off
# Shown again, the white band covers every row of the crossing (the pale
# rows between the orange strokes alone would pass for light).
covered() { ! orange_rows "$@"; }
xdotool mousemove 1634 771 click 1
until_shot eye_on covered eye_on 950 500 || fail "showing the top layer again left $(pixel eye_on 950 500)"

# ---- The bottom row dragged above the top one -----------------------------------
# A drag starts only from the document's current layer.
xdotool mousemove 1720 851 click 1
until_shot bottom_current only_current bottom_current 831 ||
  fail "the bottom row did not become current"
xdotool mousedown 1
for y in 847 841 833 823 811 797 783 771 763 761; do
  xdotool mousemove 1720 "$y"
  sleep 0.15
done
shot dragging
xdotool mouseup 1
until_shot moved orange_rows moved 950 500 || fail "the orange layer is not on top: $(pixel moved 950 500)"
[ "$(pixel moved 1800 761)" = "100 100 100" ] || fail "the moved layer's row is not the top one"
away
hold_chord ctrl+z
until_shot undone is_light undone 950 500 || fail "Ctrl+Z left the order: $(pixel undone 950 500)"

# ---- Rename ---------------------------------------------------------------------
# The presses are right of the name, whose region is compared (1705 to 1805),
# so that the drawn pointer is never in it; the edit field, opened, covers
# the row's background from the name to the row's end (seen at x 1830).
edit_open() { [ "$(pixel "$1" 1830 771)" != "100 100 100" ]; }
xdotool mousemove 1850 771 click 1
until_shot top_current only_current top_current 751 || fail "the top row did not become current"
before=$(region top_current 100 28 1705 757)
xdotool click --repeat 2 --delay 60 1
until_shot renaming edit_open renaming || fail "a double click on the name opened no edit field"
xdotool type --delay 120 Sky
xdotool key Return
name_changed() { ! edit_open "$1" && [ "$(region "$1" 100 28 1705 757)" != "$before" ]; }
until_shot renamed name_changed renamed || fail "the top row's name did not change"

# ---- More rows than fit: the wheel ----------------------------------------------
# Each new layer's row shows before the next key.
rows="180x280+1620+751"
away
shot named
last=named
for i in 1 2 3 4 5 6 7 8 9 10; do
  hold_key n
  until_changed "many$i" "$last" "$rows" || fail "new layer $i did not show in the panel"
  last=many$i
done
# The wheel right of the compared rows, the drawn pointer outside them; each
# notch shows before the next.
xdotool mousemove 1850 927 click 5
until_changed scrolled1 "$last" "$rows" || fail "the wheel over the panel did not scroll the rows"
xdotool click 5
until_changed scrolled scrolled1 "$rows" || fail "a second notch over the panel did not scroll the rows"
# Over the canvas, above the compared part of it; the zoom glides, and the
# rows are compared once it has ended.
canvas="600x300+700+350"
xdotool mousemove 1000 300 click 4
sleep 0.3
xdotool click 4
until_changed zooming scrolled "$canvas" || fail "the wheel over the canvas did not zoom"
shot_still zoomed "$canvas" 30 || fail "the zoom did not come to rest"
[ "$(region zoomed 180 280 1620 751)" = "$(region scrolled 180 280 1620 751)" ] ||
  fail "the wheel over the canvas moved the rows"
close_program
echo "ok: eye, drag and undo, rename, wheel"
