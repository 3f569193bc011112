#!/bin/bash
# The preferences dialog in the real program (1920 x 1080, fresh HOME):
# File > Preferences opens it at (400, 30); its pressure-curve icon opens
# the curve popup in its place and Escape brings it back; Escape closes it and writes
# "Data/opt.dat", and closing it with Enter or with its OK button writes the
# same bytes; on page 2 an undo-step count typed as 1 is stored as 2 and a
# maximum brush size typed as 100 as 400; the autosave folder button of
# page 4 starts the file manager (a stub on PATH) with the folder as its
# single argument, and with autosave switched off the page shows neither
# that button nor its slider; an interface scale typed as 300 makes both
# dock columns 1.5 times as wide.
# Usage: e2e_preferences.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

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

# The pressure-curve icon of page 0 opens the curve popup at the pointer
# (180 x 340, below the dialog's lower edge) in the dialog's place; Escape
# brings the dialog back.
pixel_is() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }
click 540 232
away
until_shot curve pixel_isnt curve 630 520 "$(pixel prefs 630 520)" || fail "no curve popup from the pressure-curve icon"
pixel_isnt curve 800 250 "$(pixel prefs 800 250)" || fail "the preferences stayed open beside the curve popup"
hold_key Escape
until_shot curve_closed pixel_is curve_closed 630 520 "$(pixel prefs 630 520)" || fail "Escape left the curve popup open"
until_shot prefs_back pixel_is prefs_back 700 250 "$(pixel prefs 700 250)" || fail "the preferences did not come back"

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

# And so does the OK button (70 wide, centred right of the page list, 12
# above the lower edge).
open_prefs
until_shot prefs_ok pixel_isnt prefs_ok 700 250 "$inside_before" || fail "the preferences did not open for OK"
rm -f "$opt"
click 678 418
for _ in $(seq 40); do [ -s "$opt" ] && break; sleep 0.25; done
cmp -s "$opt" "$work/by_escape.dat" || fail "OK wrote other bytes than Escape"

# A number typed into a slider: a double click on its number, the digits,
# then a press on the empty part of the page list ends the typing.
# The number's field is dark, its selected text blue-grey, while it takes text; a double click the loaded
# program did not see as one is given again, with another pause between its clicks (the program
# counts the pause in its own frames).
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
float_at() { od -An -t f4 -j "$2" -N 4 "$1" | tr -d ' '; }

# Page 2: undo steps (the first slider) and the maximum brush size (the third).
open_prefs
until_shot prefs3 pixel_isnt prefs3 700 250 "$inside_before" || fail "the preferences did not open a third time"
click 450 94
type_into 795 47 1
type_into 795 111 100
shot page2
# The file of the earlier close goes first, so that the one read is the one
# this Escape writes.
rm -f "$opt"
hold_key Escape
for _ in $(seq 40); do [ -s "$opt" ] && break; sleep 0.25; done
[ -s "$opt" ] || fail "Escape did not write Data/opt.dat after the typed values"
size=$(stat -c %s "$opt")
[ "$(float_at "$opt" 17)" = 2 ] || fail "undo steps typed as 1 were stored as $(float_at "$opt" 17)"
[ "$(float_at "$opt" $((size - 5)))" = 400 ] ||
  fail "a maximum brush size typed as 100 was stored as $(float_at "$opt" $((size - 5)))"

# Page 4: the autosave folder button hands the folder to the file manager.
open_prefs
until_shot prefs4 pixel_isnt prefs4 700 250 "$inside_before" || fail "the preferences did not open a fourth time"
click 450 138
shot page4
click 600 102
for _ in $(seq 40); do [ -s "$work/opened.txt" ] && break; sleep 0.25; done
[ -s "$work/opened.txt" ] || fail "the folder button started no file manager"
[ "$(wc -l <"$work/opened.txt")" -eq 1 ] || fail "the file manager got $(cat "$work/opened.txt")"
grep -q "Corvendale" "$work/opened.txt" || fail "the file manager got $(cat "$work/opened.txt")"
echo "file manager got: $(cat "$work/opened.txt")"
# Autosave off: the slider and the folder button go, the rest moves up.
click 535 50
away
# The folder button's row (the folder's path) is empty then.
folder_row() { convert "$work/$1.png" -crop 300x22+530+91 +repage -depth 8 rgb:- | md5sum; }
until_shot page4_off eval '[ "$(folder_row page4_off)" != "$(folder_row page4)" ]' ||
  fail "with autosave off page 4 still shows its folder button"
click 535 50
away

# Page 0: the interface scale typed as 300 makes the dock columns 1.5 times
# as wide: measured on a plain row of the canvas, where the white page
# meets the left and the right columns.
white_ends() {  # name: the first and the last white x on row 1000
  convert "$work/$1.png" -crop 1920x1+0+1000 -depth 8 txt:- | grep -v '^#' |
    awk -F'[,:]' '/#FFFFFF/ { if (first == "") first = $1; last = $1 } END { print first, last }'
}
shot unscaled
read -r left0 right0 <<<"$(white_ends unscaled)"
click 450 50
type_into 795 47 300
shot page0_scaled
hold_key Escape
away
until_shot scaled eval '! is_white scaled 360 1000 && ! is_white scaled 1550 1000' ||
  fail "the dock columns did not widen: $(pixel scaled 360 1000) / $(pixel scaled 1550 1000)"
read -r left1 right1 <<<"$(white_ends scaled)"
echo "left column $left0 -> $left1, right column $((1919 - right0)) -> $((1919 - right1))"
# 1.5 times, to within three pixels of the columns' own frames and the
# separator's shading lines, which do not grow with the scale.
[ $((left1 * 2 - left0 * 3)) -ge -6 ] && [ $((left1 * 2 - left0 * 3)) -le 6 ] ||
  fail "the left columns went from $left0 to $left1 wide"
[ $(((1919 - right1) * 2 - (1919 - right0) * 3)) -ge -6 ] && [ $(((1919 - right1) * 2 - (1919 - right0) * 3)) -le 6 ] ||
  fail "the right columns went from $((1919 - right0)) to $((1919 - right1)) wide"
# The menu bar is 1.5 times as large now.
exit_by_menu 30 14 70 500
echo "PASS"
