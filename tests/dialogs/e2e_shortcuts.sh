#!/bin/bash
# The keyboard shortcuts dialog in the real program (1920 x 1080, fresh
# HOME): File > Keyboard shortcuts opens it; a double click on the "Fill"
# row, F12 held and Enter gives the fill command the chord F12, which then
# fills the canvas with the main colour; an Escape during a new definition
# clears the chord and leaves the dialog open, the next Escape closes it,
# and F12 then does nothing; the export to "keys" writes "keys.cvnkbd",
# equal to the active preset file.
# Usage: e2e_shortcuts.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.8; }
pixel_is() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }
pixel_isnt() { [ "$(pixel "$1" "$2" "$3")" != "$4" ]; }

start_to_canvas
sleep 1
preset="$home/Corvendale/Data/prs1.kbd"

# The dialog: 430 x 500, centred at y 30. In its list the Tools folder
# comes first; its ninth row, "Fill", shows at y 230.
dlg_x=745
dlg_y=30
fill_y=230
# A double click on the Fill row starts a definition: the row is outlined in
# red. A double click the loaded program did not see as one is given again, with another pause between its clicks (the program
# counts the pause in its own frames).
define_fill() {
  local try
  for try in 150 90 200 120 60 170 100 220; do
    xdotool mousemove 850 "$fill_y"
    sleep 0.3
    xdotool click --repeat 2 --delay "$try" 1
    sleep 1
    shot defining
    pixel_is defining 900 $((fill_y - 7)) "145 101 101" && return 0
  done
  fail "the double click on the Fill row started no definition"
}
# File > Keyboard shortcuts.
open_keys() {
  click 20 10
  click 60 255
  away
}
inside_before=$(pixel canvas 960 300)
open_keys
until_shot keys pixel_isnt keys 960 300 "$inside_before" || fail "no shortcuts dialog"

# ---- A chord defined in the dialog runs its command ---------------------------------
define_fill
xdotool keydown F12
sleep 0.4
xdotool keydown Return
sleep 0.4
xdotool keyup Return
sleep 0.2
xdotool keyup F12
sleep 0.8
shot defined
hold_key Escape
away
until_shot keys_closed pixel_is keys_closed 960 300 "$inside_before" || fail "Escape left the dialog open"
hold_key F12
until_shot filled is_orange filled 960 600 || fail "F12 did not fill the canvas: $(pixel filled 960 600)"
hold_key ctrl+z
until_shot unfilled is_white unfilled 960 600 || fail "undo did not take the fill back"

# ---- Escape during a definition clears the chord and leaves the dialog open ------------
open_keys
until_shot keys2 pixel_isnt keys2 960 300 "$inside_before" || fail "the dialog did not open again"
define_fill
hold_key Escape
sleep 1
shot escaped
pixel_is escaped 960 300 "$(pixel keys2 960 300)" || fail "the Escape of a definition closed the dialog"
hold_key Escape
away
until_shot keys2_closed pixel_is keys2_closed 960 300 "$inside_before" || fail "the second Escape left it open"
hold_key F12
sleep 2
shot after_clear
is_white after_clear 960 600 || fail "F12 still runs the fill after its chord was cleared"

# ---- Export to "keys": "keys.cvnkbd", the active preset file itself ----------------------
open_keys
until_shot keys3 pixel_isnt keys3 960 300 "$inside_before" || fail "the dialog did not open a third time"
click $((dlg_x + 385)) $((dlg_y + 20))
box=""
for _ in $(seq 200); do box=$(find_box) && break; sleep 0.1; done
[ -n "$box" ] || fail "no save chooser came up"
xdotool windowfocus --sync "$box" 2>/dev/null
sleep 0.5
shot chooser
xdotool key ctrl+a
xdotool type --delay 60 "$work/keys"
sleep 0.5
xdotool key Return
for _ in $(seq 100); do [ -s "$work/keys.cvnkbd" ] && break; sleep 0.1; done
[ -s "$work/keys.cvnkbd" ] || fail "the export wrote no keys.cvnkbd: $(ls "$work")"
cmp -s "$work/keys.cvnkbd" "$preset" || fail "keys.cvnkbd differs from the active preset"
hold_key Escape
away
exit_by_menu
echo "PASS"
