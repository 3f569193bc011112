#!/bin/bash
# The real program saving and opening: paint, Save As through the GTK
# chooser (typing "pic"), the native file's first bytes; a fresh start and
# Open of that file shows the same pixels; Save As "pic.psd" writes a file
# an independent PSD reader opens; Save As "pic.png" is listed in the recent
# files like the layered ones, and the document stays with its own file.
# Usage: e2e_file_commands.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

home1="$work/home1"
mkdir -p "$home1"
start_program "$home1"
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas"
xdotool mousemove 800 500
sleep 0.1
xdotool mousedown 1
for x in $(seq 820 20 1100); do xdotool mousemove "$x" 500; done
xdotool mouseup 1
sleep 1

# ---- Save As "pic": the native file ---------------------------------------------
program_key ctrl+shift+s
answer_chooser "$work/pic"
for _ in $(seq 100); do [ -s "$work/pic.cvd" ] && break; sleep 0.1; done
[ -s "$work/pic.cvd" ] || fail "pic.cvd was not written"
head=$(od -An -tx1 -N8 "$work/pic.cvd" | tr -d ' \n')
[ "$head" = "6a870100f3000000" ] || fail "pic.cvd starts $head"
# What the file holds, once the stroke is surely drawn.
sleep 1
away
shot painted

# ---- Save As "pic.psd": a file the independent reader opens ---------------------
program_key ctrl+shift+s
answer_chooser "$work/pic.psd"
for _ in $(seq 100); do [ -s "$work/pic.psd" ] && break; sleep 0.1; done
[ -s "$work/pic.psd" ] || fail "pic.psd was not written"
if /usr/bin/python3 -c 'import psd_tools' 2>/dev/null; then
  /usr/bin/python3 -c "
import sys
from psd_tools import PSDImage
p = PSDImage.open(sys.argv[1])
assert p.width > 0 and len(list(p.descendants())) >= 1
" "$work/pic.psd" || fail "psd-tools does not open pic.psd"
fi

# ---- Save As "pic.png": a flat picture, in the recent files -----------------------
program_key ctrl+shift+s
answer_chooser "$work/pic.png"
for _ in $(seq 100); do [ -s "$work/pic.png" ] && break; sleep 0.1; done
[ "$(identify -format %m "$work/pic.png" 2>/dev/null)" = PNG ] || fail "pic.png is not a PNG picture"
listed() {  # path: named in the recent files list (wide characters)
  /usr/bin/python3 -c "
import sys
sys.exit(0 if sys.argv[2].encode('utf-16-le') in open(sys.argv[1], 'rb').read() else 1)
" "$home1/Corvendale/Data/recfiles.dat" "$1"
}
for _ in $(seq 50); do listed "$work/pic.png" && break; sleep 0.1; done
listed "$work/pic.png" || fail "pic.png is not in the recent files"
listed "$work/pic.psd" || fail "pic.psd left the recent files"
# Save goes on writing the document's own file, not the picture.
before=$(md5sum <"$work/pic.png")
touch -d '1 hour ago' "$work/pic.psd"
program_keys_save() {
  local w
  w=$(xdotool search --name "^Corvendale Studio$" | head -n1)
  xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool mousemove 960 540
  sleep 0.5
  xdotool key ctrl+s
}
program_keys_save
for _ in $(seq 100); do [ "$work/pic.psd" -nt "$work/pic.png" ] && break; sleep 0.1; done
[ "$work/pic.psd" -nt "$work/pic.png" ] || fail "Save after the PNG did not write pic.psd"
find_box >/dev/null && fail "Save after the PNG asked for a file"
[ "$(md5sum <"$work/pic.png")" = "$before" ] || fail "Save wrote over pic.png"

close_program

# ---- A fresh start, Open "pic.cvd": the same pixels ------------------------------
home2="$work/home2"
mkdir -p "$home2"
start_program "$home2"
wait_window || fail "the window never came up again"
wait_canvas || fail "no white canvas after the restart"
program_key ctrl+o
answer_chooser "$work/pic.cvd" alt+Home
away
# The composite is rebuilt from the layers: allow the rounding of one blend.
close_to() {  # "r g b" "r g b"
  read -r a b c <<<"$1"
  read -r d e f <<<"$2"
  [ $(( (a - d) * (a - d) <= 4 && (b - e) * (b - e) <= 4 && (c - f) * (c - f) <= 4 )) = 1 ]
}
# On a busy machine the file takes a while to open and show.
opened_shows_stroke() { close_to "$(pixel opened 950 500)" "$(pixel painted 950 500)"; }
until_shot opened opened_shows_stroke || true
for at in "950 500" "1050 500" "900 540" "700 500"; do
  set -- $at
  close_to "$(pixel opened "$1" "$2")" "$(pixel painted "$1" "$2")" ||
    fail "at $1,$2 the opened file shows $(pixel opened "$1" "$2"), the painting $(pixel painted "$1" "$2")"
done
close_program
echo "PASS"
