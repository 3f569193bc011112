#!/bin/bash
# The programs the start-up builds are kept as program binaries in the user
# folder's "Data/Shaders/": the next start draws the same first screen from
# them without writing them again, and a kept file cut short is ignored and
# made anew.
# Usage: e2e_kept_programs.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"

use_display 1920x1080
# Each start's screen is taken once it is at rest (two shots alike, a frame
# between them): a busy machine may still be drawing the panels' pictures
# when the canvas first shows.
again() {  # screenshot name
  start_program "$home"
  wait_window || fail "the window never came up for $1"
  wait_canvas || fail "no white canvas after the splash for $1"
  away
  shot_still "$1" 1920x1080+0+0 || fail "the screen did not come to rest for $1"
  close_program
}
# The first start lays out the windows and keeps the layout at its close:
# the starts compared come after it.
start_to_canvas
close_program
kept="$home/Corvendale/Data/Shaders"
rm -rf "$kept"
again first

files=("$kept"/*.bin)
[ -s "${files[0]}" ] || fail "no program binaries kept in $kept"
[ "${#files[@]}" -ge 8 ] || fail "only ${#files[@]} programs kept"
victim=${files[0]}
size=$(stat -c %s "$victim")
head -c 20 "$victim" >"$work/cut" && mv "$work/cut" "$victim"
other=${files[1]}
stamp=$(stat -c %.9Y "$other")

again second

[ "$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1)" = 0 ] ||
  fail "the start from kept programs shows a different screen"
[ "$(stat -c %s "$victim")" = "$size" ] || fail "the file cut short was not made again"
[ "$(stat -c %.9Y "$other")" = "$stamp" ] || fail "a good kept file was written again"
echo "kept programs: OK"
