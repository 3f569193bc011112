#!/bin/bash
# Whole-image geometry in the real program (1920 x 1080, fresh HOME), in one
# program start. A keyboard preset gives chords to the entries that have
# none by default: crop tool F2, layer flips F3 and F4, the image turns and
# mirrors F5 to F9, and (their defaults being replaced by the preset) the
# rectangle selection F10, fill F11, undo Ctrl+z, redo Ctrl+y, deselect
# Ctrl+d, invert Ctrl+i and 100 % End. Checked on screenshots, the canvas
# shown at 100 %:
# - a crop frame and Enter show a canvas of the frame's size holding what
#   was inside; Ctrl+z restores; a frame under 32 pixels changes nothing;
# - invert turns a filled (255, 90, 0) rectangle into (0, 165, 255), the
#   paper stays white, Ctrl+z gives the screenshot back exactly;
# - a flip swaps two blocks of one layer, mirrored about their common
#   centre, Ctrl+z restores;
# - a quarter turn shows the canvas as H x W with the top-left block near
#   the top-right; two half turns give the screenshot back; Ctrl+z undoes;
# - the image size window (F12) at half the width halves the canvas shown,
#   the height following; Ctrl+z gives the screenshot back exactly.
# Usage: e2e_geometry.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

key() { for k in "$@"; do hold_chord "$k"; done; sleep 0.3; }
# The canvas area of two screenshots is the same (the layer thumbnails
# elsewhere may lag a frame behind).
same() {
  [ "$(compare -metric AE "$work/$1.png[$box]" "$work/$2.png[$box]" null: 2>&1)" = 0 ]
}
# The canvas along a one-pixel line of a screenshot: the first and last
# offset of the run through the point MID that is not the workspace's
# colour (31, 31, 31), kept within the canvas view (x 305 to 1615, y 60 and
# below); the content painted on the canvas does not end it.
white_span() {  # name geometry column(1 x, 2 y) mid
  convert "$work/$1.png" -crop "$2" -depth 8 txt:- | grep -v '^#' | sed 's/:.*#/ #/' | tr ',' ' ' |
    awk -v c="$3" -v mid="$4" '
      { v = $c; lo = c == 1 ? 305 : 60; hi = c == 1 ? 1615 : 1079
        if (v < lo || v > hi) next
        if ($3 ~ /^#1F1F1F/) { if (v < mid) first = -1; else if (v > mid) { print first, last; found = 1; exit } }
        else { if (first < 0 || first == "") first = v; last = v } }
      END { if (!found && first != "" && first >= 0) print first, last }'
}
drag() {  # x1 y1 x2 y2
  xdotool mousemove "$1" "$2"; sleep 0.3
  xdotool mousedown 1; sleep 0.2
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6)); sleep 0.05
  done
  xdotool mouseup 1
  away
}
# A press held a moment: the window's buttons answer a press and a release
# seen in different frames.
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.4; xdotool mouseup 1; }
is_colour() {  # name x y "r g b"
  [ "$(pixel "$1" "$2" "$3")" = "$4" ]
}

# Entries 0 to 143 from the preset; 200 is "no key".
home="$work/home"
mkdir -p "$home/Corvendale/Data"
python3 - "$home/Corvendale/Data/prs1.kbd" <<'PY'
import struct, sys
chords = {10: (123, 65), 12: (123, 64), 18: (123, 43), 43: (92,), 54: (91,), 62: (17,), 72: (83,),
          115: (123, 48), 120: (84,), 121: (85,), 123: (93,), 139: (86,), 140: (87,), 141: (88,),
          142: (89,), 143: (90,)}
out = struct.pack('<i', 144)
for i in range(144):
    c = list(chords.get(i, ())) + [200] * 4
    out += bytes(c[:4])
open(sys.argv[1], 'wb').write(out)
PY

start_program "$home"
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas after the splash"
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
away
# The canvas box on the screen: its white extent through the middle.
measure() {  # name; sets left right top bottom box
  read -r top bottom <<<"$(white_span "$1" 1x1080+960+0 2 540)"
  local cy=$(((top + bottom) / 2))
  read -r left right <<<"$(white_span "$1" 1920x1+0+$cy 1 960)"
  [ -n "${left:-}" ] && [ -n "${bottom:-}" ] || fail "no canvas found on $1"
  box="$((right - left + 1))x$((bottom - top + 1))+$left+$top"
}
# The screenshot NAME once the canvas shown is W x H (up to one pixel
# short: the pointer's canvas points are truncated).
near_size() {  # w h
  local w=$((right - left + 1)) h=$((bottom - top + 1))
  [ $((w - $1)) -le 0 ] && [ $((w - $1)) -ge -1 ] && [ $((h - $2)) -le 0 ] && [ $((h - $2)) -ge -1 ]
}
sized() {  # name w h
  read -r top bottom <<<"$(white_span "$1" 1x1080+960+0 2 540)"
  [ -n "${top:-}" ] || return 1
  read -r left right <<<"$(white_span "$1" 1920x1+0+$(((top + bottom) / 2)) 1 960)"
  [ -n "${left:-}" ] && near_size "$2" "$3"
}
fill_rect() {  # x1 y1 x2 y2 on the screen
  key F10
  drag "$@"
  key F11
  key ctrl+d
}
# The screenshot NAME once the canvas box stays the same over half a second.
settled() {  # name
  local last="" i
  for i in $(seq 40); do
    shot "$1"
    measure "$1"
    [ "$box" = "$last" ] && return 0
    last=$box
    sleep 0.5
  done
  fail "the canvas shown does not settle ($1)"
}
is_orange_at() { is_colour "$1" "$2" "$3" "255 90 0"; }  # name x y
key End
settled page
big="$box"
echo "$(date +%T) page: canvas $big"

