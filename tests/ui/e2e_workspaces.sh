#!/bin/bash
# Workspaces in the real program (1920 x 1080, fresh HOME): the first start
# shows the default painting layout (tools at the left edge, brush settings over
# brushes beside them, colour picker, navigator and layers at the
# right edge, the canvas free between them); the navigator dragged out of
# its column floats and is still there after a restart; dragged onto the
# right column it docks again; F7 shows workspace 3 with its tab packs and
# F5 brings workspace 1 back as it was left.
# Usage: e2e_workspaces.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

# Some pixel of the box (w h x y) is light: caption text, for instance.
lit() {  # name w h x y
  local m
  m=$(convert "$work/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format "%[fx:maxima]" info:)
  awk -v m="$m" 'BEGIN { exit !(m > 0.55) }'
}
drag() {  # x1 y1 x2 y2
  xdotool mousemove "$1" "$2"; sleep 0.3
  xdotool mousedown 1; sleep 0.2
  for s in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $(($1 + ($3 - $1) * s / 10)) $(($2 + ($4 - $2) * s / 10)); sleep 0.05
  done
  sleep 0.3; xdotool mouseup 1; sleep 1
}
# The navigator dropped at (600, 700): its caption and the dark band above its
# preview (the preview itself shows the white page).
navigator_at() {  # name
  ! is_white "$1" 650 704 && ! is_white "$1" 650 720
}
# The layout 1 picture: captions where the columns put them, canvas free.
layout1() {  # name
  lit "$1" 70 14 50 66 || fail "$1: no Brush caption at the top of the second left column"
  lit "$1" 70 14 1628 66 || fail "$1: no colour picker caption at the top of the right column"
  is_white "$1" 320 540 || fail "$1: the canvas does not start beside the left columns"
  is_white "$1" 1600 540 || fail "$1: the canvas does not reach the right column"
  ! is_white "$1" 1714 1042 || fail "$1: nothing in the right column"
  ! is_white "$1" 150 540 || fail "$1: nothing in the left columns"
}

start_to_canvas
sleep 1
shot first
layout1 first
# The right column holds two more captions below the picker: rows of text
# at its left edge, apart from the picker's.
rows=$(convert "$work/first.png" -crop 60x1000+1634+80 +repage -colorspace Gray -threshold 55% -scale 1x1000! -depth 8 txt:- |
  awk -F'[,:]' '/^[0-9]/ { on = ($0 !~ /gray\(0\)|#000000|black/); if (on && !prev) n++; prev = on } END { print n + 0 }')
[ "$rows" -ge 2 ] || fail "the right column shows $rows captions below the colour picker"

# ---- The navigator dragged out floats, and stays after a restart ---------------
# Below the colour panel, whose zoom button lights its bottom left corner.
nav_y=$(convert "$work/first.png" -crop 60x1000+1634+80 +repage -colorspace Gray -threshold 55% -scale 1x1000! -depth 8 txt:- |
  awk -F'[,:]' '/^0,[0-9]/ { y = $2 + 80; on = ($0 !~ /gray\(0\)|#000000|black/); if (on && !prev && y > 350) { print y; exit } prev = on }')
[ -n "$nav_y" ] || fail "no navigator caption found"
drag 1700 "$nav_y" 600 700
away
shot floating
navigator_at floating || fail "the navigator dragged onto the canvas does not show there"
close_program
[ -f "$home/Corvendale/Data/Workspace/1/wnds.dat" ] || fail "no wnds.dat after closing"

start_program "$home"
wait_window || fail "the window never came up again"
wait_canvas || fail "no canvas after the restart"
away
sleep 1
shot restarted
navigator_at restarted || fail "the moved navigator did not come back after the restart"

# ---- Dragged onto the right column it docks ---------------------------------------
drag 580 705 1700 960
away
shot docked
is_white docked 650 704 || fail "the navigator did not leave the canvas when dropped on the right column"
! is_white docked 1714 1042 || fail "the right column is empty after the drop"

# ---- Workspace 3, then workspace 1 as it was left ------------------------------------
xdotool key F7
sleep 2
away
shot ws3
! cmp -s "$work/docked.png" "$work/ws3.png" || fail "F7 changed nothing"
is_white ws3 960 540 || fail "workspace 3 covers the canvas"
xdotool key F5
sleep 2
away
shot ws1
layout1 ws1
is_white ws1 650 704 || fail "workspace 1 did not come back as it was left"
close_program
echo "PASS"
