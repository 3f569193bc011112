#!/bin/bash
# Strokes with the drawing aids in the real program (1920 x 1080, fresh HOME,
# CORVENDALE_TIMING set so that each stroke logs its frames):
# - symmetry on (mirrored, 5 sectors, 3 inner rings, the axis straight up
#   through the canvas centre): the screenshot taken as the pen lifts shows
#   the stroke and its reflection in the axis whole; the frame rates of the
#   stroke with and without symmetry are printed;
# - the perspective guides shown: a stroke started off the centre keeps to
#   the fan line from the centre through its start while the pointer drifts
#   100 pixels off it;
# - a second start with the default bristle brush: its stroke shows
#   parallel bristle marks (the shade changes across the stroke and holds
#   along it).
# Usage: e2e_aid_strokes.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

key() { xdotool key "$@"; sleep 0.6; }

# A stroke in 30 moves 30 ms apart, then the frame rate it logged.
timed_stroke() {  # x1 y1 x2 y2
  local before i
  before=$(grep -c '^Stroke:' "$work/out")
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  for i in $(seq 0 30); do
    xdotool mousemove $(($1 + ($3 - $1) * i / 30)) $(($2 + ($4 - $2) * i / 30))
    sleep 0.03
  done
  xdotool mouseup 1
}
# The frame rate of the stroke logged after `count` earlier strokes.
stroke_rate() {  # count
  local i line
  for i in $(seq 300); do
    line=$(grep '^Stroke:' "$work/out" | sed -n "$(($1 + 1))p")
    [ -n "$line" ] && break
    sleep 0.1
  done
  [ -n "$line" ] || fail "stroke $(($1 + 1)) logged no frames"
  echo "$line" >&2
  echo "$line" | sed 's/.*(\([0-9.]*\) frames a second).*/\1/'
}

# The keyboard preset binds F11 to the symmetry switch (entry 68) and F2 to
# the perspective guides (32); the other entries up to 77 are left without
# keys, the later ones keep theirs.
home="$work/home"
mkdir -p "$home/Corvendale/Data"
{
  printf '\x4e\x00\x00\x00'
  for i in $(seq 0 77); do
    case $i in
      32) printf '\x53\xc8\xc8\xc8' ;;
      68) printf '\x5c\xc8\xc8\xc8' ;;
      *) printf '\xc8\xc8\xc8\xc8' ;;
    esac
  done
} >"$home/Corvendale/Data/prs1.kbd"

start_program "$home" CORVENDALE_TIMING=1
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas after the splash"
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
away
key End           # the canvas at 100 %
shot page
canvas_centre page || fail "no canvas found"
echo "canvas centre $cx $cy"

# ---- Symmetry ------------------------------------------------------------------
# The stroke without symmetry, far from where the symmetric one's copies go.
timed_stroke $((cx - 560)) $((cy + 200)) $((cx - 410)) $((cy + 300))
off=$(stroke_rate 0)
away
key F11           # symmetry on: centred on the canvas, the axis straight up
sleep 1
x1=$((cx + 60)) y1=$((cy - 220)) x2=$((cx + 210)) y2=$((cy - 70))
timed_stroke "$x1" "$y1" "$x2" "$y2"
shot lifted       # as the pen lifts
on=$(stroke_rate 1)
# Told, not checked: a rate depends on how busy the machine is.
echo "frames a second: $off without symmetry, $on with it"
# The copy keeps up with the stroke: as the pen lifts, wherever the stroke
# is painted at a tenth of its length, so is its reflection in the vertical
# axis (the pencil's line runs along the pointer's path; its grain leaves a
# pale pixel here and there, so a 5 x 5 square is looked at). Once the
# stroke has ended, both halves are whole.
# Paint in the square of the given side around (x, y): a pixel whose red
# stands well above its blue (the default orange, pale where the pencil's
# grain lets the paper through); the axes, the guides' lines and the drawn
# pointer, which lags on the path as the pen lifts, are grey.
paint_near() {  # name x y side
  local h=$(($4 / 2))
  convert "$work/$1.png" -crop "$4x$4+$(($2 - h))+$(($3 - h))" -depth 8 txt:- | grep -v '^#' |
    sed 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/' |
    awk '$1 - $3 >= 50 { found = 1 } END { exit !found }'
}
halves() {  # name, whole (1) or keeping up (0)
  local i x y drawn=0
  for i in 1 2 3 4 5 6 7 8 9; do
    x=$((x1 + (x2 - x1) * i / 10)) y=$((y1 + (y2 - y1) * i / 10))
    if paint_near "$1" "$x" "$y" 5; then
      drawn=$((drawn + 1))
      # The reflection's pixels round the other way: a 9 x 9 square.
      paint_near "$1" $((2 * cx - x)) "$y" 9 ||
        fail "$1: the stroke is painted at ($x, $y), its reflection not at ($((2 * cx - x)), $y)"
    elif [ "$2" = 1 ]; then
      fail "$1: the stroke is not whole at ($x, $y)"
    fi
  done
  # How far the drawing has come as the pen lifts depends on the machine's
  # load: told, not checked; wherever it has come, the reflection has too.
  echo "$1: the stroke and its reflection painted at $drawn of 9 points"
}
halves lifted 0
shot ended
halves ended 1
away
key F11           # symmetry off

