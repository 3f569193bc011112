#!/bin/bash
# Quick export in the real program: the first export of a new document opens
# the "Export" window and writes nothing; a chosen folder and quality index 4
# then give Untitled_001.jpg at JPEG quality 60 and the next export
# Untitled_002.jpg; Enter closes the window in its settings state and
# exports in its export state; 5 typed as the width is stored as 8; a saved
# preset chosen again restores every setting; the preset name prompt shows
# the captions of its two buttons.
# Usage: e2e_quick_export.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

# The window's top left corner on the screen: 585 x 710 centred.
wx=667
wy=185
click() {  # window x, y
  xdotool mousemove $((wx + $1)) $((wy + $2))
  sleep 0.2
  xdotool click 1
  sleep 0.4
}
program_keys() {  # keys
  local w
  w=$(xdotool search --name "^Corvendale Studio$" | head -n1)
  xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool key "$@"
  sleep 0.8
}

start_to_canvas
out="$home/exports"
mkdir -p "$out"

# Nothing but the program's own files under the home and the exports folder.
no_pictures() { [ -z "$(find "$home" -name '*.jpg' -o -name '*.png' | grep -v /Corvendale/)" ]; }
wait_file() { for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done; return 1; }

# ---- The first export of the new document asks ---------------------------------
xdotool mousemove 960 540
program_keys shift+alt+s
sleep 1
shot export
no_pictures || fail "the first export wrote a file"

# ---- Destination: this folder, chosen in the GTK folder chooser -------------------
click 25 211
click 400 211
box=""
for _ in $(seq 200); do box=$(find_box) && break; sleep 0.1; done
[ -n "$box" ] || fail "no folder chooser came up"
xdotool windowfocus --sync "$box" 2>/dev/null
sleep 0.5
shot chooser
# The location entry, then the whole path over what the entry holds: its
# completion takes the first characters typed into a fresh entry.
xdotool key ctrl+l
sleep 0.5
xdotool type --delay 60 "$out"
sleep 0.6
xdotool key ctrl+a
sleep 0.3
xdotool type --delay 60 "$out/"
sleep 0.5
xdotool key Return
for _ in $(seq 100); do find_box >/dev/null || break; sleep 0.1; done
find_box >/dev/null && fail "the folder chooser did not close"
sleep 0.5

# ---- Quality index 4: typed into the slider's number ------------------------------
click 219 27
xdotool type --delay 50 "4"
click 300 640
shot settings

# ---- A preset of these settings; PNG; the preset again ----------------------------
click 522 34
sleep 0.5
# The name prompt (200 x 100, 100 left of the pointer): its two buttons, 55 x
# 18 at (35, 72) and (110, 72), carry readable captions, not a bare fill.
shot prompt
for bx in 35 110; do
  spread=$(convert "$work/prompt.png" -crop "35x10+$((wx + 422 + bx + 8))+$((wy + 34 + 76))" +repage \
    -colorspace gray -format "%[fx:int(100*(maxima-minima))]" info:)
  [ "$spread" -ge 20 ] || fail "the name prompt's button at $bx shows no caption (spread $spread)"
done
xdotool type --delay 50 "mine"
# The name prompt opens 100 left of the pointer; its OK button.
xdotool mousemove $((wx + 522 - 100 + 62)) $((wy + 34 + 81))
sleep 0.2
xdotool click 1
sleep 0.5
click 107 34
xdotool mousemove $((wx + 107 + 10)) $((wy + 43 + 29 + 8))
sleep 0.2
xdotool click 1
sleep 0.5
shot png
click 455 34
xdotool mousemove $((wx + 455 + 20)) $((wy + 43 + 7 + 8))
sleep 0.2
xdotool click 1
sleep 0.5
shot preset

# ---- Export from the window, then by the key -------------------------------------
click 220 682
wait_file "$out/Untitled_001.jpg" || { shot failed; fail "Untitled_001.jpg was not written"; }
quality=$(identify -verbose "$out/Untitled_001.jpg" | awk '/Quality:/ {print $2}')
[ "$quality" = "60" ] || fail "Untitled_001.jpg has quality $quality"
sleep 1
shot message
program_keys shift+alt+s
wait_file "$out/Untitled_002.jpg" || fail "the second export did not write Untitled_002.jpg"

# ---- A second document: 5 typed as the width is stored as 8; Enter exports ------
program_keys ctrl+n
sleep 1
program_keys Return
sleep 1
xdotool mousemove 960 540
program_keys shift+alt+s
sleep 1
shot second_document
click 120 453
xdotool mousemove $((wx + 120)) $((wy + 462 + 7 + 4 * 22 + 8))
sleep 0.2
xdotool click 1
sleep 0.5
click 236 453
xdotool type --delay 50 "5"
click 300 640
shot width
program_keys Return
# The second document is named "Untitled 1" by the new-document window.
third=""
for _ in $(seq 60); do
  third=$(ls "$out" | grep -v '^Untitled_00[12]\.jpg$' | grep '\.jpg$' | head -n1)
  [ -n "$third" ] && break
  sleep 0.5
done
[ -n "$third" ] || fail "Enter did not export: $(ls "$out" | tr '\n' ' ')"
send_close
wait_exit 60 || fail "the program did not end"
/usr/bin/python3 - "$home/Corvendale/Data/fexp.dat" <<'PY' || fail "the settings file does not hold what was chosen"
import struct, sys
b = open(sys.argv[1], "rb").read()
n = struct.unpack_from("<i", b, 4)[0]
p = 8
recs = []
def wstr():
    global p
    c = struct.unpack_from("<i", b, p)[0]; p += 4
    s = b[p:p + 2 * c].decode("utf-16-le"); p += 2 * c
    return s
for i in range(n):
    fmt, dest = struct.unpack_from("<ii", b, p); p += 8
    show = b[p]; p += 1
    q = struct.unpack_from("<f", b, p)[0]; p += 4
    p += 5
    folder = wstr(); name = wstr()
    for k in range(8):
        p += 4; wstr()
    recs.append(dict(format=fmt, dest=dest, quality=q, folder=folder, name=name))
for i in range(n):
    mode, w, h, gap = struct.unpack_from("<iiii", b, p); p += 17
    recs[i].update(mode=mode, width=w)
cur = recs[0]
print(recs)
assert n == 2 and recs[1]["name"] == "mine", "no preset"
assert cur["width"] == 8 and cur["mode"] == 4, "width"
assert cur["format"] == 1 and int(cur["quality"]) == 4 and cur["dest"] == 3, "settings"
assert recs[1]["format"] == 1 and int(recs[1]["quality"]) == 4, "preset"
PY
echo "PASS"
