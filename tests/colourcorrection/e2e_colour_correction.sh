#!/bin/bash
# Colour correction in the real program (1920 x 1080, fresh HOME), in one
# program start. A keyboard preset gives colour correction F9, undo Ctrl+Z
# and redo Ctrl+Y. With a few strokes painted, F9 opens the draft document
# "Color correction" with the two correction windows; clicks wait for the
# lookup tables. The brightness slider dragged right and Enter brighten the
# strokes; one Ctrl+Z restores the canvas exactly. Opening again, dragging
# and Escape leave the canvas exact and add no undo step: Ctrl+Y still
# brings the confirmed correction back. The panels are hidden while the
# correction is open and come back after it. A preset saved as "Warm"
# becomes a numbered file, and the export through the save dialog writes
# "looks.cvncc", beginning with int32 142. On the masks page a mask added
# from the mask list is renamed (Enter ends the name, not the correction),
# its colour label is picked with the quick picker, and Escape with the
# picker open closes only the picker.
# Usage: e2e_colour_correction.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

home="$work/home"
mkdir -p "$home/Corvendale/Data"
{
  printf '\x53\x00\x00\x00'
  for i in $(seq 0 82); do
    case $i in
      10) printf '\x7b\x41\xc8\xc8' ;;  # undo: Ctrl+Z
      12) printf '\x7b\x40\xc8\xc8' ;;  # redo: Ctrl+Y
      82) printf '\x5a\xc8\xc8\xc8' ;;  # colour correction: F9
      *) printf '\xc8\xc8\xc8\xc8' ;;
    esac
  done
} >"$home/Corvendale/Data/prs1.kbd"

# The canvas part of two screenshots is the same, pixel for pixel (the
# layer thumbnails of the panels are redrawn on their own time).
same_canvas() {
  convert "$work/$1.png" -crop 1000x600+300+200 +repage "$work/c1.png"
  convert "$work/$2.png" -crop 1000x600+300+200 +repage "$work/c2.png"
  [ "$(compare -metric AE "$work/c1.png" "$work/c2.png" null: 2>&1)" = "0" ]
}
brightness() {  # name x y: r + g + b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  echo $((r + g + b))
}
# Window 58 opens at the right edge, vertically centred; its brightness
# slider's track runs through y 440, its middle (the value 0.5) near x 1755.
opened() { [ "$(pixel "$1" 1520 250)" != "$(pixel painted 1520 250)" ]; }
closed() { ! opened "$1"; }
brighter() { [ "$(brightness "$1" "$px" "$py")" -gt "$base" ]; }
drag_brightness() {
  xdotool mousemove 1755 440
  sleep 0.3
  xdotool mousedown 1
  for x in 1770 1790 1810 1830 1845; do xdotool mousemove "$x" 440; sleep 0.05; done
  xdotool mouseup 1
  sleep 1
  away
}

start_program "$home"
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas after the splash"
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
away
for y in 400 404 408 412; do line_stroke 700 "$y" 1200 "$y" 20 0.2; done
away
shot painted
echo "painted $(date +%T)"

# The first opening builds the lookup tables; clicks wait for them, and the
# cache file appears once they are complete. Escape then closes with the
# whole picture composited afresh: the reference for what follows.
hold_key F9
until_shot opened1 opened opened1 || fail "the correction windows did not open"
# The side window stands at the top left, under the menu bar.
[ "$(pixel opened1 100 60)" != "$(pixel painted 100 60)" ] || fail "the side window is not shown"
# The docked panels (the brush panel at the left, the layers at the right)
# are hidden while the correction runs.
for p in "160 900" "1750 1000"; do
  [ "$(pixel opened1 $p)" != "$(pixel painted $p)" ] || fail "the panel at $p is still shown"
done
for _ in $(seq 240); do [ -s "$home/Corvendale/Data/rgbtables.dat" ] && break; sleep 0.5; done
[ -s "$home/Corvendale/Data/rgbtables.dat" ] || fail "the lookup tables were never finished"
echo "tables $(date +%T)"
sleep 1
hold_key Escape
until_shot before closed before || fail "Escape did not close the correction"
sleep 1
shot before
# A painted pixel of the strokes.
px=950 py=""
for y in $(seq 395 420); do
  [ "$(brightness before $px "$y")" -lt 600 ] && { py=$y; break; }
done
[ -n "$py" ] || fail "no painted pixel found"
base=$(brightness before $px "$py")
echo "stroke pixel at $px $py: $base"

hold_key F9
until_shot opened2 opened opened2 || fail "the correction windows did not open again"
sleep 1
drag_brightness
hold_key Return
until_shot confirmed closed confirmed || fail "the windows stayed open after Enter"
sleep 1
shot confirmed
brighter confirmed || fail "the stroke is not brighter after the correction"
echo "after Enter: $(brightness confirmed $px "$py")"

