#!/bin/bash
# Animation frames in the real program (1920 x 1080, no window manager, one
# start): three layers, each with a patch of its own colour at its own
# place (orange, blue, black), made with the keys of a keyboard preset
# written before the start. The frame keys (Ctrl+Up, Ctrl+Down) show one
# layer at a time, wrapping round the stack; with one onion frame below
# chosen in the animation options window, the frame below shows through,
# paler, and the one below that not at all.
# Usage: e2e_anim_frames.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

key() { for k in "$@"; do hold_chord "$k"; done; }
drag() {  # x1 y1 x2 y2
  xdotool mousemove "$1" "$2"; sleep 0.2
  xdotool mousedown 1; sleep 0.2
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6)); sleep 0.05
  done
  xdotool mouseup 1
  away
}
# A press held a moment: the window's items answer a press and a release
# seen in different frames.
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.4; xdotool mouseup 1; }
# What the place at (x, 500) shows: o orange, b blue, k black, - white
# paper, p a pale tint of blue (onion skin), ? anything else.
place() {  # name x
  case "$(pixel "$1" "$2" 500)" in
    "255 90 0") echo -n o ;;
    "0 165 255") echo -n b ;;
    "0 0 0") echo -n k ;;
    "255 255 255") echo -n - ;;
    *)
      local r g b
      read -r r g b <<<"$(pixel "$1" "$2" 500)"
      if [ "$b" -eq 255 ] && [ "$r" -gt 0 ] && [ "$r" -lt 255 ] && [ "$g" -gt 165 ]; then echo -n p; else echo -n "?"; fi ;;
  esac
}
places() { echo "$(place "$1" 700)$(place "$1" 950)$(place "$1" 1200)"; }
shows() { [ "$(places "$1")" = "$2" ]; }  # name, expected
after_key() {  # name, expected, keys...
  local name=$1 expected=$2
  shift 2
  echo "$(date +%T) $name"
  key "$@"
  until_shot "$name" shows "$name" "$expected" || fail "after $* the places show $(places "$name"), not $expected"
}
# A patch around (x, 500) filled with the main colour, left selected.
patch() {  # x
  key F10
  drag $(($1 - 40)) 480 $(($1 + 40)) 520
  key F11
}

# Key indices: A 40, F1 82, Ctrl 123, Up 20, Down 22. Deselect Ctrl+D (18),
# fill F11 (43), new layer N (51), rectangle selection F10 (54), invert
# Ctrl+I (115), black and white D (136), frames Ctrl+Up (146), Ctrl+Down (147).
home="$work/home"
write_preset "$home" 18=123,43 43=92 51=53 54=91 115=123,48 136=43 146=123,20 147=123,22
echo "$(date +%T) start"
start_to_canvas
echo "$(date +%T) canvas"

# ---- Three layers, one patch each -----------------------------------------------
patch 700
until_shot first shows first o-- || fail "the first patch shows $(places first)"
key ctrl+d n
sleep 1
patch 950
until_shot second shows second oo- || fail "the second patch shows $(places second)"
key ctrl+i
until_shot inverted shows inverted ob- || fail "the second patch was not inverted: $(places inverted)"
key ctrl+d n d
sleep 1
patch 1200
until_shot painted shows painted obk || fail "the patches show $(places painted)"
key ctrl+d

# ---- The frame keys show one layer at a time, wrapping round ----------------------
after_key frame_down -b- ctrl+Down
after_key frame_bottom o-- ctrl+Down
after_key frame_wrapped --k ctrl+Down
after_key frame_up o-- ctrl+Up

# ---- One onion frame below: the frame below shows through ------------------------
# Other > Animation options (the menu's fifth item); in the window, centred
# on the screen, the "Onion skin below" list and its entry "1".
click 353 10
sleep 1
click 400 137
window="395x500+762+290"
until_changed options_window frame_up "$window" || fail "the animation options window did not open"
click 1009 374
until_changed onion_list options_window "200x150+960+390" || fail "the onion skin list did not open"
click 1000 420
# The item shows the choice ("1 frames" in place of "None").
until_changed onion_chosen options_window "170x20+962+365" || fail "the onion choice does not show"
# OK closes the window and leaves solo view: every layer shows.
click 957 756
away
until_shot closed shows closed obk || fail "after closing the options the places show $(places closed)"
after_key onion_top -pk ctrl+Down
close_program
echo "PASS"
