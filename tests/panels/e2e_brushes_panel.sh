#!/bin/bash
# The Brushes panel in the real program (1920 x 1080, fresh HOME): the new
# brush button writes a brush's files into its category's folder; the brush
# dragged onto another category's button, held there and let go in the list
# moves them to that category's folder, and delete (Yes) removes them. Two
# of three brushes picked (a click, then Ctrl and a click) and deleted take
# only their own files. A right-click on a brush row opens the context
# menu over the panel, and its first item makes a new category: a new
# folder under "Brush/Settings/", and a fifth button on the category strip,
# which is current and shows an empty list. The panel's options popup then
# puts the strip on the left side of the list.
# Usage: e2e_brushes_panel.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# The panel lies in the left dock column under the Brush panel and reaches
# down to the screen's bottom: its caption at y 520, its strip of category
# buttons from y 537 to 597 (the buttons at y 550), the list's rows 43
# apart from y 612, the bottom row of buttons at y 1063.
STRIP=260x50+55+547
LIST=250x120+46+592
strip_y=550
row_y() { echo $((612 + 43 * $1)); }
bottom_y=1063
differs() {  # a b geometry: the crops differ in more than 200 pixels
  local n
  convert "$work/$1.png" -crop "$3" +repage "$work/crop_a.png" || return 1
  convert "$work/$2.png" -crop "$3" +repage "$work/crop_b.png" || return 1
  n=$(compare -metric AE -fuzz 3% "$work/crop_a.png" "$work/crop_b.png" null: 2>&1 | awk '{printf "%d", $1}')
  [ "${n:-0}" -gt 200 ]
}
categories() { find "$home/Corvendale/Brush/Settings" -mindepth 1 -maxdepth 1 -type d | wc -l; }
# The brush files, relative to "Brush/Settings/", sorted.
brush_files() { (cd "$home/Corvendale/Brush/Settings" && find . -name "*dat" | sort); }
# Waits until the brush files differ from the list given (a file).
files_change() {  # list
  for _ in $(seq 40); do
    brush_files >"$work/now"
    cmp -s "$1" "$work/now" || return 0
    sleep 0.5
  done
  return 1
}
# Files in the second list and not the first (a = added) or the other way.
added() { comm -13 "$1" "$2"; }
removed() { comm -23 "$1" "$2"; }
# The brush names (the files' stems) among the files on stdin.
stems() { sed 's|.*/||; s|\.[a-z]*$||' | sort -u; }
confirm_delete() {
  xdotool mousemove 77 $bottom_y; sleep 0.3; xdotool click 1
  answer_box alt+y   # "Are you sure?": Yes
}

start_to_canvas
# The category buttons along the strip: Sketching (current), Inking,
# Painting, Blending; the bottom row's new brush and delete buttons at
# x 55 and 77.
brush_files >"$work/f0"
xdotool mousemove 55 $bottom_y; sleep 0.3; xdotool click 1
files_change "$work/f0" || fail "the new brush button wrote no files"
sleep 0.5; brush_files >"$work/f1"
[ -z "$(removed "$work/f0" "$work/f1")" ] || fail "a new brush removed files"
added "$work/f0" "$work/f1" >"$work/new"
[ "$(wc -l <"$work/new")" -eq 6 ] && [ "$(stems <"$work/new" | wc -l)" -eq 1 ] ||
  fail "the new brush: $(tr '\n' ' ' <"$work/new")"
grep -qv '^\./Sketching/' "$work/new" && fail "the new brush is not in Sketching: $(cat "$work/new")"
shot made

# The new brush, the second row under the current one, dragged onto the
# Inking button, held there until Inking opens, and let go in its list.
from_y=$(row_y 1)
xdotool mousemove 200 "$from_y"; sleep 0.4; xdotool mousedown 1
for i in 1 2 3 4 5 6; do xdotool mousemove $((200 - 99 * i / 6)) $((from_y - (from_y - strip_y) * i / 6)); sleep 0.1; done
sleep 1.2
for i in 1 2 3 4 5 6; do xdotool mousemove $((101 + 99 * i / 6)) $((strip_y + 97 * i / 6)); sleep 0.1; done
sleep 0.4; xdotool mouseup 1
files_change "$work/f1" || fail "the dragged brush's files did not move"
sleep 0.5; brush_files >"$work/f2"
[ "$(removed "$work/f1" "$work/f2")" = "$(cat "$work/new")" ] || fail "the drag removed other files"
added "$work/f1" "$work/f2" >"$work/moved"
[ "$(wc -l <"$work/moved")" -eq 6 ] && ! grep -qv '^\./Inking/' "$work/moved" ||
  fail "the dragged brush is not in Inking: $(tr '\n' ' ' <"$work/moved")"
