#!/bin/bash
# The preferences dialog in the real program (1920 x 1080, fresh HOME):
# File > Preferences opens it at (400, 30); Escape closes it and writes
# "Data/opt.dat", and closing it with Enter writes the same bytes; the
# autosave folder button of page 4 starts the file manager (a stub on PATH)
# with the folder as its single argument; dragging the interface-scale
# slider to about 300 widens both dock columns.
# Usage: e2e_preferences.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.8; }
pixel_isnt() { [ "$(pixel "$1" "$2" "$3")" != "$4" ]; }

# A file manager that records its arguments, one a line.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<STUB
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a" >>"$work/opened.txt"; done
STUB
chmod +x "$work/bin/xdg-open"

start_to_canvas PATH="$work/bin:$PATH"
sleep 1
opt="$home/Corvendale/Data/opt.dat"

# File > Preferences: the eleventh item of the File menu.
open_prefs() {
  click 20 10
  click 60 284
  away
}

shot before
inside_before=$(pixel before 700 250)
open_prefs
until_shot prefs pixel_isnt prefs 700 250 "$inside_before" || fail "no preferences window at (400, 30)"

# Escape closes it and writes the options.
rm -f "$opt"
hold_key Escape
for _ in $(seq 40); do [ -s "$opt" ] && break; sleep 0.25; done
[ -s "$opt" ] || fail "Escape did not write Data/opt.dat"
cp "$opt" "$work/by_escape.dat"
until_shot closed_escape pixel_isnt closed_escape 700 250 "$(pixel prefs 700 250)" ||
  fail "Escape left the preferences open"

# Enter writes the very same bytes.
open_prefs
until_shot prefs2 pixel_isnt prefs2 700 250 "$inside_before" || fail "the preferences did not open again"
rm -f "$opt"
hold_key Return
for _ in $(seq 40); do [ -s "$opt" ] && break; sleep 0.25; done
cmp -s "$opt" "$work/by_escape.dat" || fail "Enter wrote other bytes than Escape"

# Page 4: the autosave folder button hands the folder to the file manager.
open_prefs
until_shot prefs3 pixel_isnt prefs3 700 250 "$inside_before" || fail "the preferences did not open a third time"
click 450 138
shot page4
click 600 102
for _ in $(seq 40); do [ -s "$work/opened.txt" ] && break; sleep 0.25; done
[ -s "$work/opened.txt" ] || fail "the folder button started no file manager"
[ "$(wc -l <"$work/opened.txt")" -eq 1 ] || fail "the file manager got $(cat "$work/opened.txt")"
grep -q "Corvendale" "$work/opened.txt" || fail "the file manager got $(cat "$work/opened.txt")"
echo "file manager got: $(cat "$work/opened.txt")"

# Page 0: the interface scale slider dragged to about 300 widens the dock
# columns by half: the canvas beside both columns is covered by them.
click 450 50
shot page0
is_white page0 360 700 && is_white page0 1550 700 || fail "the canvas beside the columns is not white"
xdotool mousemove 584 57
sleep 0.3
xdotool mousedown 1
for x in $(seq 590 6 692); do xdotool mousemove "$x" 57; sleep 0.02; done
sleep 0.3
xdotool mouseup 1
sleep 1
hold_key Escape
away
until_shot scaled eval '! is_white scaled 360 700 && ! is_white scaled 1550 700' ||
  fail "the dock columns did not widen: $(pixel scaled 360 700) / $(pixel scaled 1550 700)"
exit_by_menu
echo "PASS"
