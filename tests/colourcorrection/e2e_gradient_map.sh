#!/bin/bash
# The gradient-map page of colour correction in the real program (1920 x
# 1080, fresh HOME): its menu's "new gradient" adds a gradient to the page's
# list and stores it in "Gradients/" at once, as the gradients panel does;
# after closing and starting again the gradient is still there (the file
# is read back, and the page's list is one row longer than at the start).
# A keyboard preset gives colour correction F9.
# Usage: e2e_gradient_map.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

home="$work/home"
mkdir -p "$home/Corvendale/Data"
{
  printf '\x53\x00\x00\x00'
  for i in $(seq 0 82); do
    case $i in
      82) printf '\x5a\xc8\xc8\xc8' ;;  # colour correction: F9
      *) printf '\xc8\xc8\xc8\xc8' ;;
    esac
  done
} >"$home/Corvendale/Data/prs1.kbd"

# Window 58 stands at the right edge; its tabs run along y 268.
opened() { [ "$(pixel "$1" 1520 250)" != "$(pixel painted 1520 250)" ]; }
closed() { ! opened "$1"; }
gradients() { ls "$home/Corvendale/Gradients/" | grep -c '\.dat$'; }
open_map_page() {  # name
  hold_key F9
  until_shot "$1_open" opened "$1_open" || fail "the correction windows did not open ($1)"
  for _ in $(seq 240); do [ -s "$home/Corvendale/Data/rgbtables.dat" ] && break; sleep 0.5; done
  sleep 1
  xdotool mousemove 1699 268 click 1   # the gradient-map tab
  sleep 1.5
  away
  shot "$1"
}

start_program "$home"
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas after the splash"
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
away
line_stroke 700 400 1200 400 20 0.2
away
shot painted

open_map_page page
before=$(gradients)
echo "gradient files at the start: $before"
# A right press on the page opens its menu at the pointer; the first entry
# makes a new gradient.
xdotool mousemove 1750 420; sleep 0.3
xdotool mousedown 3; sleep 0.15; xdotool mouseup 3
sleep 1.5
shot menu
[ "$(pixel menu 1700 435)" != "$(pixel page 1700 435)" ] || fail "no gradient menu"
xdotool mousemove 1700 435; sleep 0.3
xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
sleep 1.5
away
shot added
# The list's row of swatches is one longer: the new one stands after the
# installed gradients, where the list was empty before.
new_swatch=(1811 508)
[ "$(pixel added "${new_swatch[@]}")" != "$(pixel page "${new_swatch[@]}")" ] || fail "no new swatch in the list"
for _ in $(seq 20); do [ "$(gradients)" -gt "$before" ] && break; sleep 0.5; done
after=$(gradients)
echo "gradient files after new: $after"
[ "$after" = $((before + 1)) ] || fail "the new gradient wrote no file ($before, then $after)"
new=$(ls -t "$home/Corvendale/Gradients/" | head -n1)
hold_key Escape
until_shot closed1 closed closed1 || fail "Escape did not close the correction"
close_program

start_program "$home"
wait_window || fail "the window did not come up again"
wait_canvas || fail "no canvas after the restart"
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
away
[ -s "$home/Corvendale/Gradients/$new" ] || fail "the new gradient's file $new is gone after the restart"
[ "$(gradients)" = "$after" ] || fail "the gradient files changed at the restart"
open_map_page again
[ "$(pixel again "${new_swatch[@]}")" = "$(pixel added "${new_swatch[@]}")" ] || fail "the list lost the new gradient after the restart"
hold_key Escape
until_shot closed2 closed closed2 || fail "Escape did not close the correction again"
close_program
echo "PASS"
