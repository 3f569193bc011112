#!/bin/bash
# The interface language in the real program (1920 x 1080, fresh HOME): File >
# Language opens the language window; "German" stores exactly "German" in
# language.txt and relabels the menu bar and the hovered button's tip at
# once, and a restart starts in German; "Korean" stores "Korean" and draws
# the bar with the CJK font; "English" brings the English bar back.
# Usage: e2e_language.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# Every click is followed by a wait on what it opens or writes.
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }
# The titles of the menu bar, as a picture.
bar() { convert "$work/$1.png" -crop 700x20+0+0 +repage "$work/$1-bar.png"; }
same() { [ "$(compare -metric AE "$work/$1-bar.png" "$work/$2-bar.png" null: 2>&1)" = 0 ]; }
# The tip box beside the Layers panel's new-layer button, as a picture.
tip_box() {
  convert "$work/$1.png" -crop 900x480+1020+600 +repage -fill black +opaque "rgb(255,243,188)" \
    -fill white -opaque "rgb(255,243,188)" -trim +repage "$work/$1-tip.png" 2>/dev/null
}
rest_on_new_layer() {  # screenshot name
  xdotool mousemove 1634 1062
  sleep 0.3
  xdotool mousemove 1635 1062
  for _ in $(seq 60); do
    shot "$1"
    [ "$(convert "$work/$1.png" -crop 900x480+1020+600 +repage -fill black +opaque "rgb(255,243,188)" \
      -fill white -opaque "rgb(255,243,188)" -format "%[fx:round(mean*w*h)]" info:)" -gt 300 ] && break
    sleep 0.3
  done
  tip_box "$1"
  away
}
# File > Language, then the item of the language (its row in the window);
# each click waits for what it opens, as the program may still be busy with
# the last switch.
choose() {  # row
  shot "before$1"
  click 20 10
  until_shot "menu$1" pixel_changed "before$1" "menu$1" 100 300 || fail "File did not open its menu"
  click 50 306
  until_shot "window$1" pixel_changed "before$1" "window$1" 875 400 || fail "no language window"
  click 875 $((276 + 7 + 24 * $1 + 8))
  away
}
pixel_changed() { [ "$(pixel "$1" "$3" "$4")" != "$(pixel "$2" "$3" "$4")" ]; }  # a b x y
stored() { cat "$home/Corvendale/language.txt"; }
# Waits until language.txt holds exactly the name: its bytes and no more.
wait_stored() {  # name
  for _ in $(seq 40); do
    [ "$(stored)" = "$1" ] && [ "$(stat -c %s "$home/Corvendale/language.txt")" = "${#1}" ] && return 0
    sleep 0.5
  done
  fail "language.txt holds '$(stored)' after choosing $1"
}
# Takes the screenshot NAME until its bar differs from (or, with "=", equals)
# the bar of screenshot OTHER: a switch under the sanitizers takes a while.
wait_bar() {  # name [=] other
  local name=$1 want=differs
  shift
  [ "$1" = "=" ] && { want=equals; shift; }
  for _ in $(seq 40); do
    shot "$name"
    bar "$name"
    if same "$name" "$1"; then [ $want = equals ] && return 0; else [ $want = differs ] && return 0; fi
    sleep 0.5
  done
  return 1
}

start_to_canvas
shot english
bar english
rest_on_new_layer tip_english

choose 6
wait_stored German
wait_bar german english || fail "the menu bar kept its English titles"
rest_on_new_layer tip_german
[ "$(compare -metric AE "$work/tip_english-tip.png" "$work/tip_german-tip.png" null: 2>&1)" != 0 ] ||
  fail "the new-layer tip stayed English"

# A restart starts in German.
close_program
start_program "$home"
wait_window || fail "the window never came up again"
wait_canvas || fail "no canvas after the restart"
away
shot restarted
bar restarted
same restarted german || fail "the restart did not start in German"

choose 10
wait_stored Korean
wait_bar korean german || fail "the menu bar kept its German titles"
same korean english && fail "the menu bar shows English after Korean"

choose 0
wait_stored English
wait_bar back = english || fail "English did not bring the English menu bar back"
close_program
echo "PASS"
