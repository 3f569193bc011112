#!/bin/bash
# The menu bar in the real program (1920 x 1080, fresh HOME): the titles are
# found on the bar, Edit opens its menu under its title and Escape closes
# it, and each of the eight titles opens its menu under it, closed by Escape
# or a press outside; Edit > Undo after a stroke makes its pixels white, Edit > Redo brings
# them back; File > New adds a document with its tab and tab 1 makes the
# first document current again; File > Exit asks about the changed document
# and ends the program with status 0. Edit > Kaleidoscope shows its panel,
# Other > Statistics its window and Layer > New folder a new row in the
# layers panel. View > Mirror view mirrors the canvas about its centre and
# again puts it back; View > Hide panels leaves only the menu bar and again
# brings the panels back; Other > About opens its window.
# Usage: e2e_menu_bar.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/menu_bar_lib.sh"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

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
find_titles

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

# ---- View > Mirror view, twice -------------------------------------------------------
# The first and last x of the white run through (960, y) (the canvas's
# part between the panels, which the view centres on the canvas's centre),
# and of the orange pixels of row y between x1 and x2.
white_run() {  # name y
  convert "$work/$1.png" -crop "1920x1+0+$2" +repage -depth 8 txt:- | grep -v '^#' |
    sed 's/^\([0-9]*\),.*#\([0-9A-F]\{6\}\).*/\1 \2/' |
    awk '{ w[$1] = ($2 == "FFFFFF") } END { l = 960; while (w[l - 1]) l--; r = 960; while (w[r + 1]) r++; print l, r }'
}
orange_run() {  # name y x1 x2
  convert "$work/$1.png" -crop "$(($4 - $3 + 1))x1+$3+$2" +repage -depth 8 txt:- | grep -v '^#' |
    sed 's/^\([0-9]*\),[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/' |
    awk -v x0="$3" '$2 >= 230 && $2 - $4 >= 60 { if (f == "") f = $1 + x0; l = $1 + x0 } END { print f, l }'
}
view_x=${tx[5]}
away
shot unmirrored
read -r cl cr <<<"$(white_run unmirrored 300)"
read -r oa ob <<<"$(orange_run unmirrored 500 "$cl" "$cr")"
[ -n "$oa" ] || fail "no stroke on the canvas to mirror"
click "$view_x" 10
click $((view_x + 30)) 58
away
# The stroke [a, b] shows at [l + r - b, l + r - a].
mirrored() {
  local a b
  read -r a b <<<"$(orange_run "$1" 500 "$cl" "$cr")"
  [ -n "$a" ] && [ $((a + ob - cl - cr)) -le 3 ] && [ $((a + ob - cl - cr)) -ge -3 ] &&
    [ $((b + oa - cl - cr)) -le 3 ] && [ $((b + oa - cl - cr)) -ge -3 ]
}
until_shot mirrored mirrored mirrored ||
  fail "View > Mirror view: the stroke at $oa..$ob shows at $(orange_run mirrored 500 "$cl" "$cr") (canvas $cl..$cr)"
click "$view_x" 10
click $((view_x + 30)) 58
away
back_unmirrored() { [ "$(orange_run "$1" 500 "$cl" "$cr")" = "$oa $ob" ]; }
until_shot unmirrored2 back_unmirrored unmirrored2 || fail "View > Mirror view again did not put the view back"

# ---- View > Hide panels, twice -------------------------------------------------------
# Hidden: the bar's row stays as it was, the layers panel's place shows
# what lies behind the panels.
away
shot panels_shown
click "$view_x" 10
click $((view_x + 30)) 526
away
until_changed panels_hidden panels_shown 280x80+1620+740 || fail "View > Hide panels left the layers panel"
[ "$(compare -metric AE "$work/panels_hidden.png[760x18+0+0]" "$work/panels_shown.png[760x18+0+0]" null: 2>&1)" = 0 ] ||
  fail "View > Hide panels changed the menu bar"
click "$view_x" 10
click $((view_x + 30)) 526
away
panels_back() { [ "$(compare -metric AE "$work/$1.png[280x80+1620+740]" "$work/panels_shown.png[280x80+1620+740]" null: 2>&1)" = 0 ]; }
until_shot panels_back panels_back panels_back || fail "View > Hide panels again did not bring the panels back"

# ---- Other > About opens its window --------------------------------------------------
opens about 7 58 300x120+230+220
xdotool key Escape
sleep 0.8
away
shot about_closed

# ---- File > Exit asks about the changed document; No ends the program ------------------
click "$file_x" 10
click $((file_x + 30)) 335
answer_box alt+n
wait_exit 60 || fail "the program did not end after File > Exit"
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "PASS"
