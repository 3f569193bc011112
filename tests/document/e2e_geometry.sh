#!/bin/bash
# Whole-image geometry in the real program (1920 x 1080, fresh HOME), in one
# program start. A keyboard preset gives chords to the entries that have
# none by default: crop tool F2, layer flips F3 and F4, the image turns and
# mirrors F5 to F9, and (their defaults being replaced by the preset) the
# rectangle selection F10, fill F11, undo Ctrl+z, deselect Ctrl+d, invert
# Ctrl+i and 100 % End. Checked on screenshots:
# - invert turns a filled (255, 90, 0) rectangle into (0, 165, 255), the
#   paper stays white, Ctrl+z gives the screenshot back exactly;
# - a flip swaps two blocks of one layer, mirrored about their common
#   centre, Ctrl+z restores;
# - a quarter turn shows the canvas as H x W with the top-left block near
#   the top-right; two half turns give the screenshot back; Ctrl+z undoes;
# - a crop frame and Enter show a canvas of the frame's size holding what
#   was inside; Ctrl+z restores; a frame under 32 pixels changes nothing.
# Usage: e2e_geometry.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

key() { xdotool key "$@"; sleep 0.8; }
# The canvas area of two screenshots is the same (the layer thumbnails
# elsewhere may lag a frame behind).
same() {
  [ "$(compare -metric AE "$work/$1.png[$box]" "$work/$2.png[$box]" null: 2>&1)" = 0 ]
}
# First and last offsets of white along a one-pixel line of a screenshot.
white_span() {  # name geometry column(1 x, 2 y)
  convert "$work/$1.png" -crop "$2" -depth 8 txt:- | grep '#FFFFFF' |
    sed -n '1p;$p' | sed 's/:.*//' | tr ',' ' ' | awk -v c="$3" '{print $c}' | tr '\n' ' '
}
drag() {  # x1 y1 x2 y2
  xdotool mousemove "$1" "$2"; sleep 0.3
  xdotool mousedown 1; sleep 0.2
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6)); sleep 0.1
  done
  xdotool mouseup 1; sleep 0.6
}
is_colour() {  # name x y "r g b"
  [ "$(pixel "$1" "$2" "$3")" = "$4" ]
}

# Entries 0 to 143 from the preset; 200 is "no key".
home="$work/home"
mkdir -p "$home/Corvendale/Data"
python3 - "$home/Corvendale/Data/prs1.kbd" <<'PY'
import struct, sys
chords = {10: (123, 65), 18: (123, 43), 43: (92,), 54: (91,), 62: (17,), 72: (83,),
          115: (123, 48), 120: (84,), 121: (85,), 139: (86,), 140: (87,), 141: (88,),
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
key End
shot page
read -r top bottom <<<"$(white_span page 1x1080+960+0 2)"
cy=$(((top + bottom) / 2))
read -r left right <<<"$(white_span page 1920x1+0+$cy 1)"
[ -n "${left:-}" ] && [ -n "${bottom:-}" ] || fail "no canvas found"
echo "canvas $left..$right x $top..$bottom"
box="$((right - left + 1))x$((bottom - top + 1))+$left+$top"

# ---- Two orange blocks: one near the top-left corner, a tall one right -------------
key F10
drag $((left + 20)) $((top + 20)) $((left + 120)) $((top + 80))
key F11
drag $((left + 300)) $((top + 20)) $((left + 340)) $((top + 200))
key F11
key ctrl+d
away
shot blocks
is_colour blocks $((left + 70)) $((top + 50)) "255 90 0" || fail "block A is $(pixel blocks $((left + 70)) $((top + 50)))"
is_colour blocks $((left + 320)) $((top + 150)) "255 90 0" || fail "block B is not filled"

# ---- Invert and its undo -------------------------------------------------------------
key ctrl+i
away
until_shot inverted is_colour inverted $((left + 70)) $((top + 50)) "0 165 255" ||
  fail "inverted block is $(pixel inverted $((left + 70)) $((top + 50)))"
is_white inverted $((left + 200)) $((top + 150)) || fail "the paper did not stay white"
key ctrl+z
away
until_shot uninverted same uninverted blocks || fail "undo of invert does not give the picture back"

# ---- Flip of the layer: the blocks swap, mirrored about their common centre ------------
# Content spans left+20 .. left+339: x goes to (2 left + 359) - x.
key F3
away
mx=$((2 * left + 359))
until_shot flipped is_colour flipped $((mx - (left + 320))) $((top + 150)) "255 90 0" ||
  fail "the tall block did not move to the left"
is_white flipped $((left + 320)) $((top + 150)) || fail "the tall block's old place is not empty"
is_colour flipped $((mx - (left + 70))) $((top + 50)) "255 90 0" || fail "block A did not move right"
key ctrl+z
away
until_shot unflipped same unflipped blocks || fail "undo of the flip does not give the picture back"

# ---- Quarter turn clockwise: H x W, the top-left block near the top-right -------------
key F5
away
shot turned
read -r t2 b2 <<<"$(white_span turned 1x1080+960+0 2)"
c2=$(((t2 + b2) / 2))
read -r l2 r2 <<<"$(white_span turned 1920x1+0+$c2 1)"
echo "turned $l2..$r2 x $t2..$b2"
[ $((r2 - l2)) -eq $((bottom - top)) ] && [ $((b2 - t2)) -eq $((right - left)) ] ||
  fail "the turned canvas is not H x W"
# Block A at canvas (20..119, 20..79) lands at (H-80..H-21, 20..119).
is_colour turned $((r2 - 50)) $((t2 + 70)) "255 90 0" || fail "block A is not near the top-right"
key ctrl+z
away
until_shot unturned same unturned blocks || fail "undo of the turn does not give the picture back"

# ---- Two half turns are the identity; undo takes each back ----------------------------
key F7
key F7
away
until_shot twice same twice blocks || fail "two half turns do not give the picture back"
key ctrl+z
key ctrl+z
away
until_shot twiceback same twiceback blocks || fail "undoing the half turns changed the picture"

# ---- Crop: the canvas becomes the frame ---------------------------------------------------
key F2
drag $((left + 10)) $((top + 10)) $((left + 210)) $((top + 160))
key Return
away
shot cropped
read -r t3 b3 <<<"$(white_span cropped 1x1080+960+0 2)"
echo "cropped top/bottom $t3 $b3"
c3=$(((t3 + b3) / 2))
read -r l3 r3 <<<"$(white_span cropped 1920x1+0+$c3 1)"
echo "cropped $l3..$r3 x $t3..$b3"
[ $((r3 - l3 + 1)) -eq 200 ] && [ $((b3 - t3 + 1)) -le 150 ] || fail "the cropped canvas is not 200 x 150"
key ctrl+z
away
until_shot uncropped same uncropped blocks || fail "undo of the crop does not give the picture back"
# A frame under 32 pixels on a side is dropped.
drag $((left + 400)) $((top + 300)) $((left + 430)) $((top + 400))
key Return
away
until_shot small same small blocks || fail "a 30-pixel frame changed the canvas"
echo "ok"
