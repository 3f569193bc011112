#!/bin/bash
# The text tool in the real program at 100 % zoom (1920 x 1080, no window
# manager): t, a click on the canvas, typing "Ab" and a click on empty
# canvas make one text layer whose black letters start at the click and sit
# on its baseline; one undo takes text and layer away, one redo brings them
# back; the text copied from inside it and pasted into a new text is the same,
# and the free transform moves that text as text.
# Usage: e2e_text_tool.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# The box of dark pixels of a screenshot inside a region: "x1 y1 x2 y2"
# (inclusive), empty when there are none.
dark_box() {  # name x y w h
  convert "$work/$1.png" -crop "${4}x${5}+${2}+${3}" +repage -colorspace gray -threshold 50% -negate \
    -format "%@" info: 2>/dev/null | awk -v ox="$2" -v oy="$3" -F'[x+]' \
    'NF == 4 && $1 > 0 { printf "%d %d %d %d\n", ox + $3, oy + $4, ox + $3 + $1 - 1, oy + $4 + $2 - 1 }'
}
# Takes the screenshot NAME until its region holds letters (want "some") or
# none (want "none"), for up to 20 seconds; prints the box found.
await_box() {  # want name x y w h
  local found=""
  for _ in $(seq 40); do
    shot "$2"
    found=$(dark_box "$2" "$3" "$4" "$5" "$6")
    if [ "$1" = some ]; then [ -n "$found" ] && break; else [ -z "$found" ] && break; fi
    sleep 0.5
  done
  echo "$found"
}
near() { [ $(($1 - $2)) -le "$3" ] && [ $(($2 - $1)) -le "$3" ]; }
# Whether the layers panel (the right dock column below the navigator) looks
# the same in two screenshots.
panel_same() {  # name name
  local n
  for n in "$1" "$2"; do convert "$work/$n.png" -crop 300x380+1620+700 +repage "$work/${n}_panel.png"; done
  [ "$(compare -metric AE "$work/$1_panel.png" "$work/$2_panel.png" null: 2>&1)" = 0 ]
}
# Screenshot NAME until the layers panel is (want "same") or is not (want
# "other") as in screenshot REF, for up to 10 seconds.
await_panel() {  # want name ref
  for _ in $(seq 20); do
    shot "$2"
    if panel_same "$2" "$3"; then [ "$1" = same ] && return 0; else [ "$1" = other ] && return 0; fi
    sleep 0.5
  done
  return 1
}
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.5; }

start_to_canvas
hold_key End   # 100 %
hold_key t     # the text tool
away
shot before
X=700
Y=500
click $X $Y
xdotool type --delay 120 Ab
sleep 0.5
click 1200 800  # empty canvas: the edit ends
away
box=$(await_box some typed 600 300 500 300)
[ -n "$box" ] || fail "no letters on the canvas after typing"
read -r bx1 by1 bx2 by2 <<<"$box"
near "$bx1" "$X" 2 || fail "the text starts at x $bx1, not at the click $X"
near "$by2" "$Y" 2 || fail "the text's baseline is at y $by2, not at the click $Y"
[ $((bx2 - bx1)) -ge 40 ] || fail "the letters are only $((bx2 - bx1)) pixels wide"

# One undo: text and layer gone; one redo: back.
hold_key ctrl+z
left=$(await_box none undone 600 300 500 300)
[ -z "$left" ] || fail "undo left letters on the canvas at $left"
await_panel same undone before || fail "undo left the layers panel unlike before the text"
hold_key ctrl+y
again=$(await_box some redone 600 300 500 300)
[ "$again" = "$box" ] || fail "redo gave $again, not $box"
await_panel other redone before || fail "redo did not bring the text layer back into the layers panel"

# Copy from inside the text, paste into a new one below it.
click $((bx1 + 10)) $((by2 - 10))
hold_key ctrl+a
hold_key ctrl+c
click 1200 800          # ends the edit
click $X $((Y + 200))   # a new text
hold_key ctrl+v
sleep 0.5
click 1200 800
away
pasted=$(await_box some pasted 600 550 500 300)
[ -n "$pasted" ] || fail "nothing was pasted"
read -r px1 py1 px2 py2 <<<"$pasted"
[ $((px2 - px1)) -eq $((bx2 - bx1)) ] && [ $((py2 - py1)) -eq $((by2 - by1)) ] ||
  fail "the pasted text is $((px2 - px1)) x $((py2 - py1)), the copied one $((bx2 - bx1)) x $((by2 - by1))"

# The free transform carries the pasted text as text: dragged by (60, 40)
# and applied, the same letters lie that much further on (within the few
# pixels the frame may snap to the first text's edges).
hold_key ctrl+t
# Inside the frame, clear of its centre mark (which moves the pivot).
cx=$(((3 * px1 + px2) / 4))
cy=$(((py1 + 3 * py2) / 4))
line_stroke "$cx" "$cy" $((cx + 60)) $((cy + 40)) 12 0.5
hold_key Return
away
want="$((px1 + 60)) $((py1 + 40)) $((px2 + 60)) $((py2 + 40))"
moved_by_drag() {  # x1 y1 x2 y2 of the moved box
  [ $# -eq 4 ] || return 1
  local dx=$(($1 - px1 - 60)) dy=$(($2 - py1 - 40))
  [ $(($3 - $1)) -eq $((px2 - px1)) ] && [ $(($4 - $2)) -eq $((py2 - py1)) ] &&
    [ ${dx#-} -le 6 ] && [ ${dy#-} -le 6 ]
}
moved=""
for _ in $(seq 40); do
  shot moved
  moved=$(dark_box moved 600 550 560 340)
  # shellcheck disable=SC2086
  moved_by_drag $moved && break
  sleep 0.5
done
# shellcheck disable=SC2086
moved_by_drag $moved || fail "the transformed text lies at $moved, not at $want"
close_program
echo "PASS"
