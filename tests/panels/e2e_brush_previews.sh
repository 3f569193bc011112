#!/bin/bash
# The brushes' stroke previews in the real program (1920 x 1080, fresh HOME,
# the default library). In each of the Brushes panel's four view modes the
# rows show the sample strokes in white: a thin one for the Pencil, a broad
# one for Hard round. The brush settings panel shows the current brush's
# stroke, and the size dragged smaller there paints it again, thinner, in
# the panel and in the list.
# Usage: e2e_brush_previews.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# The Brushes panel lies under the Brush panel and reaches down to the
# screen's bottom: with only the Brush panel's General section open, its
# caption at y 520, the category strip at y 550 and the list's first row
# from y 590; the Tip section opened above General moves the panel 210
# lower. The upper half of the list's first row right of the icons, above
# the name, and the stroke preview of the brush settings panel under the
# brush's name in its Tip section.
caption_y=520
tip_shift=210
row_at() { echo "120x20+150+$((597 + $1))"; }  # the list 0 or tip_shift lower
ROW=$(row_at 0)
PANEL=210x40+65+133
# Pixels of a region that are light (the strokes, over the dark panel).
white() {  # name geometry
  convert "$work/$1.png" -crop "$2" +repage -colorspace Gray -threshold 50% \
    -format "%[fx:int(mean*w*h+0.5)]" info:
}
category() {  # x of its button on the strip
  xdotool mousemove "$1" $((caption_y + 30)); sleep 0.3; xdotool click 1; sleep 1; away
}
# The panel's options popup, "Brush list:" and the mode's entry; Escape
# over the popup closes it.
view_mode() {  # 0..3
  xdotool mousemove 255 $caption_y; sleep 0.5; xdotool click 1; sleep 1
  xdotool mousemove 340 $((caption_y + 241)); sleep 0.5; xdotool click 1; sleep 1
  xdotool mousemove 360 $((caption_y + 235 + 22 * $1)); sleep 0.5; xdotool click 1; sleep 0.8
  xdotool mousemove 300 $((caption_y + 127)); sleep 0.4; xdotool key Escape; sleep 0.8
  away
}

start_to_canvas
for mode in 0 1 2 3; do
  view_mode $mode
  category 64   # Sketching: the Pencil first
  shot "pencil_$mode"
  category 138  # Painting: Hard round first
  shot "hard_$mode"
  p=$(white "pencil_$mode" $ROW)
  h=$(white "hard_$mode" $ROW)
  echo "view $mode: pencil $p, hard round $h white pixels"
  [ "$p" -gt 15 ] || fail "view $mode: no Pencil stroke in its row ($p)"
  [ "$h" -gt $((4 * p)) ] || fail "view $mode: Hard round ($h) is not broader than the Pencil ($p)"
done

# Hard round chosen (list view 3 as left above): its stroke in the Tip
# section of the brush settings panel; the size slider under it in General
# dragged down to about 18.
xdotool mousemove 172 95; sleep 0.3; xdotool click 1; sleep 1; away   # the Tip section
ROW=$(row_at $tip_shift)
xdotool mousemove 150 $((607 + tip_shift)); sleep 0.3; xdotool click 1; sleep 1.2; away
shot chosen
before=$(white chosen $PANEL)
listed=$(white chosen $ROW)
[ "$before" -gt 1000 ] || fail "no Hard round stroke in the brush settings panel ($before)"
xdotool mousemove 160 357; sleep 0.3; xdotool mousedown 1; sleep 0.3
for x in 155 150 145 140 135; do xdotool mousemove $x 357; sleep 0.15; done
sleep 0.3; xdotool mouseup 1; sleep 0.5; away
until_changed thinner chosen $PANEL || fail "the panel's preview did not change with the size"
sleep 1; shot thinner
after=$(white thinner $PANEL)
relisted=$(white thinner $ROW)
echo "panel: $before -> $after, list row: $listed -> $relisted"
[ "$after" -gt 300 ] && [ $((after * 10)) -lt $((before * 8)) ] ||
  fail "the panel's stroke did not get thinner ($before -> $after)"
[ $((relisted * 10)) -lt $((listed * 8)) ] || fail "the list row's stroke did not get thinner ($listed -> $relisted)"
close_program
echo "PASS"
