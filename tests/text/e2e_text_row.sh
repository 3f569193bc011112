#!/bin/bash
# The text row of the tool options bar in the real program (1920 x 1080):
# t, a click, typing "Ab" and a click on empty canvas make a text; the
# font field opens the font list, a family hovered there shows on the
# canvas at once, a click keeps it (other glyphs), and one undo gives the
# first family's glyphs back.
# Usage: e2e_text_row.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# The box of dark pixels of screenshot NAME inside the text's region.
text_box() {  # name
  convert "$work/$1.png" -crop 500x300+1000+300 +repage -colorspace gray -threshold 50% -negate \
    -format "%@" info: 2>/dev/null | awk -F'[x+]' 'NF == 4 && $1 > 0 { print 1000 + $3, 300 + $4, $1, $2 }'
}
# Screenshots NAME until the text's box is (want "same") or is not (want
# "other") BOX, for up to 15 seconds; prints the box found.
await_text() {  # want name box
  local found=""
  for _ in $(seq 30); do
    shot "$2"
    found=$(text_box "$2")
    if [ "$1" = same ]; then [ "$found" = "$3" ] && break; else [ -n "$found" ] && [ "$found" != "$3" ] && break; fi
    sleep 0.5
  done
  echo "$found"
}
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.5; }

start_to_canvas
hold_key End  # 100 %
hold_key t
click 1100 500
xdotool type --delay 120 Ab
sleep 0.5
click 1400 850  # empty canvas: the edit ends
away
first=$(await_text other typed "")
[ -n "$first" ] || fail "no letters on the canvas after typing"

# The font field: the docked bar's text row starts after undo and redo.
font_x=446
font_y=41
click "$font_x" "$font_y"
away
opened=0
for _ in $(seq 20); do
  shot list
  # The list's rows are light, the canvas's empty grey is not: a white row
  # strip 60 px under the field.
  [ "$(pixel list 600 $((font_y + 60)))" != "$(pixel typed 600 $((font_y + 60)))" ] && { opened=1; break; }
  sleep 0.5
done
[ "$opened" = 1 ] || fail "the font field opened no list"

# Hover rows until one shows other glyphs, then click it.
row_y=$((font_y + 9 + 10 + 10))
chosen=""
for i in $(seq 1 20); do
  y=$((row_y + 21 * i))
  xdotool mousemove 600 "$y"
  sleep 0.6
  shot hover
  box=$(text_box hover)
  if [ -n "$box" ] && [ "$box" != "$first" ]; then chosen=$y; break; fi
done
[ -n "$chosen" ] || fail "no family of the list changed the glyphs"
xdotool click 1
sleep 0.5
away
picked=$(await_text other picked "$first")
[ -n "$picked" ] && [ "$picked" != "$first" ] || fail "the chosen family left the glyphs as they were ($picked)"

hold_key ctrl+z
back=$(await_text same undone "$first")
[ "$back" = "$first" ] || fail "one undo gave $back, not the first family's $first"
close_program
echo "PASS"
