#!/bin/bash
# The menu items in the real program (1920 x 1080, fresh HOME), beside
# e2e_menu_bar.sh: the items that find nothing to act on change neither the
# canvas nor the files under <home>/Corvendale/; the items that open their
# window or start their mode (free transform, liquify, quick mask, the
# guides) close their menu and the program runs on; Layer > Invert colours
# inverts the stroke's colours and again puts them back; Edit > Seamless
# mode gets its tick and a stroke across the canvas's right edge continues
# at its left edge; a panel closed by its own button loses its tick in the View menu;
# while the lock button is on a caption drag moves no panel, once it is off
# the drag moves it.
# Usage: e2e_menu_items.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/menu_bar_lib.sh"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

start_to_canvas
sleep 1
find_titles
# Items by title and the screen y of their middle (rows 22 apart, 7 more
# after a separator, under a bar 20 units high at the interface's scale).
item() {  # title y
  click "${tx[$1]}" 10
  click $((tx[$1] + 30)) "$2"
}
files_sum() { (cd "$home/Corvendale" && find . -type f -print0 | sort -z | xargs -0 md5sum) | md5sum; }
canvas_same() { [ "$(compare -metric AE "$work/$1.png[900x500+400+200]" "$work/$2.png[900x500+400+200]" null: 2>&1)" = 0 ]; }

line_stroke 800 500 1100 500 15 1
away
until_shot painted is_orange painted 950 500 || fail "the stroke is $(pixel painted 950 500)"
# The stroke's last dabs reach the screen: two shots alike.
for _ in $(seq 20); do
  sleep 0.5
  shot painted2
  canvas_same painted2 painted && break
  cp "$work/painted2.png" "$work/painted.png"
done

# ---- Items with nothing to act on: no selection, no mask, no clipboard ------------
# Copy, Copy merged, Paste, Cut; Apply mask; Deselect, Reselect, Invert
# selection, Hide outline, Refine edge, the two captures. Dimmed items keep
# their menu open: Escape closes it.
sum_before=$(files_sum)
for it in "1 87" "1 109" "1 131" "1 153" "3 197" "4 36" "4 58" "4 80" "4 131" "4 175" "4 233" "4 255"; do
  read -r t y <<<"$it"
  item "$t" "$y"
  xdotool key Escape
  sleep 0.5
done
away
until_shot inert menu_closed inert 4 || fail "a Selection item left its menu open"
kill -0 "$prog_pid" 2>/dev/null || fail "the program ended on an item with nothing to act on"
canvas_same inert painted || fail "an item with nothing to act on changed the canvas"
[ "$(files_sum)" = "$sum_before" ] || fail "an item with nothing to act on changed the files"

# ---- Items that open their window: the menu closes, the program runs on -----------
# Image: colour balance, hue/saturation, canvas size, image size, document
# settings; Filters: blur, sharpen, colour to alpha; Selection: colour range;
# File: quick-export settings, time-lapse video, keyboard shortcuts,
# preferences, language; Other: animation options. Then Edit > Free
# transform, Filters > Liquify and Selection > Select all, each ended by
# Escape, and twice each Quick mask, Perspective guides and Snap to guides.
for it in "2 36" "2 58" "2 109" "2 131" "2 182" "6 36" "6 58" "6 80" "4 284" \
          "0 204" "0 226" "0 255" "0 284" "0 306" "7 138" \
          "1 182" "6 109" "4 102" "4 204" "4 204" "7 167" "7 167" "7 189" "7 189"; do
  read -r t y <<<"$it"
  # The menu's place under its title, open and then after the click with
  # the pointer away: alike only when the menu stayed open.
  click "${tx[$t]}" 10
  shot menu_open
  click $((tx[t] + 30)) "$y"
  away
  until_changed "opened_${t}_${y}" menu_open "100x40+${tx[$t]}+40" 10 || fail "title $t, item at $y left its menu open"
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended on title $t, item at $y"
  xdotool key Escape
  sleep 0.5
done
xdotool key Escape
sleep 0.5
away

# ---- Layer > Invert colours, twice --------------------------------------------------
# The layer holds the stroke on transparency: the orange turns blue.
is_blue() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ $((b - r)) -ge 60 ]
}
# The items above may have moved the view a little: the stroke's row is the
# one of rows 480 to 520 at x 950 with the least blue.
shot before_invert
sy=$(convert "$work/before_invert.png" -crop 1x41+950+480 +repage -depth 8 txt:- | grep -v '^#' |
  sed 's/^[0-9]*,\([0-9]*\): *([0-9]*,[0-9]*,\([0-9]*\).*/\1 \2/' | sort -n -k2 | head -n1 | awk '{print $1 + 480}')
