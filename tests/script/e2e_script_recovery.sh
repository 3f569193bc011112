#!/bin/bash
# A script being recorded survives a crash (1920 x 1080, fresh HOME). A
# keyboard preset written before the start gives the Script panel F8. With
# recording on, three strokes are drawn; within a minute of the start the
# script is autosaved to "Autosaves/autosavescript.cvnscript" (a script file:
# int32 247 first). The program is then killed with SIGKILL. The next start
# loads the script without a question, shows it in the Script panel and
# renames the file to "autosavescript <time>.cvnscript", so that a third
# start would not load it again. Play replays the three strokes onto the
# fresh canvas, to the picture that was recorded. A normal exit then leaves
# no script autosave behind.
# Usage: e2e_script_recovery.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

home="$work/home"
# Entry 106, the Script panel: F8 (key 89).
write_preset "$home" 106=89
autosaves="$home/Corvendale/Autosaves"
autosaved="$autosaves/autosavescript.cvnscript"

# The panel opens at (306, 200), 220 wide: 155 high without a script, 340
# with one; its bottom row of 18-pixel buttons lies 8 pixels above the
# bottom (see e2e_script_panel.sh).
short_row=338 tall_row=523
record_x=323 stop_x=346 play_x=369
bar_x=485 bar_y=341 bar_full="255 193 136"
panel_area=220x340+306+200
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }
area_changed() {  # name ref geometry
  convert "$work/$1.png" -crop "$3" +repage "$work/a1.png"
  convert "$work/$2.png" -crop "$3" +repage "$work/a2.png"
  [ "$(compare -metric AE "$work/a1.png" "$work/a2.png" null: 2>&1 | cut -d' ' -f1)" != "0" ]
}
settled() {  # name geometry
  shot "$1_prev"
  sleep 0.3
  shot "$1"
  ! area_changed "$1" "$1_prev" "$2"
}
# The middle of the canvas, clear of the panels on either side.
canvas_area=760x520+580+250
# Two screenshots agree in the canvas area to within two steps of 255: a
# stroke's soft edge may reach the screen from the stroke buffer or from the
# merged layer, rounded one or two steps apart (see e2e_script_panel.sh).
same_canvas_within_two_steps() {
  convert "$work/$1.png" -crop "$canvas_area" +repage "$work/c1.png"
  convert "$work/$2.png" -crop "$canvas_area" +repage "$work/c2.png"
  local step
  step=$(convert "$work/c1.png" "$work/c2.png" -compose difference -composite \
    -channel RGB -separate -evaluate-sequence max -format "%[fx:round(maxima*255)]" info:)
  echo "largest difference: $step"
  [ "$step" -le 2 ]
}
# The strokes, from the left end to the right end.
strokes=("700 300 1300 340" "700 420 1300 460" "700 540 1300 580")
# Every stroke shows at its middle and at its end in screenshot NAME.
all_painted() {  # name
  local s x1 y1 x2 y2
  for s in "${strokes[@]}"; do
    read -r x1 y1 x2 y2 <<<"$s"
    painted_near "$1" $(((x1 + x2) / 2)) $(((y1 + y2) / 2)) || return 1
    painted_near "$1" "$x2" "$y2" || return 1
  done
}
none_painted() {  # name
  local s x1 y1 x2 y2
  for s in "${strokes[@]}"; do
    read -r x1 y1 x2 y2 <<<"$s"
    is_white "$1" $(((x1 + x2) / 2)) $(((y1 + y2) / 2)) || return 1
    is_white "$1" "$x2" "$y2" || return 1
  done
}

# ---- Record three strokes ----
start_to_canvas
shot before
hold_key F8
# The record button: dark red while idle, red while recording.
record_is() { [ "$(pixel "$1" "$record_x" "$short_row")" = "$2" ]; }
until_shot panel record_is panel "100 0 0" || fail "the Script panel did not open"
click "$record_x" "$short_row"
away
until_shot recording record_is recording "255 0 0" || fail "recording did not start"
for s in "${strokes[@]}"; do
  read -r x1 y1 x2 y2 <<<"$s"
  line_stroke "$x1" "$y1" "$x2" "$y2" 20 0
  away
  until_shot stroke painted_near stroke "$x2" "$y2" || fail "the stroke to ($x2, $y2) did not show"
done
until_shot recorded settled recorded 1000x500+500+200 || fail "the canvas kept changing"
all_painted recorded || fail "not every stroke shows"

# The script autosave comes at the first idle frame after each minute of
# the program's time; the one to wait for is written after the strokes.
touch "$work/strokes_done"
sleep 1
for _ in $(seq 130); do [ -s "$autosaved" ] && [ "$autosaved" -nt "$work/strokes_done" ] && break; sleep 1; done
[ -s "$autosaved" ] && [ "$autosaved" -nt "$work/strokes_done" ] ||
  fail "no script autosave while recording: $(ls -l --full-time "$autosaves")"
[ "$(od -An -tu4 -N4 "$autosaved" | tr -d ' ')" = "247" ] || fail "the autosave is no script file"
shot recording
record_is recording "255 0 0" || fail "recording stopped on its own"

# ---- The crash ----
kill -9 "$prog_pid"
wait "$prog_pid" 2>/dev/null
prog_pid=""
[ -s "$autosaved" ] || fail "the script autosave did not survive the crash"

# ---- The next start offers the script back in the Script panel ----
start_program "$home"
wait_window || fail "the window never came up after the crash"
wait_canvas || fail "no white canvas after the crash"
away
shot fresh
none_painted fresh || fail "the fresh canvas is not blank"
# The first start's screenshot before the panel opened: the same layout.
until_shot offered area_changed offered before "$panel_area" || fail "the Script panel did not show the script"
until_shot offered settled offered "$panel_area" || fail "the Script panel kept changing"
# The file was taken: renamed with the time, so that it loads only once.
[ ! -e "$autosaved" ] || fail "the script autosave was not renamed"
renamed=$(cd "$autosaves" && ls | grep -E '^autosavescript [A-Z][a-z]{2}-[A-Z][a-z]{2}-[- 0-9][0-9]-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{4}\.cvnscript$')
[ -n "$renamed" ] || fail "no renamed script autosave: $(ls "$autosaves")"
# The tall panel of a present script: its play button is drawn.
area_changed offered before 20x20+360+514 || fail "the panel shows no play button"
none_painted offered || fail "the canvas changed before play"

# ---- Play replays the strokes ----
# A pressed button of the bottom row is dark, a released one grey.
stop_pressed() { [ "$(pixel "$1" "$((stop_x - 7))" "$((tall_row - 7))")" = "58 58 58" ]; }
click "$play_x" "$tall_row"
away
played=""
for _ in $(seq 240); do
  shot replayed
  [ "$(pixel replayed "$bar_x" "$bar_y")" = "$bar_full" ] && played=1 && break
  sleep 0.5
done
[ -n "$played" ] || fail "the playback did not reach the end"
# The bar is full as soon as the last action is handed over, while its stroke
# is still being drawn (the canvas may then go unchanged for many frames: the
# upload waits while much of the stroke is left). The playback has ended when
# the stroke is merged: the stop button then shows pressed.
until_shot replayed stop_pressed replayed || fail "the playback did not end"
until_shot replayed settled replayed 1000x500+500+200 || fail "the replayed canvas kept changing"
all_painted replayed || fail "the replay did not draw every stroke"
same_canvas_within_two_steps recorded replayed || fail "the replay differs from the recorded strokes"

# ---- A normal exit keeps no script autosave ----
close_program
[ ! -e "$autosaved" ] || fail "a normal exit left the script autosave"
echo "PASS"
