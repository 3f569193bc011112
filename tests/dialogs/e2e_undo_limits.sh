#!/bin/bash
# The undo limits of the preferences in the real program (1920 x 1080, fresh
# HOME): on page 2 the undo memory (the second slider) typed as 300 is
# stored at offset 21 of "Data/opt.dat"; after a restart the page shows it
# and closing writes it again; an absurd undo memory in the file (1e30) is
# refused on its own while the undo steps beside it read.
# Usage: e2e_undo_limits.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.8; }
pixel_isnt() { [ "$(pixel "$1" "$2" "$3")" != "$4" ]; }
float_at() { od -An -t f4 -j "$2" -N 4 "$1" | tr -d ' '; }
put_float() {  # file offset value
  python3 -c 'import struct,sys; f=open(sys.argv[1],"r+b"); f.seek(int(sys.argv[2])); f.write(struct.pack("<f", float(sys.argv[3])))' "$@"
}

# File > Preferences, then page 2 of its list.
open_page2() {
  local before
  shot closed
  before=$(pixel closed 700 250)
  click 20 10
  click 60 284
  away
  until_shot prefs pixel_isnt prefs 700 250 "$before" || fail "no preferences window"
  click 450 94
  away
}
# Escape closes the dialog and writes the options file afresh.
close_and_save() {
  rm -f "$opt"
  hold_key Escape
  for _ in $(seq 40); do [ -s "$opt" ] && break; sleep 0.25; done
  [ -s "$opt" ] || fail "Escape did not write Data/opt.dat"
}
# A number typed into a slider, as e2e_preferences.sh types it.
type_into() {  # x y digits
  local try
  for try in 150 90 200 120 60 170 100 220; do
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click --repeat 2 --delay "$try" 1
    sleep 1
    shot typing
    convert "$work/typing.png" -crop 60x16+$(($1 - 45))+$(($2 - 10)) txt:- | grep -qE '#151C22|#506A83' && break
    [ "$try" = 220 ] && fail "the slider's number at ($1, $2) never took text"
  done
  xdotool type --delay 80 "$3"
  sleep 0.3
  click 450 330
}
# The undo memory slider's row of the page, to compare between runs.
memory_row() { convert "$work/$1.png" -crop 420x22+560+68 +repage -depth 8 rgb:- | md5sum; }

start_to_canvas
sleep 1
opt="$home/Corvendale/Data/opt.dat"

open_page2
shot page2_default
type_into 795 79 300
shot page2_typed
close_and_save
[ "$(float_at "$opt" 21)" = 300 ] || fail "undo memory typed as 300 was stored as $(float_at "$opt" 21)"
[ "$(float_at "$opt" 17)" = 150 ] || fail "the undo steps became $(float_at "$opt" 17)"
exit_by_menu

# Read back: the page shows the stored value, and closing writes it again.
start_to_canvas
sleep 1
open_page2
shot page2_reread
[ "$(memory_row page2_reread)" = "$(memory_row page2_typed)" ] || fail "after a restart the undo memory row differs from the one typed"
[ "$(memory_row page2_reread)" != "$(memory_row page2_default)" ] || fail "after a restart the undo memory row shows the default"
close_and_save
[ "$(float_at "$opt" 21)" = 300 ] || fail "the undo memory read back as $(float_at "$opt" 21)"
exit_by_menu

# An absurd undo memory is refused; the undo steps beside it still read.
put_float "$opt" 17 40
put_float "$opt" 21 1e30
start_to_canvas
sleep 1
open_page2
shot page2_refused
[ "$(memory_row page2_refused)" = "$(memory_row page2_default)" ] || fail "the refused undo memory row is not the default's"
close_and_save
[ "$(float_at "$opt" 21)" = 800 ] || fail "an undo memory of 1e30 was read as $(float_at "$opt" 21)"
[ "$(float_at "$opt" 17)" = 40 ] || fail "the undo steps beside it read as $(float_at "$opt" 17)"
exit_by_menu
echo "PASS"
