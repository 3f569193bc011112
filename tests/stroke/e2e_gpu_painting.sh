#!/bin/bash
# GPU painting in the real program (1920 x 1080, no window manager), switched
# on and off in the preferences ("Data/opt.dat"): with it on, the default
# "Hard round", "Bristle brush", "Colour mixing" and "Blur" brushes paint
# through the GPU where the pointer went, the last two smearing a band's
# edge; with it off the program paints on the CPU. Mesa's software driver
# stands in for the graphics card. Whether the two engines paint the same
# pixels is checked in-process (tests/stroke/test_gpu_*.cpp), on points fed
# whole and fixed seeds: here the pointer's timing is each run's own, and
# the stabiliser follows the clock, so two runs never get the same stroke.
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
  start_program "$home" CORVENDALE_GPU_ON_SOFTWARE_GL=1
  wait_window || fail "the window never came up"
  xset r off
  wait_canvas || fail "no white canvas after the splash"
  away
  shot "$1-blank"
  drag_line 600 "$4" "$5" "$6"
  until_shot "$1" is_painted "$1" 1000 600 || fail "no stroke in $1: $(pixel "$1" 1000 600)"
  sleep 1.5
  shot "$1"
  settled "$1" || fail "the stroke in $1 never settled"
  if [ -n "${7:-}" ]; then
    mv "$work/$1.png" "$work/$1-under.png"
    xdotool mousemove 160 656 click 1
    sleep 0.5
    away
    drag_line 585 1200 0.5 0.2 800 4
    until_changed "$1" "$1-under" 700x200+650+500 || fail "the second brush changed nothing in $1"
    sleep 1.5
    shot "$1"
    settled "$1" || fail "the second stroke in $1 never settled"
  fi
}

# The navigator's picture and the first layer's thumbnail (right column of
# the default layout) show the stroke once the pen is lifted: some of their
# pixels changed since the screenshot of the blank canvas. The panels draw
# again after the stroke is merged, which on a busy machine comes a frame
# or more after the band looks settled: screenshots are taken until both
# show it, for up to 20 seconds.
NAVIGATOR=270x175+1635+395
THUMBNAIL=36x20+1661+761
panel_changes() {  # name, geometry
  compare -fuzz 2% -metric AE "$work/$1-panels.png[$2]" "$work/$1-blank.png[$2]" null: 2>&1 | sed 's/ .*//'
}
panels_changed() {  # name-panels
  local name=${1%-panels}
  [ "$(panel_changes "$name" $NAVIGATOR)" -ge 40 ] && [ "$(panel_changes "$name" $THUMBNAIL)" -ge 5 ]
}
panels_show() {  # name
  until_shot "$1-panels" panels_changed "$1-panels" ||
    fail "the panels do not show the stroke in $1: $(panel_changes "$1" $NAVIGATOR) pixels of the navigator changed, $(panel_changes "$1" $THUMBNAIL) of the thumbnail"
}

# The number of pixels in the region 700x200+650+500 that differ by more
# than 2 % between two screenshots.
changed_pixels() {  # name, ref
  compare -fuzz 2% -metric AE "$work/$1.png[700x200+650+500]" "$work/$2.png[700x200+650+500]" \
    null: 2>&1 | sed 's/ .*//'
}

paint gpu 1 100201 1300 0 0.1
grep -q "GPU painting on" "$work/err" || fail "GPU painting did not come on"
panels_show gpu
paint cpu 0 100201 1300 0 0.1
grep -q "GPU painting on" "$work/err" && fail "GPU painting came on though the preferences said off"
panels_show cpu
# The stroke is there, in both: its middle painted, the canvas above it white.
is_painted gpu 1000 600 && is_painted cpu 1000 600 || fail "a stroke is missing"
is_white gpu 1000 530 && is_white cpu 1000 530 || fail "paint above the stroke"
echo "The hard round brush paints with GPU painting on and off"
echo "The navigator and the layer thumbnail show the stroke with GPU painting on and off"

# The bristle brush's size follows the pressure, which the stabiliser ramps
# up by the clock: the pointer rests two seconds after the press, and the
# moves come slowly enough for the software driver's bristle dabs.
paint gpu-bristles 1 100204 1110 2 0.9
grep -q "GPU painting on" "$work/err" || fail "GPU painting did not come on"
is_painted gpu-bristles 900 600 || fail "the bristle stroke is missing"
is_white gpu-bristles 900 530 || fail "paint above the bristle stroke"
echo "The bristle brush paints with GPU painting on"

# The default "Colour mixing" brush and the default "Blur" brush dragged
# along the top edge of a "Hard round" band: each carries the band's paint
# over a stretch of it. A brush that lost its stroke, or painted its main
# colour flat instead of picking up, changes too few pixels or none.
# The band looking settled is no proof that the second stroke is done: on a
# busy machine its frames may come more than a second apart. Screenshots
# are taken until the count is reached, for up to 30 seconds.
smeared() {  # name, least changed pixels
  [ "$(changed_pixels "$1" "$1-under")" -ge "$2" ]
}
mixing_row() {  # name, second brush, least changed pixels
  local n i
  paint "gpu-$1" 1 100201 1300 0 0.1 "$2"
  grep -q "GPU painting on" "$work/err" || fail "GPU painting did not come on"
  for i in $(seq 60); do
    smeared "gpu-$1" "$3" && break
    sleep 0.5
    shot "gpu-$1"
  done
  n=$(changed_pixels "gpu-$1" "gpu-$1-under")
  [ "$n" -ge "$3" ] || fail "the $1 brush changed only $n pixels of the band"
  echo "The $1 brush smears the band with GPU painting on: $n pixels changed"
}
mixing_row mixing Painting/100205 10000
mixing_row blur Blending/100301 2000
close_program

# Without the test's permission the software renderer paints on the CPU,
# though the preferences ask for the GPU, and says why.
home="$work/home-software"
gpu_painting_home "$home" 1 100201
start_program "$home"
wait_window || fail "the window never came up on the software renderer"
wait_canvas || fail "no white canvas after the splash on the software renderer"
grep -q "draws in software" "$work/err" || fail "no word of the software renderer"
grep -q "GPU painting on" "$work/err" && fail "GPU painting came on on the software renderer"
echo "On the software renderer the program paints on the CPU"
close_program