is_orange before_invert 950 "$sy" || fail "no stroke at x 950 round y 500: $(pixel before_invert 950 "$sy") at $sy"
item 3 248
away
until_shot inverted is_blue inverted 950 "$sy" || fail "Layer > Invert colours left $(pixel inverted 950 "$sy")"
item 3 248
away
until_shot inverted_back is_orange inverted_back 950 "$sy" || fail "Layer > Invert colours again left $(pixel inverted_back 950 "$sy")"

# ---- Edit > Seamless mode: its tick, and a stroke over the right edge -------------------
# View > Fit canvas and a notch of the wheel leave room round the canvas; its
# edges are the white run through the screen's centre, read before the mode
# shows the canvas's neighbours.
item 5 36
xdotool mousemove 960 540; sleep 0.3; xdotool click 5; sleep 0.5
away
white_run() {  # name y
  convert "$work/$1.png" -crop "1920x1+0+$2" +repage -depth 8 txt:- | grep -v '^#' |
    sed 's/^\([0-9]*\),.*#\([0-9A-F]\{6\}\).*/\1 \2/' |
    awk '{ w[$1] = ($2 == "FFFFFF") } END { l = 960; while (w[l - 1]) l--; r = 960; while (w[r + 1]) r++; print l, r }'
}
# The zoom glides over several frames: the row is read once two frames
# show it alike (two screenshots alike could be of one frame, and the glide
# went on past the edges read).
shot_still zoomed 1920x1+0+600 || fail "the zoom did not come to rest"
read -r cl cr <<<"$(white_run zoomed 600)"
[ "$cl" -gt 320 ] && [ "$cr" -lt 1600 ] || fail "no room round the canvas: it spans $cl..$cr"
click "${tx[1]}" 10
shot edit_unticked
item_row="150x12+$((tx[1]))+256"
xdotool key Escape
sleep 0.5
item 1 262
click "${tx[1]}" 10
shot edit_ticked
[ "$(compare -metric AE "$work/edit_ticked.png[$item_row]" "$work/edit_unticked.png[$item_row]" null: 2>&1)" != 0 ] ||
  fail "Edit > Seamless mode got no tick"
xdotool key Escape
sleep 0.5
line_stroke $((cr - 60)) 600 $((cr + 60)) 600 12 1
away
# The part past the right edge lands inside the left one; the pencil is thin
# at this zoom: some pixel of the rows round 600 is orange.
wrapped() {
  local c
  for c in $(colours "$1" $((cl + 30)) 599 $((cl + 30)) 600 $((cl + 30)) 601 $((cl + 20)) 600 $((cl + 40)) 600 | tr ' ' ,); do
    IFS=, read -r r g b <<<"$c"
    [ "$r" -ge 230 ] && [ $((r - b)) -ge 40 ] && return 0
  done
  return 1
}
until_shot seamless wrapped seamless || fail "the stroke past the right edge did not continue at the left: $(colours seamless $((cl + 30)) 600)"

# ---- A panel closed by its own button loses its tick ------------------------------------
# The navigator's close button at the right of its caption; its View item
# is the seventh panel item, the layers panel's two rows above stays ticked.
# Each menu is taken once it is drawn whole (two shots alike).
view_menu="150x260+$((tx[5]))+30"
click "${tx[5]}" 10
shot_still view_before "$view_menu" || fail "the View menu did not come to rest"
xdotool key Escape
sleep 0.5
click 1905 375
away
click "${tx[5]}" 10
shot_still view_after "$view_menu" || fail "the View menu did not come to rest after the navigator closed"
xdotool key Escape
sleep 0.5
nav_row="150x12+$((tx[5]))+213" layers_row="150x12+$((tx[5]))+169"
[ "$(compare -metric AE "$work/view_after.png[$nav_row]" "$work/view_before.png[$nav_row]" null: 2>&1)" != 0 ] ||
  fail "the navigator closed by its button kept its tick"
[ "$(compare -metric AE "$work/view_after.png[$layers_row]" "$work/view_before.png[$layers_row]" null: 2>&1)" = 0 ] ||
  fail "the layers panel's item changed with the navigator's"

# ---- The lock button stops a caption drag ------------------------------------------------
# The colour panel's caption at the top of the right column.
away
shot unlocked
click 1893 10
drag 1760 73 1300 500
away
shot locked_drag
[ "$(compare -metric AE "$work/locked_drag.png[200x150+1650+100]" "$work/unlocked.png[200x150+1650+100]" null: 2>&1)" = 0 ] ||
  fail "a caption drag moved the colour panel while the lock was on"
click 1893 10
drag 1760 73 1300 500
away
until_changed unlocked_drag unlocked 200x150+1650+100 10 || fail "a caption drag did not move the colour panel once the lock was off"

exit_by_menu "${tx[0]}" 10 $((tx[0] + 30)) 335
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "PASS"
