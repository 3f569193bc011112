#!/bin/bash
# The hovered-layer highlight in the real program (1920 x 1080, fresh HOME),
# in one program start at 100 %: a 200 x 200 square is filled on the layer
# (rectangle selection F10, fill F11, deselect Ctrl+d from a keyboard
# preset); holding Space+A (the layer pick mode) with the pointer over it
# lays the stripes over exactly the square, and zooming in hides them.
# Usage: e2e_layer_pick.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

key() { for k in "$@"; do hold_chord "$k"; done; sleep 0.3; }
drag() {  # x1 y1 x2 y2
  xdotool mousemove "$1" "$2"; sleep 0.3
  xdotool mousedown 1; sleep 0.2
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6)); sleep 0.05
  done
  xdotool mouseup 1
  away
}
# The box "x1 y1 x2 y2" of the pixels that differ between screenshots A and
# B inside the region GEOMETRY at (X, Y); empty when none do.
diff_box() {  # a b geometry x y
  compare -metric AE "$work/$1.png[$3]" "$work/$2.png[$3]" -compose src -highlight-color white \
    -lowlight-color black "$work/diff.png" 2>/dev/null
  convert "$work/diff.png" -format "%@" info: 2>/dev/null | awk -v ox="$4" -v oy="$5" -F'[x+]' \
    'NF == 4 && $1 > 0 && $1 < 10000 { printf "%d %d %d %d\n", ox + $3, oy + $4, ox + $3 + $1 - 1, oy + $4 + $2 - 1 }'
}

# Entries 0 to 62 from the preset (200 is "no key"): undo 10, redo 12,
# deselect 18, fill 43, pick mode 44 (Space+A), rectangle selection 54,
# 100 % 62.
home="$work/home"
mkdir -p "$home/Corvendale/Data"
python3 - "$home/Corvendale/Data/prs1.kbd" <<'PY'
import struct, sys
chords = {10: (123, 65), 12: (123, 64), 18: (123, 43), 43: (92,), 44: (14, 40), 54: (91,), 62: (17,)}
out = struct.pack('<i', 63)
for i in range(63):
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
sleep 0.5
shot page
canvas_centre page || fail "no canvas found"
echo "canvas centre $cx $cy"

# The square, 200 x 200 around the canvas's centre.
x1=$((cx - 100)) y1=$((cy - 100)) x2=$((cx + 100)) y2=$((cy + 100))
key F10
drag "$x1" "$y1" "$x2" "$y2"
key F11
key ctrl+d
filled() { ! painted_near "$1" $((x1 - 4)) "$cy" && painted_near "$1" $((x1 + 4)) "$cy" &&
  painted_near "$1" $((x2 - 4)) $((y2 - 4)) && ! painted_near "$1" $((x2 + 4)) $((y2 + 4)); }
until_shot square filled square || fail "the square was not filled"

# The pointer over the square, the pick mode held: the stripes come (within
# a second on an idle machine; the sanitized build on a busy one may take
# longer, so up to ten) and cover the square and nothing else of the canvas
# around it.
xdotool mousemove $((cx + 60)) $((cy + 60))
sleep 0.6
shot before
xdotool keydown space keydown a
region="400x400+$((cx - 200))+$((cy - 200))"
# Striped: the square's left half (clear of the pointer) has changed.
left_half="90x190+$((x1 + 5))+$((y1 + 5))"
start=$(date +%s.%N)
for _ in $(seq 50); do
  sleep 0.2
  shot striped
  [ "$(compare -metric AE "$work/before.png[$left_half]" "$work/striped.png[$left_half]" null: 2>&1)" != 0 ] && break
done
echo "stripes after $(echo "$(date +%s.%N) - $start" | bc) s"
box=$(diff_box before striped "$region" $((cx - 200)) $((cy - 200)))
echo "stripes over: $box"
[ -n "$box" ] || { xdotool keyup a keyup space; fail "no stripes over the square"; }
read -r bx1 by1 bx2 by2 <<<"$box"
inside() { [ "$1" -ge $(($2 - 2)) ] && [ "$1" -le $(($2 + 2)) ]; }
inside "$bx1" "$x1" && inside "$by1" "$y1" && inside "$bx2" "$x2" && inside "$by2" "$y2" ||
  { xdotool keyup a keyup space; fail "the stripes cover $box, not the square $x1 $y1 $x2 $y2"; }

# Zooming in (the wheel, the pick mode still held) hides them.
xdotool click 4
sleep 1
shot zoomed
xdotool keyup a keyup space
# Left of and above the pointer the square is one colour again.
plain="80x80+$((cx - 60))+$((cy - 40))"
[ "$(convert "$work/zoomed.png[$plain]" -format "%k" info:)" = 1 ] ||
  fail "stripes still show after zooming in"
close_program
echo "ok"
