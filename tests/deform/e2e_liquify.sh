#!/bin/bash
# Liquify in the real program (1920 x 1080, fresh HOME), in one program
# start. A band of paint; Filters > Liquify leaves the menu bar, the tool
# options bar and the liquify panel; the panel frames the paint, Enter
# starts liquifying, a push stroke down across the band carries its lower
# edge down, OK commits it and one Ctrl+Z gives the band back. A second run
# is left with Escape: the screen (windows, columns, layers, brush) is as
# before but the navigator. A third run is ended by the window manager's
# close, which the program answers with the document's question and ends.
# Usage: e2e_liquify.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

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
# it dims), then Enter. Enter builds the mesh and the draft, which takes a
# while under the sanitizers on a busy machine; the program shows it has
# done so by the liquify panel's brush page, which reaches below the
# framing page (the region under it changes), and by the whole canvas
# again. Each wait is bounded by time, not by a number of screenshots: a
# screenshot itself takes long on a loaded machine.
left_framing() {  # name
  [ "$(compare -metric AE "$work/$1.png[200x110+10+290]" "$work/framed.png[200x110+10+290]" null: 2>&1)" != 0 ]
}
until_seconds() {  # seconds, name, check...
  local end=$((SECONDS + $1)) name=$2
  shift 2
  while :; do
    shot "$name"
    "$@" && return 0
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 1
  done
}
start_liquifying() {
  click 190 128
  away
  until_shot framed is_grey framed 400 300 || fail "the frame did not shrink to the paint: $(pixel framed 400 300)"
  local pressed=$SECONDS
  key Return
  until_seconds 300 liquifying left_framing liquifying ||
    fail "Enter did not start liquifying: the framing page is still shown after $((SECONDS - pressed)) s"
  until_seconds 120 liquifying is_white liquifying 400 300 ||
    fail "the liquify view did not show the canvas: $(pixel liquifying 400 300)"
  echo "Enter took $((SECONDS - pressed)) s"
}
# Push strokes down across the band until its paint shows well below it.
# How far one stroke carries the paint follows the pointer's speed, which a
# loaded machine makes uneven, so up to four strokes are given.
# The band's lower edge is the pencil's pale grain: a tint of the paint over
# white, not its full colour.
tinted() {  # name x y
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$r" -ge 230 ] && [ "$b" -le 205 ] && [ $((r - b)) -ge 40 ] && [ $((g - b)) -ge 10 ]
}
pushed_far() { tinted "$1" 950 583; }
push() {
  local i
  for i in 1 2 3 4; do
    line_stroke 950 430 950 640 40 0.3
    away
    for _ in $(seq 16); do
      shot "$1"
      pushed_far "$1" && return 0
      sleep 0.5
    done
  done
  fail "four pushes left $(pixel "$1" 950 583)"
}

echo "start $SECONDS"
start_to_canvas
# A band of paint: strokes 3 pixels apart.
for y in $(seq 496 3 541); do line_stroke 700 "$y" 1200 "$y" 10 0.05; done
away
until_shot painted tinted painted 950 520 || fail "the paint is $(pixel painted 950 520)"

echo "liquify and OK $SECONDS"
open_liquify
start_liquifying
push pushed
# OK at the foot of the brush page.
click 80 402
away
# Liquify fitted the canvas between the window's side bands when it
# started, and the painting view keeps that fit after the commit: the band
# is where the liquify view showed it.
committed() { panels_shown "$1" && pushed_far "$1"; }
until_shot committed committed committed || fail "no commit: $(pixel committed 950 583)"
key ctrl+z
away
undone() { is_white "$1" 950 583 && tinted "$1" 950 520; }
until_shot undone undone undone || fail "Ctrl+Z left $(pixel undone 950 583) below, $(pixel undone 950 520) on the band"
settle undone || fail "the screen keeps changing after Ctrl+Z"

echo "liquify and Escape $SECONDS"
open_liquify
start_liquifying
push pushed2
key Escape
away
until_shot escaped same_screen escaped undone ||
  fail "Escape left $(compare -metric AE "$work/escaped_n.png" "$work/undone_n.png" null: 2>&1) pixels changed"
echo "liquify and close $SECONDS"
open_liquify
start_liquifying
push pushed3
# The close request during liquify: the question is about the document
# (answered No), and the program ends.
close_program
echo "PASS after $SECONDS s"
