#!/bin/bash
# The menu bar in the real program (1920 x 1080, fresh HOME): the titles are
# found on the bar, Edit opens its menu under its title and Escape closes
# it, and each of the eight titles opens its menu under it, closed by Escape
# or a press outside; Edit > Undo after a stroke makes its pixels white, Edit > Redo brings
# them back; File > New adds a document with its tab and tab 1 makes the
# first document current again; File > Exit asks about the changed document
# and ends the program with status 0. Edit > Kaleidoscope shows its panel,
# Other > Statistics its window and Layer > New folder a new row in the
# layers panel.
# Usage: e2e_menu_bar.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.8; }
stroke() {  # y
  xdotool mousemove 800 "$1"
  sleep 0.1
  xdotool mousedown 1
  for x in $(seq 820 20 1100); do xdotool mousemove "$x" "$1"; done
  xdotool mouseup 1
  sleep 1
}

pixel_is() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }     # name x y "r g b"
pixel_isnt() { [ "$(pixel "$1" "$2" "$3")" != "$4" ]; }

start_to_canvas
sleep 1

# ---- The titles: runs of text on the bar's row, left to right ------------------
shot bar
# Each pixel column of the text row counts when any of its rows is lit, so
# thin strokes of the letters count as much as their stems.
titles=$(convert "$work/bar.png" -crop 760x8+0+6 +repage -colorspace Gray -threshold 40% -scale 760x1! -depth 8 txt:- |
  awk -F'[,:]' '/^[0-9]/ { x = $1; on = ($0 !~ /gray\(0\)|#000000|black/) ;
         if (on && !inrun) { start = x; inrun = 1 }
         if (!on && inrun) { if (x - last > 6) { printf "%d ", (start + last) / 2; inrun = 0 } }
         if (on) last = x }')
read -r -a tx <<<"$titles"
[ "${#tx[@]}" -ge 8 ] || fail "found ${#tx[@]} titles on the bar: $titles"
echo "titles at: ${tx[*]}"

# ---- Edit opens under its title, Escape closes it ---------------------------------
edit_x=${tx[1]}
before=$(pixel bar $((edit_x + 40)) 60)
click "$edit_x" 10
until_shot edit_open pixel_isnt edit_open $((edit_x + 40)) 60 "$before" ||
  fail "no Edit menu under its title"
xdotool key Escape
sleep 0.8
away
until_shot edit_closed pixel_is edit_closed $((edit_x + 40)) 60 "$before" ||
  fail "Escape left the Edit menu open"

# ---- Every title opens its menu under it; Escape, or a press outside, closes it ----------
for i in 0 1 2 3 4 5 6 7; do
  x=${tx[$i]}
  click "$x" 10
  until_shot "menu$i" pixel_isnt "menu$i" $((x + 40)) 60 "$(pixel bar $((x + 40)) 60)" ||
    fail "title $i at $x opened no menu under it"
  if [ "$i" = 3 ]; then
    click 1500 700   # a press outside (on the canvas, with the menu open, paints nothing)
  else
    xdotool key Escape
  fi
  sleep 0.8
  away
  until_shot "menu${i}_closed" pixel_is "menu${i}_closed" $((x + 40)) 60 "$(pixel bar $((x + 40)) 60)" ||
    fail "menu $i stayed open"
done

# ---- Undo and Redo from the Edit menu -------------------------------------------------
stroke 500
away
until_shot painted is_orange painted 950 500 || fail "the stroke is $(pixel painted 950 500)"
click "$edit_x" 10
click $((edit_x + 30)) 36
away
until_shot undone is_white undone 950 500 || fail "Edit > Undo left $(pixel undone 950 500)"
click "$edit_x" 10
click $((edit_x + 30)) 58
away
until_shot redone is_orange redone 950 500 || fail "Edit > Redo did not bring the stroke back"

# ---- File > New: a second tab; tab 1 goes back ---------------------------------------
file_x=${tx[0]}
click "$file_x" 10
click $((file_x + 30)) 36
# File > New opens the new-document window; Enter takes its settings. The
# pointer leaves the menu's place first: Enter over a control whose tip is
# shown starts giving that control's command a new shortcut.
away
for _ in $(seq 15); do
  sleep 1
  xdotool key Return
  shot new_doc
  is_white new_doc 950 500 && break
done
away
until_shot new_doc is_white new_doc 950 500 || fail "File > New shows $(pixel new_doc 950 500)"
# The first tab starts 18 units after the separators behind the last title.
tab1=$((tx[7] + 60))
# The new document's window may still be closing on a busy machine: click
# the tab again until document 1 shows.
for _ in $(seq 8); do
  click "$tab1" 10
  away
  shot back1
  is_orange back1 950 500 && break
  sleep 1
done
until_shot back1 is_orange back1 950 500 || fail "tab 1 did not bring document 1 back"

# ---- Items that open their window or add their layer ---------------------------------
# Each changes its region of the screen (kaleidoscope panel under the
# options bar, statistics in the middle, the layer list's top rows).
opens() {  # name title item_y geometry
  away
  shot "before_$1"
  click "${tx[$2]}" 10
  click $((tx[$2] + 30)) "$3"
  away
  until_changed "$1" "before_$1" "$4" || fail "$1 changed nothing on the screen"
}
opens kaleidoscope 1 284 160x150+410+60
click "${tx[1]}" 10
click $((tx[1] + 30)) 284  # and off again
opens statistics 7 109 200x200+680+350
xdotool key Escape
sleep 0.8
opens new_folder 3 58 280x80+1620+740

# ---- File > Exit asks about the changed document; No ends the program ------------------
click "$file_x" 10
click $((file_x + 30)) 335
answer_box alt+n
wait_exit 60 || fail "the program did not end after File > Exit"
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "PASS"
