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
#   the top-right; two half turns give the screenshot back; Ctrl+z undoes.
# Usage: e2e_geometry.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

key() { for k in "$@"; do hold_key "$k"; done; sleep 0.3; }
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
    xdotool mousemove $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6)); sleep 0.05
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
chords = {10: (123, 65), 12: (123, 64), 18: (123, 43), 43: (92,), 54: (91,), 62: (17,), 72: (83,),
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
# The canvas box on the screen: its white extent through the middle.
measure() {  # name; sets left right top bottom box
  read -r top bottom <<<"$(white_span "$1" 1x1080+960+0 2)"
  local cy=$(((top + bottom) / 2))
  read -r left right <<<"$(white_span "$1" 1920x1+0+$cy 1)"
  [ -n "${left:-}" ] && [ -n "${bottom:-}" ] || fail "no canvas found on $1"
  box="$((right - left + 1))x$((bottom - top + 1))+$left+$top"
  echo "$1: canvas $box"
}
fill_rect() {  # x1 y1 x2 y2 on the screen
  key F10
  drag "$@"
  key F11
  key ctrl+d
}
key End
shot page
measure page
big="$box"

# ---- Crop: the canvas becomes the frame, holding what was inside it ------------------
fill_rect $((left + 50)) $((top + 40)) $((left + 150)) $((top + 100))
away
shot before_crop
is_colour before_crop $((left + 100)) $((top + 70)) "255 90 0" ||
  fail "the first block is $(pixel before_crop $((left + 100)) $((top + 70)))"
bl=$left bt=$top
key F2
drag $((bl + 30)) $((bt + 20)) $((bl + 630)) $((bt + 420))
away
shot frame
# Outside the frame the canvas is shaded, inside it is not.
is_white frame $((bl + 300)) $((bt + 300)) || fail "inside the frame is $(pixel frame $((bl + 300)) $((bt + 300)))"
is_white frame $((bl + 700)) $((bt + 300)) && fail "outside the frame is not shaded"
key Return
away
shot cropped
measure cropped
# The pointer's canvas points are truncated: a side may come out one short.
near_size() {  # w h
  local w=$((right - left + 1)) h=$((bottom - top + 1))
  [ $((w - $1)) -le 0 ] && [ $((w - $1)) -ge -1 ] && [ $((h - $2)) -le 0 ] && [ $((h - $2)) -ge -1 ]
}
near_size 600 400 || fail "the cropped canvas is $box, not 600x400"
is_colour cropped $((left + 70)) $((top + 50)) "255 90 0" || fail "the block is not inside the cropped canvas"
key ctrl+z
key End
away
box="$big"
until_shot uncropped same uncropped before_crop || fail "undo of the crop does not give the picture back"
# A frame under 32 pixels on a side is dropped.
key F2
drag $((bl + 700)) $((bt + 300)) $((bl + 730)) $((bt + 500))
key Return
away
until_shot small same small before_crop || fail "a 30-pixel frame changed the canvas"
key ctrl+y
away
shot redone
measure redone
near_size 600 400 || fail "the crop redone shows $box"

# ---- A tall block on the right of the cropped canvas ------------------------------
fill_rect $((left + 300)) $((top + 20)) $((left + 340)) $((top + 200))
away
shot blocks
is_colour blocks $((left + 320)) $((top + 150)) "255 90 0" || fail "the tall block is not filled"

# ---- Invert and its undo ---------------------------------------------------------------
key ctrl+i
away
until_shot inverted is_colour inverted $((left + 70)) $((top + 50)) "0 165 255" ||
  fail "inverted block is $(pixel inverted $((left + 70)) $((top + 50)))"
is_white inverted $((left + 200)) $((top + 150)) || fail "the paper did not stay white"
key ctrl+z
away
until_shot uninverted same uninverted blocks || fail "undo of invert does not give the picture back"

# ---- Flip of the layer: the blocks swap, mirrored about their common centre ------------
# Content spans left+20 .. left+339 on the screen: x goes to (2 left + 359) - x.
key F3
away
mx=$((2 * left + 359))
until_shot flipped is_colour flipped $((mx - (left + 320))) $((top + 150)) "255 90 0" ||
  fail "the tall block did not move to the left"
is_white flipped $((left + 320)) $((top + 150)) || fail "the tall block's old place is not empty"
is_colour flipped $((mx - (left + 70))) $((top + 50)) "255 90 0" || fail "the first block did not move right"
key ctrl+z
away
until_shot unflipped same unflipped blocks || fail "undo of the flip does not give the picture back"

# ---- Quarter turn clockwise: H x W, the top-left block near the top-right --------------
small="$box" w0=$((right - left + 1)) h0=$((bottom - top + 1))
key F5
away
shot turned
measure turned
[ "${box%%+*}" = "${h0}x${w0}" ] || fail "the turned canvas is $box, not ${h0}x${w0}"
# The block at canvas (20..119, 20..79) lands at (H-80..H-21, 20..119).
is_colour turned $((right - 50)) $((top + 70)) "255 90 0" || fail "the block is not near the top-right"
key ctrl+z
away
box="$small"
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
echo "ok"
