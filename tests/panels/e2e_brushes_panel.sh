#!/bin/bash
# The Brushes panel in the real program (1920 x 1080, fresh HOME): a
# right-click on a brush row opens the context menu over the panel, and its
# first item makes a new category: a new folder under "Brush/Settings/",
# and a fifth button on the category strip, which is current and shows an
# empty list. The panel's options popup then puts the strip on the left
# side of the list.
# Usage: e2e_brushes_panel.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

# The panel sits at the top of the left dock column: its strip of category
# buttons from y 90 to 150, the second brush row at y 218.
STRIP=260x50+55+100
differs() {  # a b geometry: the crops differ in more than 200 pixels
  local n
  convert "$work/$1.png" -crop "$3" +repage "$work/crop_a.png" || return 1
  convert "$work/$2.png" -crop "$3" +repage "$work/crop_b.png" || return 1
  n=$(compare -metric AE -fuzz 3% "$work/crop_a.png" "$work/crop_b.png" null: 2>&1 | awk '{printf "%d", $1}')
  [ "${n:-0}" -gt 200 ]
}
categories() { find "$home/Corvendale/Brush/Settings" -mindepth 1 -maxdepth 1 -type d | wc -l; }

start_to_canvas
shot start
before=$(categories)
[ "$before" -ge 1 ] || fail "no categories in the fresh library"

xdotool mousemove 160 218; sleep 0.5; xdotool click 3; sleep 1
until_shot menu differs start menu 100x100+100+20 || fail "the context menu did not open over the panel"

# Item 0, "New category", is the menu's first row, 180 above the pointer.
xdotool mousemove 160 38; sleep 0.5; xdotool click 1; sleep 1
away
for _ in $(seq 40); do [ "$(categories)" -gt "$before" ] && break; sleep 0.5; done
[ "$(categories)" -eq $((before + 1)) ] || fail "categories: $before before, $(categories) after the command"
until_shot after differs start after "$STRIP" || fail "the category strip did not change"
differs menu after 100x100+100+20 || fail "the menu stayed open after its command"

# The caption's options button, then "Categories:" and its first entry,
# "Left": the strip leaves the top and stands beside the list, where the
# list's first rows were.
xdotool mousemove 255 73; sleep 0.5; xdotool click 1; sleep 1
until_shot options differs after options 200x200+230+80 || fail "the options popup did not open"
xdotool mousemove 340 291; sleep 0.5; xdotool click 1; sleep 1
until_shot sides differs options sides 120x60+300+280 || fail "the strip side list did not open"
xdotool mousemove 318 286; sleep 0.5; xdotool click 1; sleep 1
xdotool mousemove 300 200; sleep 0.3; xdotool key Escape; sleep 1
away
until_shot left differs after left 60x22+48+115 || fail "the strip did not move to the left"
close_program
echo "PASS"
