#!/bin/bash
# The real program rescuing the painting after a critical error (raised in
# the idle turn by SIGUSR1, which test builds honour under CV_TEST_FAULT):
#  1. the notice, "Save Untitled ?" answered Yes, the chooser answered with a
#     name: that file is written, a crash log too, and the program ends with 0;
#  2. the chooser closed without a name: the painting goes to the documents
#     folder under a name no file has yet, and a message names the file;
#  3. a save that cannot be written (its temporary file cannot be made): two
#     messages say so and the old file under that name is left as it was;
#  4. a fresh start opens the files of 1 and 2 and shows their strokes.
# Usage: e2e_crash_rescue.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

# A visible dialog that is neither the program's window nor the file
# chooser (the chooser stays up under its overwrite question).
find_dialog() {
  local w g
  for w in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
    g=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk '/Geometry/ {print $2}')
    [ "$g" = "$screen_size" ] || [ "$g" = "1x1" ] || [ -z "$g" ] && continue
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Save File" ] && continue
    echo "$w"
    return 0
  done
  return 1
}
# Waits for a dialog, keeps its screenshot as NAME, answers it with the keys
# and waits until it is gone.
answer_as() {  # name keys...
  local name=$1 box=""
  shift
  for _ in $(seq 300); do
    box=$(find_dialog) && break
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$box" ]; then
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended before the dialog $name"
    fail "no dialog came up for $name"
  fi
  sleep 0.5
  shot "$name"
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key "$@"
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "" 2>/dev/null | grep -qx "$box" || return 0
    sleep 0.1
  done
  fail "the dialog $name did not close"
}
# The file chooser, answered with a path typed over the proposed name, or
# closed with Escape for an empty path.
type_into_chooser() {  # path
  local w=""
  for _ in $(seq 300); do
    w=$(xdotool search --onlyvisible --name "^Save File$" 2>/dev/null | head -n1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || fail "no file chooser came up"
  xdotool windowfocus --sync "$w" 2>/dev/null
  sleep 0.5
  shot chooser
  [ -z "$1" ] && { xdotool key Escape; return; }
  xdotool key ctrl+a
  sleep 0.3
  xdotool type --delay 30 "$1"
  sleep 0.3
  xdotool key Return
}
stroke_shown() {  # name y
  local x
  for x in 850 950 1050; do orange_near "$1" "$x" "$2" || return 1; done
}
# A fresh home, the program with faults on request, one stroke at height y
# (screenshot painted_y), then the critical error, its notice answered and
# the question "Save Untitled ?" answered Yes.
paint_then_fail() {  # home y
  mkdir -p "$1"
  # The emergency exit ends the process from inside the error handler,
  # without the releases of a normal close: what is still held then is no
  # leak of the program, so the leak check is off for these runs (the
  # sanitizers' other checks stay on).
  start_program "$1" CV_TEST_FAULT=idle ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:exitcode=23"
  wait_window || fail "the window never came up"
  xset r off
  wait_canvas || fail "no white canvas after the splash"
  # The screenshot of the painting shows the whole stroke: the places the
  # opened file is compared at.
  for _ in 1 2; do
    line_stroke 800 "$2" 1100 "$2" 15 0.5
    away
    until_shot "painted_$2" stroke_shown "painted_$2" "$2" && break
  done
  stroke_shown "painted_$2" "$2" || fail "the stroke at $2 never showed"
  kill -USR1 "$prog_pid"
  answer_as notice Return
  answer_as question alt+y
}
ended_with_zero() {
  wait_exit 60 || fail "the program did not end after $1"
  [ "$status" = 0 ] || fail "the program ended with $status after $1"
}

# ---- 1. Yes and a chosen name --------------------------------------------------
paint_then_fail "$work/home1" 500
type_into_chooser "$work/rescued"
ended_with_zero "the rescue"
[ -s "$work/rescued.cvd" ] || fail "rescued.cvd was not written"
[ "$(od -An -tx1 -N8 "$work/rescued.cvd" | tr -d ' \n')" = "6a870100f3000000" ] ||
  fail "rescued.cvd is no native file"
ls "$work/home1/Corvendale/Logs/"*.txt >/dev/null 2>&1 || fail "no crash log was written"

# ---- 2. Yes, then the chooser closed: the documents folder ------------------------
# The home folder is the documents folder here; a file of the document's
# name there is never replaced.
mkdir -p "$work/home2"
echo "older work" >"$work/home2/Untitled.cvd"
paint_then_fail "$work/home2" 620
type_into_chooser ""
# The message names the file.
answer_as saved_to Return
ended_with_zero "the rescue without a name"
[ -s "$work/home2/Untitled (2).cvd" ] || fail "nothing was saved in the documents folder"
[ "$(cat "$work/home2/Untitled.cvd")" = "older work" ] || fail "the file of the same name was replaced"

# ---- 3. A save that cannot be written keeps the old file ----------------------------
mkdir -p "$work/keep"
cp "$work/rescued.cvd" "$work/keep/old.cvd"
# The writer's temporary file cannot be made where a folder holds its name
# (a folder without write permission would not stop a root user).
mkdir "$work/keep/old.cvd.tmp"
paint_then_fail "$work/home3" 380
type_into_chooser "$work/keep/old.cvd"
answer_as replace alt+r
answer_as cannot_write Return
answer_as failed Return
ended_with_zero "the failed rescue"
cmp -s "$work/rescued.cvd" "$work/keep/old.cvd" || fail "the old file was changed"

# ---- 4. The rescued files open with their strokes ------------------------------------
home4="$work/home4"
mkdir -p "$home4"
start_program "$home4"
wait_window || fail "the window never came up for the check"
wait_canvas || fail "no white canvas for the check"
# The composite is rebuilt from the layers: allow the rounding of one blend.
close_to() {  # "r g b" "r g b"
  read -r a b c <<<"$1"
  read -r d e f <<<"$2"
  [ $(( (a - d) * (a - d) <= 4 && (b - e) * (b - e) <= 4 && (c - f) * (c - f) <= 4 )) = 1 ]
}
opened_shows() {  # shot painted y
  close_to "$(pixel "$1" 950 "$3")" "$(pixel "$2" 950 "$3")"
}
check_opened() {  # file, y of its stroke, y of the other stroke
  local name="opened_$2"
  program_key ctrl+o
  answer_chooser "$1" alt+Home
  away
  until_shot "$name" opened_shows "$name" "painted_$2" "$2" || true
  for x in 850 950 1050; do
    close_to "$(pixel "$name" "$x" "$2")" "$(pixel "painted_$2" "$x" "$2")" ||
      fail "$1 at $x,$2 shows $(pixel "$name" "$x" "$2"), the painting $(pixel "painted_$2" "$x" "$2")"
  done
  is_white "$name" 950 "$3" || fail "$1 shows the other stroke at 950,$3"
}
check_opened "$work/rescued.cvd" 500 620
check_opened "$work/home2/Untitled (2).cvd" 620 500
close_program
echo "PASS"
