#!/bin/bash
# The brush row of the tool options bar in the real program (1920 x 1080,
# fresh HOME), docked under the menu bar: its symmetry button makes a stroke
# paint its mirrored copy too, its ruler button makes a stroke follow the
# ruler, and its kaleidoscope button shows the kaleidoscope panel under it;
# the panel's close button switches the kaleidoscope off again.
# Usage: e2e_brush_row.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# The docked bar's brush row: its buttons 32 px wide, 5 px apart, after the
# brush's picture; their middle 16 px below the bar's top (the menu bar's
# height).
bar_y=41
symmetry_x=389 ruler_x=463 kalei_x=500
press_button() { xdotool mousemove "$1" "$bar_y"; sleep 0.3; xdotool click 1; sleep 0.5; away; }

start_to_canvas
xdotool key End   # the canvas at 100 %
sleep 0.6
shot page
canvas_centre page || fail "no canvas found"
echo "canvas centre $cx $cy"

# ---- Symmetry: a stroke right of the centre is painted left of it too ------------
press_button "$symmetry_x"
axes() { painted_near "$1" "$cx" $((cy - 250)); }
until_shot axes axes axes || fail "the symmetry button draws no axis"
line_stroke $((cx + 200)) $((cy - 30)) $((cx + 200)) $((cy + 30)) 6 1
press_button "$symmetry_x"   # off again, so the axes leave the picture
# Paint anywhere in the 5 x 61 band round (x, y).
band_painted() {  # name x y
  convert "$work/$1.png" -crop "5x61+$(($2 - 2))+$(($3 - 30))" -depth 8 txt:- |
    grep -v '^#' | grep -qv 'white\|#FFFFFF'
}
mirrored() { band_painted "$1" $((cx + 200)) "$cy" && band_painted "$1" $((cx - 200)) "$cy"; }
# The button's click is taken once the stroke's last points are drawn: the
# copy first, then the axes gone.
until_shot mirrored mirrored mirrored || fail "the stroke has no mirrored copy"
no_axes() { ! axes "$1"; }
until_shot plain no_axes plain || fail "the axes are still drawn"
mirrored plain || fail "the mirrored copy went with the axes"

# ---- Ruler: a slanted stroke runs along the ruler's line ----------------------------
press_button "$ruler_x"
shot ruler
line_stroke $((cx - 100)) $((cy + 150)) $((cx + 100)) $((cy + 250)) 10 1
press_button "$ruler_x"   # off again
# The ruler's line is horizontal: the stroke stays on the row it began on.
along() { painted_near "$1" $((cx - 60)) $((cy + 150)) && painted_near "$1" $((cx + 20)) $((cy + 150)); }
until_shot along along along || fail "the stroke does not follow the ruler"
painted_near along $((cx + 20)) $((cy + 210)) && fail "the stroke left the ruler's direction"
same() {  # name ref geometry
  [ "$(compare -metric AE "$work/$1.png[$3]" "$work/$2.png[$3]" null: 2>&1)" = 0 ]
}
# The second click on the ruler's button is taken once the stroke's last
# points are drawn, so the stroke may show while the bar still has the
# ruler's own row and the pointer on its button: the picture the
# kaleidoscope is compared with is taken once the brush row, from the
# symmetry button to the kaleidoscope's, looks as it did at the start.
brush_row=$((kalei_x + 16 - (symmetry_x - 16)))x32+$((symmetry_x - 16))+25
row_back() { same "$1" page "$brush_row"; }
until_shot before row_back before || fail "the ruler's button did not switch it off"

# ---- Kaleidoscope: the panel under its button; closing it switches it off -----------
press_button "$kalei_x"
until_changed panel before 200x180+$((kalei_x - 16))+70 || fail "no kaleidoscope panel under its button"
button52=32x32+$((kalei_x - 16))+25
same panel before "$button52" && fail "the kaleidoscope button is not lit"
# The panel's close button, 16 px in from the right end of its caption
# (the panel widens for its captions): where the caption's colour ends on
# a row above its glyphs. The panel grows open over a few frames, which
# come slowly on a busy machine: the caption is measured once two
# screenshots in a row show the panel alike with a caption at least as
# wide as the panel's least width, 200.
left=$((kalei_x - 16))
caption_width() {  # name
  convert "$work/$1.png" -crop "500x1+$left+65" -depth 8 txt:- | grep -v '^#' |
    awk '{ c = $3; if (NR == 1) ref = c; else if (c != ref) { print NR - 1; exit } }'
}
opened() {  # name
  local r=1 w
  w=$(caption_width "$1")
  [ -f "$work/$1-before.png" ] && same "$1" "$1-before" "500x190+$left+60" &&
    [ "${w:-0}" -ge 200 ] && r=0
  cp "$work/$1.png" "$work/$1-before.png"
  return $r
}
until_shot panel opened panel || fail "the kaleidoscope panel never came to rest"
width=$(caption_width panel)
[ -n "$width" ] || fail "the panel's caption has no end"
echo "panel width $width"
xdotool mousemove $((left + width - 16)) 74
sleep 0.3
xdotool click 1
sleep 0.5
away
closed() { same "$1" before 200x180+$((kalei_x - 16))+70 && same "$1" before "$button52"; }
until_shot closed closed closed || fail "closing the panel leaves the kaleidoscope on"
close_program
echo ok
