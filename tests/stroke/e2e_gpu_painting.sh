#!/bin/bash
# The same stroke of the default "Hard round" brush painted by the real
# program (1920 x 1080, no window manager) with GPU painting on and with it
# off in the preferences ("Data/opt.dat"): the two canvases agree within a
# few steps per channel. Then the default "Bristle brush" the same way: its
# bristles are placed apart on the GPU and at random on the CPU, so the two
# bands agree in footprint (intersection over union) and mean colour. Last
# the default "Colour mixing" and "Blur" brushes smear a band's edge. Mesa's
# software driver stands in for the graphics card; what this shows is that
# the GPU path paints as the CPU does.
# Usage: e2e_gpu_painting.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

is_painted() { [ "$(pixel "$1" "$2" "$3")" != "255 255 255" ]; }

# The band's region unchanged over a second: the program has drawn every
# dab of the stroke (the software driver's bristle dabs trail the pointer).
settled() {  # name
  local i
  for i in $(seq 40); do
    sleep 1
    shot "$1-next"
    [ "$(compare -metric AE "$work/$1.png[700x200+650+500]" "$work/$1-next.png[700x200+650+500]" \
      null: 2>&1)" = 0 ] && return 0
    mv "$work/$1-next.png" "$work/$1.png"
  done
  return 1
}

# A straight stroke at height Y from x = 700 (or FROM) to END, starting
# with CREEP moves of one pixel.
drag_line() {  # y, end, seconds held before the first move, between moves[, from, creep]
  local x
  xdotool mousemove "${5:-700}" "$1"
  sleep 0.3
  xdotool mousedown 1
  sleep "$3"
  # The stabiliser gives the stroke one point per turn it reads a move in, so
  # how far apart the first points fall depends on how busy the machine is.
  # A blending brush carries its picture from dab to dab only from the
  # stroke's third point on: slow one-pixel moves put that point at the same
  # place in every run.
  for x in $(seq 1 "${6:-0}"); do xdotool mousemove $((${5:-700} + x)) "$1"; sleep 0.3; done
  # Each move is taken before the next comes: moves that arrive faster than
  # the program reads them are merged differently in the two runs, and the
  # stabiliser and the speed dynamics then draw two strokes.
  for x in $(seq $((${5:-700} + 10)) 20 "$2"); do xdotool mousemove "$x" "$1"; sleep "$4"; done
  sleep 0.3
  xdotool mouseup 1
  away
}

# One start: a straight stroke from x = 700 to END at y 600, then the
# screenshot NAME. With a second brush, that stroke's band is the
# screenshot NAME-under, and the second brush (the list's second row) then
# drags along the band's top edge, from x 800 to 1200 at y 585. The start
# before is killed, not closed: closed, it would write its brushes and
# settings into the home, which the next start there reads in place of the
# set-up the home was made with. The last start is closed.
paint() {  # name, 1|0, brush, end, seconds held before the first move, between moves[, second brush]
  if [ -n "$prog_pid" ]; then
    kill "$prog_pid" 2>/dev/null
    wait "$prog_pid" 2>/dev/null
    prog_pid=""
  fi
  home="$work/home$2"
  gpu_painting_home "$home" "$2" "$3" "${7:-}"
  start_program "$home"
  wait_window || fail "the window never came up"
  xset r off
  wait_canvas || fail "no white canvas after the splash"
  away
  drag_line 600 "$4" "$5" "$6"
  until_shot "$1" is_painted "$1" 1000 600 || fail "no stroke in $1: $(pixel "$1" 1000 600)"
  sleep 1.5
  shot "$1"
  settled "$1" || fail "the stroke in $1 never settled"
  if [ -n "${7:-}" ]; then
    mv "$work/$1.png" "$work/$1-under.png"
    xdotool mousemove 160 209 click 1
    sleep 0.5
    away
    drag_line 585 1200 0.5 0.2 800 4
    until_changed "$1" "$1-under" 700x200+650+500 || fail "the second brush changed nothing in $1"
    sleep 1.5
    shot "$1"
    settled "$1" || fail "the second stroke in $1 never settled"
  fi
}

