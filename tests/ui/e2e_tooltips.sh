#!/bin/bash
# Tooltips in the real program (1920 x 1080, no window manager): the pointer
# resting on the Layers panel's new-layer button shows the button's tip in a
# pale yellow box beside it after a second; Return then starts giving its
# command a new shortcut (the box turns light red), and a click on the File
# title ends that and still opens the File menu; the pointer moving on hides
# the tip.
# Usage: e2e_tooltips.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# How many pixels of the tip box's colour (255, 243, 188, or the colour
# given) a screenshot holds in the rectangle (w x h + x + y).
tip_pixels() {
  local c=${3:-rgb(255,243,188)}
  convert "$work/$1.png" -crop "$2" +repage -fill black +opaque "$c" \
    -fill white -opaque "$c" -format "%[fx:round(mean*w*h)]" info:
}

start_to_canvas
shot before
[ "$(tip_pixels before 900x480+1020+600)" -eq 0 ] || fail "a tip shows before the pointer rests anywhere"

# Rest on the new-layer button at the bottom left of the docked Layers panel
# (its tip is the file's "New layer").
xdotool mousemove 1634 1062
sleep 0.3
xdotool mousemove 1635 1062
shown=""
for _ in $(seq 40); do
  sleep 0.5
  shot resting
  [ "$(tip_pixels resting 900x480+1020+600)" -gt 500 ] && { shown=yes; break; }
done
[ -n "$shown" ] || fail "no tip box after resting on the new-layer button"
grep -q "#009#001#003#New layer#" "$data/Tooltips/t-English.txt" || fail "the tip file lost the button's text"

# Return starts the assignment; a click elsewhere ends it and arrives.
shot menu_closed
xdotool key Return
waiting=""
for _ in $(seq 20); do
  sleep 0.5
  shot waiting
  [ "$(tip_pixels waiting 900x480+1020+600 "rgb(255,131,131)")" -gt 500 ] && { waiting=yes; break; }
done
[ -n "$waiting" ] || fail "Return over the tip did not start a shortcut assignment"
xdotool mousemove 25 10
sleep 0.3
xdotool click 1
until_changed file_open menu_closed 150x200+10+30 ||
  fail "the click during the assignment did not open the File menu"
xdotool key Escape
sleep 0.5

# Moving on to the canvas hides it.
xdotool mousemove 960 540
sleep 1
shot moved
[ "$(tip_pixels moved 900x480+1020+600)" -eq 0 ] || fail "the tip stays after the pointer moved on"
close_program
echo "PASS"