echo "$(date +%T) crop"
# ---- Crop: the canvas becomes the frame, holding what was inside it ------------------
fill_rect $((left + 50)) $((top + 40)) $((left + 150)) $((top + 100))
until_shot before_crop is_orange_at before_crop $((left + 100)) $((top + 70)) ||
  fail "the first block is $(pixel before_crop $((left + 100)) $((top + 70)))"
bl=$left bt=$top
key F2
drag $((bl + 30)) $((bt + 20)) $((bl + 630)) $((bt + 420))
# Outside the frame the canvas is shaded, inside it is not.
shaded() { is_white "$1" $((bl + 300)) $((bt + 300)) && ! is_white "$1" $((bl + 700)) $((bt + 300)); }
until_shot frame shaded frame || fail "no crop frame: inside $(pixel frame $((bl + 300)) $((bt + 300))), outside $(pixel frame $((bl + 700)) $((bt + 300)))"
key Return
until_shot cropped sized cropped 600 400 || fail "the cropped canvas is not 600x400"
measure cropped
is_orange_at cropped $((left + 70)) $((top + 50)) || fail "the block is not inside the cropped canvas"
key ctrl+z
key End
box="$big"
until_shot uncropped same uncropped before_crop || fail "undo of the crop does not give the picture back"
# A frame under 32 pixels on a side is dropped.
key F2
drag $((bl + 700)) $((bt + 300)) $((bl + 730)) $((bt + 500))
key Return
sleep 2
until_shot small same small before_crop || fail "a 30-pixel frame changed the canvas"
key ctrl+y
until_shot redone sized redone 600 400 || fail "the crop redone does not show 600x400"
measure redone

# ---- A tall block on the right of the cropped canvas ------------------------------
fill_rect $((left + 300)) $((top + 20)) $((left + 340)) $((top + 200))
until_shot blocks is_orange_at blocks $((left + 320)) $((top + 150)) || fail "the tall block is not filled"

echo "$(date +%T) invert"
# ---- Invert and its undo ---------------------------------------------------------------
key ctrl+i
until_shot inverted is_colour inverted $((left + 70)) $((top + 50)) "0 165 255" ||
  fail "inverted block is $(pixel inverted $((left + 70)) $((top + 50)))"
is_white inverted $((left + 200)) $((top + 150)) || fail "the paper did not stay white"
key ctrl+z
until_shot uninverted same uninverted blocks || fail "undo of invert does not give the picture back"

echo "$(date +%T) flip"
# ---- Flip of the layer: the blocks swap, mirrored about their common centre ------------
# Content spans left+20 .. left+339 on the screen: x goes to (2 left + 359) - x.
key F3
mx=$((2 * left + 359))
until_shot flipped is_orange_at flipped $((mx - (left + 320))) $((top + 150)) ||
  fail "the tall block did not move to the left"
is_white flipped $((left + 320)) $((top + 150)) || fail "the tall block's old place is not empty"
is_orange_at flipped $((mx - (left + 70))) $((top + 50)) || fail "the first block did not move right"
key ctrl+z
until_shot unflipped same unflipped blocks || fail "undo of the flip does not give the picture back"

echo "$(date +%T) quarter turn"
# ---- Quarter turn clockwise: H x W, the top-left block near the top-right --------------
small="$box" w0=$((right - left + 1)) h0=$((bottom - top + 1))
sl=$left st=$top
key F5
until_shot turned sized turned "$h0" "$w0" || fail "the turned canvas is not ${h0}x${w0}"
measure turned
[ "${box%%+*}" = "${h0}x${w0}" ] || fail "the turned canvas is $box, not ${h0}x${w0}"
# The block at canvas (20..119, 20..79) lands at (H-80..H-21, 20..119).
until_shot turned is_orange_at turned $((right - 50)) $((top + 70)) || fail "the block is not near the top-right"
key ctrl+z
box="$small"
until_shot unturned same unturned blocks || fail "undo of the turn does not give the picture back"

echo "$(date +%T) half turns"
# ---- Two half turns are the identity; undo takes each back ----------------------------
key F7
until_shot half is_white half $((sl + 70)) $((st + 50)) || fail "the half turn did not move the block"
key F7
until_shot twice same twice blocks || fail "two half turns do not give the picture back"
key ctrl+z
until_shot twiceone is_white twiceone $((sl + 70)) $((st + 50)) || fail "undoing one half turn did not turn back"
key ctrl+z
until_shot twiceback same twiceback blocks || fail "undoing the half turns changed the picture"

echo "$(date +%T) image size"
# ---- Image size at half the width: the canvas shown halves; undo restores it ----------
key F12
# The window opens across the middle of the screen: its width field, then OK.
until_changed size_window twiceback "356x200+782+200" || fail "no image size window"
click 927 280
xdotool type --delay 200 "$((w0 / 2))"
sleep 0.5
click 921 378
away
key End
until_shot halved sized halved $((w0 / 2)) $((h0 / 2)) || fail "the image size did not halve the canvas"
key ctrl+z
key End
box="$small"
until_shot unhalved same unhalved blocks || fail "undo of the image size does not give the picture back"
close_program
echo "PASS"
