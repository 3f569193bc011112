#!/bin/bash
# The warp of the free transform in the real program (1920 x 1080, fresh
# HOME, 100 %, one start): the key preset binds the warp entry to F11; a
# selected 200 x 200 square is lifted straight into warp mode by F11, which
# shows the eight curves of the mesh and its handles; its top-right corner
# dragged 50 px right with Shift (the left-right mirror for one edit) moves
# the top-left corner 50 px left, Enter writes the picture into the layer,
# and one undo gives the square back. F11 again and Sphere from the bar's
# "Warp:" list bow the square's sides out; Enter writes it, one undo gives
# the square back.
# Usage: e2e_warp.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# Entries 0..129; only the keys this test presses keep one: hide the
# selection outline Ctrl+H (7), undo Ctrl+Z (10), fill Alt+BackSpace (43),
# rectangle selection M (54), 100 % End (62) and warp F11 (129).
home="$work/home"
mkdir -p "$home/Corvendale/Data"
{
  printf '\x82\x00\x00\x00'
  for i in $(seq 0 129); do
    case $i in
      7) printf '\x7b\x2f\xc8\xc8' ;;
      10) printf '\x7b\x41\xc8\xc8' ;;
      43) printf '\x04\x0a\xc8\xc8' ;;
      54) printf '\x34\xc8\xc8\xc8' ;;
      62) printf '\x11\xc8\xc8\xc8' ;;
      129) printf '\x5c\xc8\xc8\xc8' ;;
      *) printf '\xc8\xc8\xc8\xc8' ;;
    esac
  done
} >"$home/Corvendale/Data/prs1.kbd"

key() { for k in "$@"; do hold_key "$k"; done; sleep 0.3; }
plain_shot() {
  key ctrl+h
  away
  sleep 0.5
  shot "$1"
  key ctrl+h
}
# Pixels that differ between two shots over the canvas.
canvas_differing() {
  convert "$work/$1.png" -crop 1300x600+310+240 +repage "$work/$1_c.png"
  convert "$work/$2.png" -crop 1300x600+310+240 +repage "$work/$2_c.png"
  compare -metric AE "$work/$1_c.png" "$work/$2_c.png" null: 2>&1 | awk '{print int($1)}'
}
# The pixels of a screenshot around the square, one "x y r g b" a line.
dump() {  # name
  convert "$work/$1.png" -crop 260x260+830+370 +repage -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 { print $1 + 830, $2 + 370, $3, $4, $5 }' >"$work/$1.txt"
}
# The mesh's inner curves (drawn black and white) cross the orange square
# on its thirds, x = 927 and 993, y = 467 and 533: at 8 of 10 sample points
# along each, a pixel within one of the curve is not orange.
has_mesh() {  # name
  dump "$1"
  awk '{ o[$1 "," $2] = $3 >= 230 && $4 <= 190 && $5 <= 150 && $3 - $5 >= 100 }
      function crossed(x, y, dx, dy,   k) {
        for (k = -1; k <= 1; k++) if (!o[(x + k * dy) "," (y + k * dx)]) return 1
        return 0
      }
      END {
        if (NR < 260 * 260) exit 1
        split("927 993", at, " ")
        for (i = 1; i <= 2; i++) {
          v = 0
          for (t = 410; t <= 590; t += 20) v += crossed(at[i], t, 0, 1)
          if (v < 8) exit 1
        }
        split("467 533", at2, " ")
        for (i = 1; i <= 2; i++) {
          h = 0
          for (t = 870; t <= 1050; t += 20) h += crossed(t, at2[i], 1, 0)
          if (h < 8) exit 1
        }
      }' "$work/$1.txt"
}
# The points of "x,y x,y ..." without a mark (a square with a grey outline,
# r = g = b) within 6 px, in the dump of the screenshot.
unmarked() {  # name points
  awk -v points="$2" '$3 == $4 && $4 == $5 && $3 >= 60 && $3 <= 180 { grey[$1 "," $2] = 1 }
      END {
        n = split(points, p, " ")
        for (i = 1; i <= n; i++) {
          split(p[i], c, ",")
          found = 0
          for (dy = -6; dy <= 6 && !found; dy++)
            for (dx = -6; dx <= 6 && !found; dx++) found = grey[(c[1] + dx) "," (c[2] + dy)]
          if (!found) printf "%s ", p[i]
        }
      }' "$work/$1.txt"
}

echo "start $SECONDS"
start_to_canvas
key End

key m
drag 860 400 1060 600
key alt+BackSpace
plain_shot square
is_orange square 960 500 || fail "the square was not filled: $(pixel square 960 500)"

echo "warp $SECONDS"
key F11
away
until_shot mesh has_mesh mesh || fail "the mesh's inner curves are not shown over the square"
# The four corners and the eight edge handles on the thirds of the sides.
missing=$(unmarked mesh "860,400 927,400 993,400 1060,400 1060,467 1060,533 1060,600 993,600 927,600 860,600 860,533 860,467")
[ -z "$missing" ] || fail "no mark of the mesh at $missing"

echo "mirror $SECONDS"
xdotool mousemove 1060 400; sleep 0.5
drag 1060 400 1110 400 shift
away
mirrored() { is_orange "$1" 818 404 && is_orange "$1" 1100 404; }
until_shot mirrored mirrored mirrored ||
  fail "the mirrored drag did not move both top corners: $(pixel mirrored 818 404), $(pixel mirrored 1100 404)"
key Return
plain_shot applied
is_orange applied 818 404 || fail "the top-left corner was not written 50 px left: $(pixel applied 818 404)"
is_orange applied 1100 404 || fail "the top-right corner was not written 50 px right: $(pixel applied 1100 404)"
is_white applied 845 596 || fail "the bottom-left corner moved: $(pixel applied 845 596)"
is_white applied 1075 596 || fail "the bottom-right corner moved: $(pixel applied 1075 596)"
is_orange applied 863 596 || fail "the bottom-left corner lost its pixels: $(pixel applied 863 596)"
is_orange applied 1056 596 || fail "the bottom-right corner lost its pixels: $(pixel applied 1056 596)"
key ctrl+z
plain_shot undone
[ "$(canvas_differing square undone)" = 0 ] || fail "one undo differs from the square in $(canvas_differing square undone) pixels"

echo "sphere $SECONDS"
key F11
away
until_shot mesh2 has_mesh mesh2 || fail "the second F11 did not show the mesh"
# The bar's "Warp:" list, then its Sphere row.
xdotool mousemove 855 41; sleep 0.3; xdotool mousedown 1; sleep 0.4; xdotool mouseup 1
list_open() { [ "$(pixel "$1" 860 87)" != "$(pixel mesh2 860 87)" ]; }
until_shot presets list_open presets || fail "the Warp list did not open"
xdotool mousemove 860 87; sleep 0.3; xdotool mousedown 1; sleep 0.4; xdotool mouseup 1
away
# Sphere bows every side out by about a fifth of the side: the middle of the
# top edge rises about 40 px, the left edge's middle moves about 40 px left.
bowed() { is_orange "$1" 960 372 && is_orange "$1" 832 500; }
until_shot sphere bowed sphere ||
  fail "Sphere did not bow the square: $(pixel sphere 960 372), $(pixel sphere 832 500)"
key Return
plain_shot sphered
bowed sphered || fail "the bowed square was not written: $(pixel sphered 960 372), $(pixel sphered 832 500)"
key ctrl+z
plain_shot undone2
[ "$(canvas_differing square undone2)" = 0 ] ||
  fail "undoing Sphere differs from the square in $(canvas_differing square undone2) pixels"
close_program
echo "PASS after $SECONDS s"