# How two screenshots' strokes agree in the region 700x200+650+500: the
# painted footprints' intersection over union, how far apart the mean
# colours of the two footprints are (the largest channel's gap, of 255), the
# same for the mean colours of the box round the footprints' union, and the
# smaller footprint's size in pixels.
# Painted: a channel more than 5 from white, or, given a screenshot of each
# run from before the stroke, from that.
agreement() {  # gpu, cpu[, gpu-before, cpu-before]
  python3 - "$work/$1.png" "$work/$2.png" ${3:+"$work/$3.png" "$work/$4.png"} <<'PY'
import subprocess, sys
def pixels(path):
    ppm = subprocess.run(["convert", path, "-crop", "700x200+650+500", "+repage", "-depth", "8",
                          "ppm:-"], capture_output=True, check=True).stdout
    # Binary PPM: "P6", width, height, 255, one whitespace byte, then the pixels.
    fields, at = [], 0
    while len(fields) < 4:
        while ppm[at:at + 1].isspace(): at += 1
        start = at
        while not ppm[at:at + 1].isspace(): at += 1
        fields.append(ppm[start:at])
    return ppm[at + 1:]
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
if len(sys.argv) > 3: before = pixels(sys.argv[3]), pixels(sys.argv[4])
else: before = bytes([255]) * len(a), bytes([255]) * len(b)
both = either = 0
box = []
n, sums = [0, 0], [[0, 0, 0], [0, 0, 0]]
for k in range(0, len(a), 3):
    on = [max(abs(p[k + c] - q[k + c]) for c in range(3)) > 5 for p, q in zip((a, b), before)]
    both += on[0] and on[1]
    if on[0] or on[1]:
        either += 1
        box.append(k)
    for i, p in enumerate((a, b)):
        if on[i]:
            n[i] += 1
            for c in range(3): sums[i][c] += p[k + c]
gap = max(abs(sums[0][c] / max(n[0], 1) - sums[1][c] / max(n[1], 1)) for c in range(3))
# The mean colours over the box round the footprints' union: no pixel's
# colour moves it in or out, as it does a footprint's pale rim.
cols = [k // 3 % 700 for k in box]
rows = [k // 2100 for k in box]
inside = [(y * 700 + x) * 3 for y in range(min(rows, default=0), max(rows, default=-1) + 1)
          for x in range(min(cols, default=0), max(cols, default=-1) + 1)]
boxgap = max(abs(sum(a[k + c] - b[k + c] for k in inside)) / max(len(inside), 1) for c in range(3))
print("%.3f %.1f %.1f %d" % (both / max(either, 1), gap, boxgap, min(n)))
PY
}

paint gpu 1 100201 1300 0 0.1
grep -q "GPU painting on" "$work/err" || fail "GPU painting did not come on"
paint cpu 0 100201 1300 0 0.1
grep -q "GPU painting on" "$work/err" && fail "GPU painting came on though the preferences said off"

# The middle of the stroke's band, compared channel by channel. Its ends
# are left out: the brush's stabiliser follows the clock, and the two runs
# end their strokes at slightly different points.
# The peak is taken inside the stroke, its rim rows left out: where the
# stroke's edge crosses a pixel row the two runs' dabs, placed by the clock,
# can differ by a fraction of a pixel (seen up to 30 levels on one row).
# The mean covers the whole band.
crop() {
  convert "$work/$1.png" -crop 400x80+800+560 +repage "$work/$1-band.png"
  convert "$work/$1.png" -crop 400x30+800+585 +repage "$work/$1-core.png"
}
crop gpu
crop cpu
peak=$(compare -metric PAE "$work/gpu-core.png" "$work/cpu-core.png" null: 2>&1 | sed 's/ .*//')
mean=$(compare -metric MAE "$work/gpu-band.png" "$work/cpu-band.png" null: 2>&1 | sed 's/ .*//')
# The stroke is there: its middle is painted in both, the canvas above it white.
is_painted gpu 1000 600 && is_painted cpu 1000 600 || fail "a stroke is missing"
is_white gpu 1000 530 && is_white cpu 1000 530 || fail "paint above the stroke"
awk -v p="$peak" -v m="$mean" 'BEGIN { exit !(p <= 3 * 257 && m <= 0.5 * 257) }' ||
  fail "GPU and CPU strokes differ: peak $peak, mean $mean (of 65535)"
echo "GPU and CPU strokes agree: peak $peak, mean $mean (of 65535)"

# The bristle brush's size follows the pressure, which the stabiliser ramps
# up by the clock: the pointer rests two seconds after the press, and the
# moves come slowly enough for the software driver's bristle dabs.
paint gpu-bristles 1 100204 1110 2 0.9
grep -q "GPU painting on" "$work/err" || fail "GPU painting did not come on"
paint cpu-bristles 0 100204 1110 2 0.9
is_painted gpu-bristles 900 600 && is_painted cpu-bristles 900 600 || fail "a bristle stroke is missing"
read -r iou means _ <<<"$(agreement gpu-bristles cpu-bristles)"
awk -v i="$iou" -v m="$means" 'BEGIN { exit !(i >= 0.8 && m <= 10) }' ||
  fail "GPU and CPU bristle strokes differ: footprint overlap $iou, mean colours $means apart"
echo "GPU and CPU bristle strokes agree: footprint overlap $iou, mean colours $means apart"

# The default "Colour mixing" brush and the default "Blur" brush dragged
# along the top edge of a "Hard round" band: each carries the band's paint
# into the white above it. The GPU and the CPU pick up and blur alike, but
# the pointer's timing is each run's own, so the two smears agree in what
# they touched and in their colour, not pixel for pixel.
mixing_row() {  # name, second brush, least footprint, most colour difference
  paint "gpu-$1" 1 100201 1300 0 0.1 "$2"
  grep -q "GPU painting on" "$work/err" || fail "GPU painting did not come on"
  paint "cpu-$1" 0 100201 1300 0 0.1 "$2"
  read -r iou _ means size <<<"$(agreement "gpu-$1" "cpu-$1" "gpu-$1-under" "cpu-$1-under")"
  # A brush that lost its stroke on one side (or its pick-up, leaving the
  # main colour where the smear should be) fails the size or the colours.
  # Repeated runs, also on two cores, measure overlaps above 0.98 and box
  # colours within 1: the bounds leave room for the pointer's timing and
  # stay within the in-process bounds.
  awk -v i="$iou" -v m="$means" -v n="$size" -v least="$3" -v most="$4" \
    'BEGIN { exit !(n >= least && i >= 0.9 && m <= most) }' ||
    fail "GPU and CPU $1 strokes differ: footprint overlap $iou, mean colours $means apart, smaller footprint $size pixels"
  echo "GPU and CPU $1 strokes agree: footprint overlap $iou, mean colours $means apart, smaller footprint $size pixels"
}
mixing_row mixing Painting/100205 10000 3
mixing_row blur Blending/100301 2000 4
close_program
