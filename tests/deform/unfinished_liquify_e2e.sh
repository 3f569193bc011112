#!/bin/bash
# Liquify in the real program (1920 x 1080, fresh HOME), in one program
# start: after a stroke, Filters > Liquify leaves the menu bar, the tool
# options bar and the liquify panel; Enter starts liquifying, a push stroke
# across the paint moves it, Enter commits, and one Ctrl+Z brings the paint
# back where it was.
# Usage: unfinished_liquify_e2e.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.8; }
key() { xdotool key "$@"; sleep 0.8; }
# until_shot for up to two minutes: the commit resamples the whole area at
# full size, slow under the sanitizers on a loaded machine.
until_long() { for _ in 1 2 3 4 5 6; do until_shot "$@" && return 0; done; return 1; }
is_dark() { local r g b; read -r r g b <<<"$(pixel "$1" "$2" "$3")"; [ "$r" -le 80 ] && [ "$g" -le 80 ]; }

start_to_canvas
sleep 1
shot start
# A band of paint: strokes 4 pixels apart.
for y in $(seq 480 2 540); do line_stroke 700 "$y" 1200 "$y" 10 0.1; done
away
until_shot painted is_orange painted 950 510 || fail "the paint is $(pixel painted 950 510)"
# Filters > Liquify: the panels step aside, the menu bar and the tool
# options bar stay.
click 306 9
click 340 108
away
until_shot framing is_dark framing 120 600 || fail "the brush panel is still there: $(pixel framing 120 600)"
shot framing
key Return
sleep 3
# A push stroke down across the band carries its lower edge below row 568.
is_white_at() { is_white "$1" 950 568; }
is_orange_at() { is_orange "$1" 950 568; }
is_white_at framing || fail "row 568 is painted before the push"
# A press while the reduced copy is still being composited is not taken:
# the push is repeated until it shows.
pushed=""
for _ in 1 2 3 4 5; do
  line_stroke 950 430 950 640 40 1.5
  away
  until_shot pushed is_orange_at pushed && { pushed=1; break; }
done
[ -n "$pushed" ] || fail "the push left $(pixel pushed 950 568)"
# Enter commits: the interface comes back (the menu bar's titles), the pushed
# paint stays; one Ctrl+Z restores it.
key Return
bar_back() { local r g b; read -r r g b <<<"$(pixel "$1" 21 8)"; [ "$r" -ge 140 ] && is_orange_at "$1"; }
until_long committed bar_back committed || fail "no commit: $(pixel committed 21 8), $(pixel committed 950 568)"
key ctrl+z
until_long undone is_white_at undone || fail "Ctrl+Z left $(pixel undone 950 568)"