hold_key ctrl+z
until_shot undone same_canvas undone before || fail "one undo did not restore the canvas exactly"
for p in "160 900" "1750 1000"; do
  [ "$(pixel undone $p)" = "$(pixel painted $p)" ] || fail "the panel at $p did not come back"
done

hold_key F9
until_shot opened3 opened opened3 || fail "the correction windows did not open a third time"
sleep 1
drag_brightness
hold_key Escape
until_shot cancelled same_canvas cancelled before || fail "Escape did not leave the canvas exact"
# No undo step was added: the confirmed correction can still be redone.
hold_key ctrl+y
until_shot redone brighter redone || fail "the cancelled correction took the redo step away"

# Presets: on the presets page a preset saved as "Warm" becomes a numbered
# file; the presets menu's export writes the bundle through the save dialog.
hold_key F9
until_shot opened4 opened opened4 || fail "the correction windows did not open a fourth time"
sleep 1
xdotool mousemove 1739 268 click 1   # the presets tab
sleep 1
ls "$home/Corvendale/Colors/Presets/" >"$work/presets_before"
xdotool mousemove 1539 628 click 1   # save the settings as a new preset
sleep 1.5
xdotool type --delay 150 Warm
hold_key Return
warm=""
for _ in $(seq 40); do
  # The new file among those of the folder (the default presets are there
  # since the first start, so its number follows theirs).
  warm=$(ls "$home/Corvendale/Colors/Presets/" 2>/dev/null | grep -vxF -f "$work/presets_before" |
    grep -E '^[0-9]{3}_Warm_[0-9]+\.dat$' | head -n1)
  [ -n "$warm" ] && break
  sleep 0.5
done
[ -n "$warm" ] || fail "no preset file Warm: $(ls "$home/Corvendale/Colors/Presets/")"
echo "preset file $warm"
xdotool mousemove 1891 628 click 1   # the presets menu
sleep 1.5
xdotool mousemove 1841 665 click 1   # its second entry: export
box=""
for _ in $(seq 100); do box=$(find_box) && break; sleep 0.2; done
[ -n "$box" ] || fail "no save dialog came up"
sleep 1
shot dialog
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool type --delay 50 "$home/looks"
sleep 0.5
xdotool key Return
for _ in $(seq 40); do [ -s "$home/looks.cvncc" ] && break; sleep 0.5; done
[ -s "$home/looks.cvncc" ] || fail "the export wrote no looks.cvncc"
[ "$(head -c 4 "$home/looks.cvncc" | od -An -tx1 | tr -d ' ')" = "8e000000" ] || fail "looks.cvncc does not begin with 142"

# The masks page: its add button opens the mask list ("Custom", then the
# installed masks); the second entry, "Skin", becomes the first mask.
sleep 1
xdotool mousemove 1659 268 click 1   # the masks tab
sleep 1
xdotool mousemove 1710 313 click 1   # add a colour mask
sleep 1.5
shot masklist
xdotool mousemove 1705 299 click 1   # "Skin"
sleep 1.5
shot masked
[ "$(pixel masked 1553 313)" != "$(pixel opened4 1553 313)" ] || fail "no mask button after choosing Skin"
# Its menu (right of its button): rename, type a name, Enter.
xdotool mousemove 1891 313 click 1
sleep 1.5
shot maskmenu
xdotool mousemove 1700 328 click 1   # "Rename"
sleep 1.5
xdotool type --delay 120 "Warm skin"
hold_key Return
sleep 1.5
shot renamed
opened renamed || fail "Enter in the rename field ended the correction"
# "Color label...": the picker opens with the mask's colour; a press in the
# dark corner of its square and OK give the mask that colour.
label() {
  xdotool mousemove 1891 313 click 1
  sleep 1.5
  xdotool mousemove 1700 351 click 1
  sleep 1.5
}
swatch() { read -r r g b <<<"$(pixel "$1" 1553 313)"; echo $((r + g + b)); }
label
shot picker
[ "$(pixel picker 1790 560)" != "$(pixel renamed 1790 560)" ] || fail "the quick picker did not open"
xdotool mousemove 1760 470 mousedown 1
sleep 0.3
xdotool mousemove 1765 475
sleep 0.3
xdotool mouseup 1
sleep 1
xdotool mousemove 1792 560 click 1   # its OK
sleep 1.5
away
shot labelled
[ "$(swatch labelled)" -lt "$(($(swatch renamed) - 150))" ] || fail "the mask's colour label did not darken: $(pixel labelled 1553 313)"
# Escape with the picker open closes only the picker.
label
hold_key Escape
sleep 1.5
away
shot picker_escaped
[ "$(pixel picker_escaped 1790 560)" = "$(pixel labelled 1790 560)" ] || fail "Escape left the quick picker open"
opened picker_escaped || fail "Escape with the picker open closed the correction"
hold_key Escape
until_shot closed_at_end closed closed_at_end || fail "the second Escape did not close the correction"
close_program
echo "PASS"
