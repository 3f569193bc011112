#!/bin/bash
# The first start on a 1366 x 768 screen (fresh HOME) shows the default
# painting layout fitted to it: both left columns and the right column in
# place, the canvas free between them. The program killed while a workspace
# switch writes the layout starts again with a loadable layout: no message
# about a damaged file, the columns in place.
# Usage: e2e_workspaces_small.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1366x768

lit() {  # name w h x y: some pixel of the box is light
  local m
  m=$(convert "$work/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format "%[fx:maxima]" info:)
  awk -v m="$m" 'BEGIN { exit !(m > 0.55) }'
}
columns() {  # name
  lit "$1" 70 14 50 66 || fail "$1: no Brushes caption at the top of the second left column"
  lit "$1" 70 14 1074 66 || fail "$1: no colour picker caption at the top of the right column"
  is_white "$1" 320 400 || fail "$1: the canvas does not start beside the left columns"
  is_white "$1" 1050 400 || fail "$1: the canvas does not reach the right column"
  ! is_white "$1" 1200 600 || fail "$1: nothing in the right column"
  ! is_white "$1" 150 500 || fail "$1: nothing in the left columns"
}

start_to_canvas
sleep 1
shot first
columns first

# A workspace switch writes workspace 1; the program dies in the middle.
xdotool key F7
sleep 0.05
kill -9 "$prog_pid"
wait "$prog_pid" 2>/dev/null
prog_pid=""
for f in wnds.dat irf.dat irfcolors.dat swatches.dat; do
  [ -s "$home/Corvendale/Data/Workspace/1/$f" ] || fail "workspace 1 lost $f"
done

start_program "$home"
wait_window || fail "the window never came up again"
wait_canvas || fail "no canvas after the restart"
away
sleep 1
find_box >/dev/null && { shot box; fail "a message box came up after the restart"; }
shot again
columns again
close_program
echo "PASS"
