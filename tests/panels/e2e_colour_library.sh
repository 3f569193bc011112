#!/bin/bash
# The colour library panel in the real program (1920 x 1080, fresh HOME):
# opened from the View menu it shows the default library; the new-colour
# button adds "Color 28" in the main colour (the start colour, orange) as
# the first child of the selected folder "Greys"; a click on the "Black"
# row makes black the main colour and the next stroke paints it; after a
# normal close "Data/collib.cvncollib" holds the new colour, and the next
# start shows it again; dragged above it, "Black" takes its row.
# Usage: e2e_colour_library.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# Black paint of the thin default pencil: its grain and edges let some of
# the paper through (more of it when a loaded machine spaces the dabs out:
# 130-145 seen), but the grey stays neutral (orange would not).
dark() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$r" -le 170 ] && [ $((r - b)) -le 10 ] && [ $((b - r)) -le 10 ] && [ $((r - g)) -le 10 ]
}
# Some pixel of the column x, rows y - 6 .. y + 6, is dark: the stroke's core.
dark_core() {  # name, x, y
  local row
  for row in $(seq $(($3 - 6)) $(($3 + 6))); do dark "$1" "$2" "$row" && return 0; done
  return 1
}
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 1; }
# The library window opens floating at y 200, in its own place right of the
# panels that open before it (x 1316): the list's rows are 25 px from y 263,
# the colour square 31 px right of the window's edge.
open_library() {
  click 260 9
  click 310 350
  away
}
wx=1316       # the window's left edge
swatch_x=$((wx + 31))
row_y() { echo $((263 + 25 * $1)); }  # the middle of row n from the top

start_to_canvas
open_library
until_shot lib is_white lib "$swatch_x" "$(row_y 1)" || fail "no default library: row 1 is not White"
# The new colour: the first child of "Greys", orange.
click $((wx + 18)) 475
away
until_shot added is_orange added "$swatch_x" "$(row_y 1)" ||
  fail "no orange colour under Greys: $(pixel added "$swatch_x" "$(row_y 1)")"
# "Black" is now row 6; its name is the place to click.
click $((wx + 74)) "$(row_y 6)"
away
line_stroke 600 700 1000 700 20 1
until_shot stroke dark_core stroke 800 700 || fail "the stroke is not black: $(pixel stroke 800 700)"

close_program
file="$home/Corvendale/Data/collib.cvncollib"
[ -f "$file" ] || fail "no $file after closing"
# Names are two bytes a character.
LC_ALL=C grep -a -q -P 'C\x00o\x00l\x00o\x00r\x00 \x002\x008\x00' "$file" || fail "the saved library has no Color 28"

start_program "$home"
wait_window || fail "the window never came up again"
wait_canvas || fail "no canvas after the restart"
away
shot again
is_orange again "$swatch_x" "$(row_y 1)" || { open_library; shot again; }
is_orange again "$swatch_x" "$(row_y 1)" || fail "the new colour is gone after the restart: $(pixel again "$swatch_x" "$(row_y 1)")"

# ---- "Black" dragged above "Color 28" -------------------------------------------
# A click makes it the selected entry, which a press and a move drag; let go
# on row 1, it becomes the first child of "Greys" and Color 28 moves down.
click $((wx + 74)) "$(row_y 6)"
drag $((wx + 74)) "$(row_y 6)" $((wx + 74)) "$(row_y 1)"
away
black_first() { dark "$1" "$swatch_x" "$(row_y 1)" && is_orange "$1" "$swatch_x" "$(row_y 2)"; }
until_shot dragged black_first dragged ||
  fail "the drag did not put Black above Color 28: $(pixel dragged "$swatch_x" "$(row_y 1)"), $(pixel dragged "$swatch_x" "$(row_y 2)")"
close_program
echo "PASS"
