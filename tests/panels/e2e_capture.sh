#!/bin/bash
# Capturing a selection as a texture in the real program (1920 x 1080, fresh
# HOME): a stroke, a rectangle selected around it, Selection > Make texture
# from selection: the capture window opens with the proposed name, and Enter
# writes the trimmed stroke as a grey PNG under "Brush/Textures/".
# Usage: e2e_capture.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

start_to_canvas
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
# A stroke with the default pencil.
xdotool mousemove 600 500; sleep 0.3; xdotool mousedown 1
for i in $(seq 1 10); do xdotool mousemove $((600 + i * 20)) $((500 + i * 8)); sleep 0.05; done
xdotool mouseup 1; sleep 1
until_shot stroke painted_near stroke 700 540 || fail "the stroke did not paint"

# The rectangle selection tool, 300 x 200 around the stroke.
xdotool mousemove 18 161; sleep 0.3; xdotool click 1; sleep 0.5
xdotool mousemove 550 450; sleep 0.3; xdotool mousedown 1
for i in $(seq 1 10); do xdotool mousemove $((550 + i * 30)) $((450 + i * 20)); sleep 0.05; done
xdotool mouseup 1; sleep 1
shot selected

# Selection > Make texture from selection.
xdotool mousemove 206 10; sleep 0.3; xdotool click 1; sleep 1
xdotool mousemove 236 60; sleep 0.2; xdotool mousemove 236 249; sleep 0.5; xdotool click 1
changed() { [ "$(compare -metric AE "$work/$1.png[240x440+840+150]" "$work/selected.png[240x440+840+150]" null: 2>&1)" != 0 ]; }
until_shot window changed window || fail "the capture window did not open"
textures() { find "$home/Corvendale/Brush/Textures" -name "*.png" | sort; }
before=$(textures)

# Enter stores it, as OK does (the window's place follows its last size).
xdotool mousemove 960 520; sleep 0.4; xdotool key Return
for _ in $(seq 40); do [ "$(textures)" != "$before" ] && break; sleep 0.5; done
new=$(comm -13 <(echo "$before") <(textures))
[ -n "$new" ] || fail "no new texture file"
case "$new" in */Texture\ [0-9]*.png) ;; *) fail "unexpected name $new" ;; esac
read -r w h ch < <(identify -format "%w %h %[channels]\n" "$new")
# Trimmed to the stroke, not the 300 x 200 box.
[ "$w" -lt 300 ] && [ "$h" -lt 200 ] && [ "$w" -gt 100 ] || fail "size ${w}x${h}"
[ "$ch" = "gray" ] || fail "channels $ch"
dark=$(convert "$new" -format "%[fx:int(minima.r*255)]" info:)
[ "$dark" -lt 240 ] || fail "no ink in the texture ($dark)"
close_program
echo "PASS"