until_shot dropped differs made dropped "$LIST" || fail "the list did not change to Inking"

confirm_delete
files_change "$work/f2" || fail "delete removed no files"
sleep 0.5; brush_files >"$work/f3"
cmp -s "$work/f0" "$work/f3" || fail "after the delete: $(diff "$work/f0" "$work/f3" | tr '\n' ' ')"

# Inking's three brushes: the first clicked, the second added with Ctrl;
# delete takes those two and leaves the third.
xdotool mousemove 200 "$(row_y 0)"; sleep 0.3; xdotool click 1; sleep 0.5
xdotool mousemove 200 "$(row_y 1)"; sleep 0.3; xdotool keydown ctrl; sleep 0.2; xdotool click 1
sleep 0.2; xdotool keyup ctrl; sleep 0.5
shot picked
inking=$(grep '^\./Inking/[^/]*$' "$work/f3" | stems)
[ "$(echo "$inking" | wc -l)" -eq 3 ] || fail "Inking holds: $inking"
confirm_delete
files_change "$work/f3" || fail "deleting the two picked brushes removed no files"
sleep 0.5; brush_files >"$work/f4"
[ -z "$(added "$work/f3" "$work/f4")" ] || fail "the delete added files"
gone=$(removed "$work/f3" "$work/f4" | stems)
[ "$gone" = "$(echo "$inking" | head -n 2)" ] || fail "deleted: $gone, Inking held: $inking"
[ "$(removed "$work/f3" "$work/f4" | wc -l)" -eq 12 ] || fail "not every file of the two brushes went"
grep -q "^\./Inking/$(echo "$inking" | tail -n 1)\.dat$" "$work/f4" || fail "the third brush went"
shot deleted
differs picked deleted "$LIST" || fail "the list did not change"

# Back to Sketching for the context menu.
xdotool mousemove 64 $strip_y; sleep 0.3; xdotool click 1; sleep 0.5
away
shot start
before=$(categories)
[ "$before" -ge 1 ] || fail "no categories in the fresh library"

menu_y=$(($(row_y 1) + 10))
MENU=100x100+100+$((menu_y - 198))
xdotool mousemove 160 $menu_y; sleep 0.5; xdotool click 3; sleep 1
until_shot menu differs start menu "$MENU" || fail "the context menu did not open over the panel"

# Item 0, "New category", is the menu's first row, 180 above the pointer.
xdotool mousemove 160 $((menu_y - 180)); sleep 0.5; xdotool click 1; sleep 1
away
for _ in $(seq 40); do [ "$(categories)" -gt "$before" ] && break; sleep 0.5; done
[ "$(categories)" -eq $((before + 1)) ] || fail "categories: $before before, $(categories) after the command"
until_shot after differs start after "$STRIP" || fail "the category strip did not change"
differs menu after "$MENU" || fail "the menu stayed open after its command"

# The caption's options button, then "Categories:" and its first entry,
# "Left": the strip leaves the top and stands beside the list, where the
# list's first rows were. The popup opens under the button, "Categories:"
# 218 lower, its list at the pointer.
caption_y=$((strip_y - 30))
xdotool mousemove 255 $caption_y; sleep 0.5; xdotool click 1; sleep 1
until_shot options differs after options 200x200+230+$((caption_y + 7)) || fail "the options popup did not open"
xdotool mousemove 340 $((caption_y + 218)); sleep 0.5; xdotool click 1; sleep 1
until_shot sides differs options sides 120x60+300+$((caption_y + 207)) || fail "the strip side list did not open"
xdotool mousemove 318 $((caption_y + 213)); sleep 0.5; xdotool click 1; sleep 1
xdotool mousemove 300 $((caption_y + 127)); sleep 0.3; xdotool key Escape; sleep 1
away
until_shot left differs after left 60x22+48+$((strip_y + 12)) || fail "the strip did not move to the left"
close_program
echo "PASS"
