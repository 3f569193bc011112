#!/bin/bash
# The same stroke of the default "Hard round" brush painted by the real
# program (1920 x 1080, no window manager) with GPU painting on and with it
# off in the preferences ("Data/opt.dat"): the two canvases agree within a
# few steps per channel. Then the default "Bristle brush" the same way: its
# bristles are placed apart on the GPU and at random on the CPU, so the two
# bands agree in footprint (intersection over union) and mean colour. Mesa's
# software driver stands in for the graphics card; what this shows is that
# the GPU path paints as the CPU does.
# Usage: e2e_gpu_painting.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
strokes="$build_dir/tests/test_stroke"
library="$build_dir/tools/default_library/home/Corvendale/Brush"
[ -x "$strokes" ] || { echo "missing $strokes"; exit 1; }
[ -d "$library" ] || { echo "missing $library"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

# A home folder with the default library in which every sketching brush is
# the painting brush given (100201 "Hard round", 100204 "Bristle brush"), so
# that a first start selects it wherever its settings place it in the list,
# and GPU painting on (1) or off (0).
make_home() {  # folder, 1|0, brush
  mkdir -p "$1/Corvendale"
  cp -r "$library" "$1/Corvendale/Brush"
  local s="$1/Corvendale/Brush/Settings" n ext
  for n in 100001 100002 100003 100004; do
    for ext in dat cdat; do cp "$s/Painting/$3.$ext" "$s/Sketching/$n.$ext"; done
  done
  CV_GPU_PAINT_HOME="$1" CV_GPU_PAINT="$2" "$strokes" \
    --gtest_filter='GpuPaintingPreference.*' >"$work/helper.log" 2>&1 ||
    { cat "$work/helper.log"; fail "could not write the preferences"; }
  [ -f "$1/Corvendale/Data/opt.dat" ] || fail "no preferences in $1"
}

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

# One start: a straight stroke from x = 700 to END, then the screenshot NAME.
paint() {  # name, 1|0, brush, end, seconds held before the first move, between moves
  home="$work/home$2"
  make_home "$home" "$2" "$3"
  start_program "$home"
  wait_window || fail "the window never came up"
  xset r off
  wait_canvas || fail "no white canvas after the splash"
  away
  xdotool mousemove 700 600
  sleep 0.3
  xdotool mousedown 1
  sleep "$5"
  # Each move is taken before the next comes: moves that arrive faster than
  # the program reads them are merged differently in the two runs, and the
  # stabiliser and the speed dynamics then draw two strokes.
  for x in $(seq 710 20 "$4"); do xdotool mousemove "$x" 600; sleep "$6"; done
  sleep 0.3
  xdotool mouseup 1
  away
  until_shot "$1" is_painted "$1" 1000 600 || fail "no stroke in $1: $(pixel "$1" 1000 600)"
  sleep 1.5
  shot "$1"
  settled "$1" || fail "the stroke in $1 never settled"
  kill "$prog_pid" 2>/dev/null
  wait "$prog_pid" 2>/dev/null
  prog_pid=""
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
# Painted: any channel below 250. The footprints' intersection over union,
# and the mean colours of each footprint.
read -r iou means <<<"$(python3 - "$work/gpu-bristles.png" "$work/cpu-bristles.png" <<'PY'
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
both = either = 0
n, sums = [0, 0], [[0, 0, 0], [0, 0, 0]]
for k in range(0, len(a), 3):
    on = [min(p[k:k + 3]) < 250 for p in (a, b)]
    both += on[0] and on[1]
    either += on[0] or on[1]
    for i, p in enumerate((a, b)):
        if on[i]:
            n[i] += 1
            for c in range(3): sums[i][c] += p[k + c]
gap = max(abs(sums[0][c] / max(n[0], 1) - sums[1][c] / max(n[1], 1)) for c in range(3))
print("%.3f %.1f" % (both / max(either, 1), gap))
PY
)"
awk -v i="$iou" -v m="$means" 'BEGIN { exit !(i >= 0.8 && m <= 10) }' ||
  fail "GPU and CPU bristle strokes differ: footprint overlap $iou, mean colours $means apart"
echo "GPU and CPU bristle strokes agree: footprint overlap $iou, mean colours $means apart"
