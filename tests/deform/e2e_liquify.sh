#!/bin/bash
# Liquify in the real program (1920 x 1080, fresh HOME), in one program
# start. A band of paint; Filters > Liquify leaves the menu bar, the tool
# options bar and the liquify panel; the panel frames the paint, Enter
# starts liquifying, a push stroke down across the band carries its lower
# edge down, OK commits it and one Ctrl+Z gives the band back. A second run
# is left with Escape: the screen is as before, and the layout saved after
# it equals the one saved before. A third run is ended by the window
# manager's close: the layout and the brushes the program writes on its way
# out equal those before liquify.
# Usage: e2e_liquify.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.3; }
key() { hold_key "$1"; sleep 0.2; }
# Some pixel of the box (w h x y) is light: text, for instance.
lit() {  # name w h x y
  local m
  m=$(convert "$work/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format "%[fx:maxima]" info:)
  awk -v m="$m" 'BEGIN { exit !(m > 0.55) }'
}
# The menu bar's titles (or the running mode's name), and the brush panel's
# texts below where the
# liquify panel ends.
bar_shown() { lit "$1" 1920 16 0 0; }
panels_shown() { lit "$1" 150 300 35 480; }
is_grey() { local r g b; read -r r g b <<<"$(pixel "$1" "$2" "$3")"; [ "$r" -ge 110 ] && [ "$r" -le 145 ] && [ "$r" = "$g" ] && [ "$g" = "$b" ]; }
# The same screen but the navigator, whose small buttons move about as it
# is redrawn.
without_navigator() { convert "$work/$1.png" -fill black -draw "rectangle 1625,360 1920,660" "$work/$1_n.png"; }
same_screen() {
  without_navigator "$1"
  without_navigator "$2"
  [ "$(compare -metric AE "$work/$1_n.png" "$work/$2_n.png" null: 2>&1 | awk '{print int($1)}')" = 0 ]
}
# Takes the screenshot NAME until it stops changing (a thumbnail or a panel
# may still be redrawn).
settle() {  # name
  local i
  shot "$1"
  for i in $(seq 20); do
    sleep 0.5
    shot "$1_next"
    same_screen "$1" "$1_next" && return 0
    mv "$work/$1_next.png" "$work/$1.png"
  done
  return 1
}
stamp() { stat -c %Y.%s "$1" 2>/dev/null || echo none; }
# The layout files of workspace 1 (F5 writes them, as the exit does).
layout_dir() { echo "$home/Corvendale/Data/Workspace/1"; }
save_layout() {  # copy name
  local f="$(layout_dir)/irf.dat" before
  before=$(stamp "$f")
  sleep 1.1  # a new stamp needs the next second
  key F5
  for _ in $(seq 300); do [ "$(stamp "$f")" != "$before" ] && break; sleep 0.1; done
  [ "$(stamp "$f")" != "$before" ] || fail "F5 did not write the layout"
  sleep 0.5
  rm -rf "${work:?}/$1"; mkdir -p "$work/$1"
  cp "$(layout_dir)"/wnds.dat "$(layout_dir)"/irf.dat "$work/$1"/
}
brush_sums() { (cd "$home/Corvendale/Brush" && find . -type f -exec md5sum {} + | sort -k2); }
# Filters > Liquify; waits for the framing phase: the panels gone but the
# menu bar.
open_liquify() {
  click 306 9
  click 340 108
  away
  until_shot framing not_panels framing || fail "the panels are still there"
  bar_shown framing || fail "the menu bar went"
}
not_panels() { ! panels_shown "$1"; }
# The framing page's button that frames the paint alone (the canvas around
# it dims), then Enter: the liquify phase shows the whole canvas again.
start_liquifying() {
  click 190 128
  away
  until_shot framed is_grey framed 400 300 || fail "the frame did not shrink to the paint: $(pixel framed 400 300)"
  key Return
  until_shot liquifying is_white liquifying 400 300 || fail "Enter did not start liquifying: $(pixel liquifying 400 300)"
}
# A push stroke down across the band, until its paint shows below it.
is_orange_at() { is_orange "$1" 950 568; }
push() {
  line_stroke 950 430 950 640 40 0.3
  away
  until_shot "$1" is_orange_at "$1" || fail "the push left $(pixel "$1" 950 568)"
}

echo "start $SECONDS"
start_to_canvas
# A band of paint: strokes 2 pixels apart.
for y in $(seq 496 3 541); do line_stroke 700 "$y" 1200 "$y" 10 0.05; done
away
until_shot painted is_orange painted 950 520 || fail "the paint is $(pixel painted 950 520)"
save_layout before
brushes_before=$(brush_sums)

echo "liquify and OK $SECONDS"
open_liquify
start_liquifying
push pushed
# OK at the foot of the brush page.
click 80 402
away
committed() { panels_shown "$1" && is_orange_at "$1"; }
until_shot committed committed committed || fail "no commit: $(pixel committed 950 568)"
key ctrl+z
away
undone() { is_white "$1" 950 568 && is_orange "$1" 950 530; }
until_shot undone undone undone || fail "Ctrl+Z left $(pixel undone 950 568)"
settle undone || fail "the screen keeps changing after Ctrl+Z"

echo "liquify and Escape $SECONDS"
open_liquify
start_liquifying
push pushed2
key Escape
away
until_shot escaped same_screen escaped undone ||
  fail "Escape left $(compare -metric AE "$work/escaped_n.png" "$work/undone_n.png" null: 2>&1) pixels changed"
save_layout after
cmp -s "$work/before/wnds.dat" "$work/after/wnds.dat" ||
  fail "the windows differ after Escape: $(cmp -l "$work/before/wnds.dat" "$work/after/wnds.dat" | head -5 | tr '\n' ' ')"
cmp -s "$work/before/irf.dat" "$work/after/irf.dat" ||
  fail "the columns and options differ after Escape: $(cmp -l "$work/before/irf.dat" "$work/after/irf.dat" | head -5 | tr '\n' ' ')"

echo "liquify and close $SECONDS"
open_liquify
start_liquifying
push pushed3
close_program
dir=$(layout_dir)
cmp -s "$work/before/wnds.dat" "$dir/wnds.dat" ||
  fail "the windows saved on closing differ: $(cmp -l "$work/before/wnds.dat" "$dir/wnds.dat" | head -5 | tr '\n' ' ')"
cmp -s "$work/before/irf.dat" "$dir/irf.dat" ||
  fail "the columns saved on closing differ: $(cmp -l "$work/before/irf.dat" "$dir/irf.dat" | head -5 | tr '\n' ' ')"
brushes_after=$(brush_sums)
[ "$brushes_before" = "$brushes_after" ] ||
  fail "the brushes saved on closing differ: $(diff <(echo "$brushes_before") <(echo "$brushes_after") | head -5)"
echo "PASS after $SECONDS s"
