#!/bin/bash
# The real program refusing a file: File > Open of a PSD cut in half (typed
# into the GTK chooser) shows a message box that says the
# file is truncated (the screenshot "box"); after OK the canvas and the
# document tabs are as they were. A whole copy of the file then opens.
# Usage: e2e_open_refusal.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
command -v /usr/bin/convert >/dev/null || { echo "SKIP: ImageMagick is not installed"; exit 0; }

use_display 1920x1080

# A red PSD of 8 bits per channel, and its first half.
/usr/bin/convert -size 300x200 xc:'rgb(220,30,30)' -depth 8 "$work/whole.psd" || fail "no PSD made"
size=$(stat -c %s "$work/whole.psd")
head -c $((size / 2)) "$work/whole.psd" >"$work/cut.psd"

start_to_canvas
shot before

# False once the only visible window apart from the program's is the one
# given (the chooser still up).
other_window() {  # window
  local w g
  for w in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
    g=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk '/Geometry/ {print $2}')
    [ "$g" = "$screen_size" ] || [ "$g" = "1x1" ] || [ -z "$g" ] && continue
    [ "$w" = "$1" ] && return 0
  done
  return 1
}
# File > Open, the path typed into the chooser.
open_by_menu() {  # path
  local w box=""
  for _ in 1 2 3; do
    w=$(xdotool search --name "^Corvendale Studio$" | head -n1)
    xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool mousemove 20 10; sleep 0.3; xdotool click 1; sleep 0.8
    xdotool mousemove 65 57; sleep 0.3
    xdotool mousedown 1 sleep 0.15 mouseup 1
    for _ in $(seq 50); do box=$(find_box) && break; sleep 0.1; done
    [ -n "$box" ] && break
  done
  [ -n "$box" ] || fail "File > Open brought no chooser"
  xdotool windowfocus --sync "$box" 2>/dev/null
  sleep 0.5
  # The home folder first: typing a path into a field that completes
  # folders as they are typed can lose characters.
  xdotool key alt+Home
  sleep 0.3
  xdotool type --delay 50 "$1"
  sleep 0.3
  shot chooser
  # The first Return may only take the field's completion; the chooser has
  # gone when it is hidden or another window (a message) came up.
  for _ in 1 2 3; do
    xdotool key Return
    for _ in $(seq 30); do
      other_window "$box" || return 0
      sleep 0.1
    done
  done
  shot stuck
  fail "the chooser did not close"
}

open_by_menu "$work/cut.psd"
answer_box Return
kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
away
# The tabs and the canvas as before: nothing was opened or replaced.
shot_still after 1920x1080+0+0 || true
same=$(compare -metric AE "$work/after.png[1920x1000+0+30]" "$work/before.png[1920x1000+0+30]" null: 2>&1)
[ "$same" = 0 ] || fail "the screen changed after the refusal ($same pixels)"

# The whole file opens: the canvas shows its red.
open_by_menu "$work/whole.psd"
is_red() { [ "$(pixel "$1" 960 540)" = "220 30 30" ]; }
until_shot opened is_red opened || fail "the whole PSD did not open: $(pixel opened 960 540)"
close_program
echo "PASS"
