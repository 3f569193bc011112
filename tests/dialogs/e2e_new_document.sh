#!/bin/bash
# The new-document window in the real program (1920 x 1080, fresh HOME):
# Ctrl+N opens it, a width and a height typed into its fields, a black
# background chosen, Enter makes the document: the canvas shown at 100 %
# has the typed size and is black; a width of 7 first brings the size
# warning's box and leaves the window open. Then a drag in the navigator moves the
# main view. Then the preset "1920x1080 (Full HD)" and OK make a white
# 16:9 document, and the reference panel, shown from the View menu, takes
# the black document from its chooser: the pick key and a click in it make
# the main colour black, and the wheel over it zooms the picture in.
# Usage: e2e_new_document.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

# The length of the run of pixels of colour "r g b" through (x, y) along
# the row (axis x) or the column (axis y) of screenshot name.
run_length() {  # name axis x y colour
  local crop
  if [ "$2" = x ]; then crop="1920x1+0+$4"; else crop="1x1080+$3+0"; fi
  convert "$work/$1.png" -crop "$crop" -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\):.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3 \4 \5/p' |
    awk -v axis="$2" -v at="$([ "$2" = x ] && echo "$3" || echo "$4")" -v c="$5" '
      { p = (axis == "x") ? $1 : $2; col = sprintf("%d %d %d", $3, $4, $5)
        inrun[p] = (col == c) }
      END { lo = at; while (lo > 0 && inrun[lo - 1]) lo--
            hi = at; while (inrun[hi + 1]) hi++
            print (inrun[at] ? hi - lo + 1 : 0) }'
}

start_to_canvas

# ---- Ctrl+N opens the window --------------------------------------------------
xdotool mousemove 960 540
sleep 0.2
xdotool key ctrl+n
is_dialog() { [ "$(pixel "$1" 230 210)" != "255 255 255" ]; }
until_shot dialog is_dialog dialog || fail "Ctrl+N showed no window over the canvas"

click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.5; }

# ---- Width 7 and OK: the size warning, and the window stays ------------------
click_at 360 299
xdotool type --delay 80 7
click_at 363 530
# The platform's box shows the text without the caption; the box is the sign.
answer_box Return
away
until_shot stays is_dialog stays || fail "the window closed after the warning"

# ---- 400 x 300 typed, a black background, Enter ------------------------------
click_at 360 299
xdotool type --delay 80 400
click_at 360 329
xdotool type --delay 80 300
sleep 0.5
click_at 430 409
click_at 420 425
xdotool key Return
away

# ---- The new canvas: black, 400 x 300 at 100 % -------------------------------
black() { [ "$(run_length "$1" x 960 540 "0 0 0")" -ge 390 ]; }
until_shot made black made || { shot made; fail "no black canvas after OK: $(pixel made 960 540)"; }
width=$(run_length made x 960 540 "0 0 0")
height=$(run_length made y 960 540 "0 0 0")
[ "$width" -ge 398 ] && [ "$width" -le 402 ] || fail "the new canvas is $width pixels wide"
[ "$height" -ge 298 ] && [ "$height" -le 302 ] || fail "the new canvas is $height pixels high"
echo "new canvas $width x $height"
shot navigator_before
[ "$(pixel navigator_before 1120 540)" = "0 0 0" ] || fail "the canvas does not reach x 1120 before the drag"

# ---- A drag in the navigator moves the main view ----------------------------
xdotool mousemove 1772 470
sleep 0.2
xdotool mousedown 1
for x in $(seq 1775 5 1840); do xdotool mousemove "$x" 470; sleep 0.1; done
xdotool mouseup 1
away
# The press brings the canvas right of the preview's centre to the view's
# centre: the canvas moves left.
moved() { [ "$(pixel "$1" 1120 540)" != "0 0 0" ] && [ "$(pixel "$1" 760 540)" = "0 0 0" ]; }
until_shot navigator_after moved navigator_after || fail "the drag in the navigator left the view where it was"

is_black_at() { [ "$(pixel "$1" "$2" "$3")" = "0 0 0" ]; }

# ---- The preset "1920x1080 (Full HD)" and OK -------------------------------
press_at() { xdotool mousemove "$1" "$2"; sleep 0.4; xdotool mousedown 1; sleep 0.3; xdotool mouseup 1; sleep 1.5; }
xdotool mousemove 960 540
sleep 0.2
shot before_new
xdotool key ctrl+n
# The window comes over the preset list's place.
until_changed dialog2 before_new "200x60+320+200" || fail "the second Ctrl+N showed no window"
press_at 420 229           # the preset list, rows 22 px apart from y 193
press_at 390 237           # its third row
shot preset
xdotool key Return
away
# The new canvas is fitted into the view: white, 16 wide to 9 high.
wide() {
  local w h
  w=$(run_length "$1" x 960 540 "255 255 255")
  h=$(run_length "$1" y 960 540 "255 255 255")
  [ "$h" -gt 100 ] && [ $((w * 100 / h)) -ge 170 ] && [ $((w * 100 / h)) -le 186 ]
}
until_shot full_hd wide full_hd ||
  fail "no 16:9 white canvas after the preset: $(run_length full_hd x 960 540 "255 255 255") x $(run_length full_hd y 960 540 "255 255 255")"

# ---- The reference panel shows the black document; a pick takes black -----
swatch="$(pixel full_hd 1639 100)"
[ "$swatch" != "0 0 0" ] || fail "the main colour is black before the pick"
press_at 260 9             # View
press_at 305 306           # Reference: floating at (1106, 200), its own place among the panels
away
press_at 1200 237           # its document opener
shot chooser
press_at 1180 276           # the chooser's row of document 1
away
# The 400 x 300 document fitted into the 178 x 227 picture area from (1117, 253).
until_shot reference is_black_at reference 1206 366 || fail "the reference panel does not show the black document: $(pixel reference 1206 366)"
xdotool mousemove 1206 366
sleep 0.3
xdotool keydown ctrl
sleep 0.3
xdotool mousedown 1
sleep 0.3
xdotool mouseup 1
sleep 0.3
xdotool keyup ctrl
away
until_shot picked is_black_at picked 1639 100 || fail "the pick left the main colour at $(pixel picked 1639 100)"

# ---- The wheel over the reference zooms its picture in ---------------------
# The fitted 400 x 300 document is about 133 pixels high in the panel;
# measured left of the pointer, which the screenshots show. Three notches
# zoom about the pointer by 1.12 each, the picture's top soon clipped.
before=$(run_length picked y 1140 366 "0 0 0")
xdotool mousemove 1206 366
sleep 0.3
for n in 1 2 3; do xdotool click 4; sleep 0.2; done
taller() { [ "$(run_length "$1" y 1140 366 "0 0 0")" -ge $((before * 6 / 5)) ]; }
until_shot wheel taller wheel || fail "the wheel left the reference $(run_length wheel y 1140 366 "0 0 0") high (was $before)"
echo "reference zoomed from $before to $(run_length wheel y 1140 366 "0 0 0") pixels high"
close_program
echo "PASS"
