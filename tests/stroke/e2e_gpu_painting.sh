#!/bin/bash
# The same stroke of the default "Hard round" brush painted by the real
# program (1920 x 1080, no window manager) with GPU painting on and with it
# off in the preferences ("Data/opt.dat"): the two canvases agree within a
# few steps per channel. Mesa's software driver stands in for the graphics
# card; what this shows is that the GPU path paints as the CPU does.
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

# A home folder with the default library in which the first brush (the one
# a first start selects) is "Hard round", and GPU painting on (1) or off (0).
make_home() {  # folder, 1|0
  mkdir -p "$1/Corvendale"
  cp -r "$library" "$1/Corvendale/Brush"
  local s="$1/Corvendale/Brush/Settings"
  for ext in dat cdat; do cp "$s/Painting/100201.$ext" "$s/Sketching/100001.$ext"; done
  CV_GPU_PAINT_HOME="$1" CV_GPU_PAINT="$2" "$strokes" \
    --gtest_filter='GpuPaintingPreference.*' >"$work/helper.log" 2>&1 ||
    { cat "$work/helper.log"; fail "could not write the preferences"; }
  [ -f "$1/Corvendale/Data/opt.dat" ] || fail "no preferences in $1"
}

is_painted() { [ "$(pixel "$1" "$2" "$3")" != "255 255 255" ]; }

# One start: a straight stroke across the canvas, then the screenshot NAME.
paint() {  # name, 1|0
  home="$work/home$2"
  make_home "$home" "$2"
  start_program "$home"
  wait_window || fail "the window never came up"
  xset r off
  wait_canvas || fail "no white canvas after the splash"
  away
  xdotool mousemove 700 600
  sleep 0.3
  xdotool mousedown 1
  # Each move is taken before the next comes (100 ms apart): moves that
  # arrive faster than the program reads them are merged differently in the
  # two runs, and the stabiliser and the speed dynamics then draw two strokes.
  for x in $(seq 710 20 1300); do xdotool mousemove "$x" 600; sleep 0.1; done
  sleep 0.3
  xdotool mouseup 1
  away
  until_shot "$1" is_painted "$1" 1000 600 || fail "no stroke in $1: $(pixel "$1" 1000 600)"
  sleep 1.5
  shot "$1"
  kill "$prog_pid" 2>/dev/null
  wait "$prog_pid" 2>/dev/null
  prog_pid=""
}

paint gpu 1
grep -q "GPU painting on" "$work/err" || fail "GPU painting did not come on"
paint cpu 0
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
