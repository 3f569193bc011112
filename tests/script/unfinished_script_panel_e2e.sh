#!/bin/bash
# The Script panel in the real program (1920 x 1080, fresh HOME), in one
# program start. A keyboard preset written before the start gives the Script
# panel F8 and a new layer F7 (with undo, brush tool, deselect, fill and the
# rectangle selection at their usual chords). Recorded: two strokes, a new
# layer, a stroke on it, a rectangle filled with Alt+Backspace, Ctrl+D. The
# panel's save goes through the save dialog: the file begins with int32 247.
# With "create canvas" on, rewind and play make a new document that ends
# equal to the original (switching back with Ctrl+Tab).
# Usage: unfinished_script_panel_e2e.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

home="$work/home"
mkdir -p "$home/Corvendale/Data"
{
  printf '\x6b\x00\x00\x00'
  for i in $(seq 0 106); do
    case $i in
      10) printf '\x7b\x41\xc8\xc8' ;;   # undo: Ctrl+Z
      13) printf '\x29\xc8\xc8\xc8' ;;   # brush tool: B
      18) printf '\x7b\x2b\xc8\xc8' ;;   # deselect: Ctrl+D
      43) printf '\x04\x0a\xc8\xc8' ;;   # fill: Alt+Backspace
      51) printf '\x58\xc8\xc8\xc8' ;;   # new layer: F7
      54) printf '\x34\xc8\xc8\xc8' ;;   # rectangle selection: M
      106) printf '\x59\xc8\xc8\xc8' ;;  # Script panel: F8
      *) printf '\xc8\xc8\xc8\xc8' ;;
    esac
  done
} >"$home/Corvendale/Data/prs1.kbd"

# The panel opens at (306, 200), 220 wide: 155 high without a script, 340
# with one. Its bottom row of 18-pixel buttons lies 8 pixels above the
# bottom; open and save sit at the right.
short_row=338
tall_row=523
record_x=323 stop_x=346 play_x=369 rewind_x=438 save_x=509
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.5; }
# The canvas part of two screenshots (right of the panel) is the same.
same_canvas() {
  convert "$work/$1.png" -crop 900x640+600+200 +repage "$work/c1.png"
  convert "$work/$2.png" -crop 900x640+600+200 +repage "$work/c2.png"
  [ "$(compare -metric AE "$work/c1.png" "$work/c2.png" null: 2>&1)" = "0" ]
}
differs() { [ "$(pixel "$1" "$2" "$3")" != "$(pixel before "$2" "$3")" ]; }
tall() { differs "$1" 320 500; }

start_to_canvas
shot before
hold_key F8
until_shot panel differs panel 400 330 || fail "the Script panel did not open"

click "$record_x" "$short_row"
line_stroke 700 300 1400 350 20 1
line_stroke 700 450 1400 500 20 1
hold_key F7
sleep 1
line_stroke 700 600 1400 650 20 1
hold_key m
xdotool mousemove 900 700 mousedown 1
for x in 950 1000 1050 1100; do xdotool mousemove "$x" $((700 + (x - 900) / 2)); sleep 0.05; done
xdotool mouseup 1
sleep 1
xdotool keydown alt key BackSpace keyup alt
sleep 1
xdotool key ctrl+d
sleep 1
hold_key b
click "$stop_x" "$short_row"
until_shot recorded tall recorded || fail "stopping left no script in the panel"
away
shot original
painted_near original 1050 325 || fail "the first stroke is missing"
painted_near original 1000 740 || fail "the filled rectangle is missing"

# Save through the panel and the save dialog.
click "$save_x" "$tall_row"
box=""
for _ in $(seq 100); do box=$(find_box) && break; sleep 0.2; done
[ -n "$box" ] || fail "no save dialog"
sleep 0.5
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key ctrl+a
xdotool type --delay 20 "$work/drawing"
xdotool key Return
for _ in $(seq 50); do [ -s "$work/drawing.cvnscript" ] && break; sleep 0.2; done
[ -s "$work/drawing.cvnscript" ] || fail "no drawing.cvnscript: $(ls "$work")"
[ "$(od -An -tu4 -N4 "$work/drawing.cvnscript" | tr -d ' ')" = "247" ] || fail "the file does not begin with 247"

# With "create canvas" on, rewind and play onto a new document.
sleep 1
click 320 371
click "$rewind_x" "$tall_row"
click "$play_x" "$tall_row"
away
played=0
for _ in $(seq 40); do
  sleep 1
  shot played
  same_canvas original played && { played=1; break; }
done
[ "$played" = 1 ] || fail "the replayed canvas never equalled the original"
xdotool key ctrl+Tab
sleep 2
shot switched
same_canvas played switched || fail "the original and the replay differ"
close_program
echo "PASS"