# ---- Perspective guides -------------------------------------------------------
key F2            # the guides shown, centred on the canvas
sleep 1
# The fan line from the centre through the start runs at -1/3 (right and
# up); the pointer drifts below it, 100 pixels off at the end.
sx=$((cx + 300)) sy=$((cy - 100))
ex=$((sx + 200)) ey=$((sy + 40))
timed_stroke "$sx" "$sy" "$ex" "$ey"
stroke_rate 2 >/dev/null
away
key F2            # the guides hidden, so their lines leave the screenshot
shot guided
for t in 20 50 80 110 140; do
  # The point t pixels along the line from the start.
  x=$(awk -v t="$t" -v s="$sx" 'BEGIN { printf "%d", s + t * 0.9487 + 0.5 }')
  y=$(awk -v t="$t" -v s="$sy" 'BEGIN { printf "%d", s - t * 0.3162 + 0.5 }')
  paint_near guided "$x" "$y" 5 || fail "the stroke leaves the fan line at $t pixels ($x, $y)"
done
paint_near guided "$ex" "$ey" 5 && fail "the stroke followed the pointer off the line"
paint_near guided $((sx + 100)) $((sy - 12)) 5 && fail "paint between the line and the pointer"
close_program

# ---- Bristles -------------------------------------------------------------------
# Every sketching brush of a fresh library is the bristle brush, painting
# on the CPU.
home="$work/home2"
gpu_painting_home "$home" 0 100204
start_program "$home" CORVENDALE_TIMING=1
wait_window || fail "the window never came up (bristles)"
xset r off
wait_canvas || fail "no white canvas after the splash (bristles)"
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
away
key End
timed_stroke $((cx - 250)) "$cy" $((cx + 250)) "$cy"
stroke_rate 0 >/dev/null
away
shot bristles
# The shades of two columns 60 pixels apart down the stroke's covered rows:
# their spread across the stroke, and how much each row changes along it.
profile() {  # x
  convert "$work/bristles.png" -crop "1x120+$1+$((cy - 60))" -depth 8 txt:- | grep -v '^#' |
    sed 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/' | awk '{ print NR, $1, $2, $3 }'
}
read -r rows across along <<<"$(paste -d' ' <(profile "$cx") <(profile $((cx + 60))) | awk '
  # Covered on both columns: clearly away from the white page.
  $2 + $3 + $4 < 600 && $6 + $7 + $8 < 600 {
    a[n] = 0.299 * $2 + 0.587 * $3 + 0.114 * $4; b[n] = 0.299 * $6 + 0.587 * $7 + 0.114 * $8; n++ }
  END { for (i = 0; i < n; i++) m += a[i]; m /= (n ? n : 1)
        for (i = 0; i < n; i++) { s += (a[i] - m) ^ 2; d += (a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]) }
        printf "%d %.1f %.1f\n", n, sqrt(s / (n ? n : 1)), d / (n ? n : 1) }')"
echo "bristle stroke: $rows rows, spread across $across, change along $along"
[ "$rows" -ge 10 ] || fail "the bristle stroke covers $rows rows"
# A flat band spreads by about nothing; the random places of the bristles
# change the marks from run to run, never by this much.
awk -v a="$across" 'BEGIN { exit !(a > 5) }' || fail "no bristle marks across the stroke ($across)"
awk -v a="$across" -v b="$along" 'BEGIN { exit !(b < a / 2) }' ||
  fail "the marks do not run along the stroke ($along against $across)"
close_program
echo "ok"
