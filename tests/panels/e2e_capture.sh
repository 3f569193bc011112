#!/bin/bash
# Capturing a selection as a texture in the real program (1920 x 1080, fresh
# HOME): a stroke, a 300 x 200 rectangle selected around it, Selection >
# Make texture from selection: the capture window opens with the proposed
# name and the trimmed size, whose text grows while "Trim to content" is
# off; OK writes the trimmed stroke as a grey PNG under "Brush/Textures/",
# and the textures popup, opened from the brush settings panel, shows it
# after the three textures of the fresh library.
# Usage: e2e_capture.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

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
# The window's left and top edges: the first pixels of its background
# colour right of the selection and down its middle.
edge() {  # name geometry (a one-pixel line): the offset of the first such pixel
  convert "$work/$1.png" -crop "$2" -depth 8 txt:- | awk -F'[,:]' '/#2F3333/ {print $1 + $2; exit}'
}
opened() { [ -n "$(edge "$1" 300x1+860+400)" ]; }
until_shot window opened window || fail "the capture window did not open"
left=$((860 + $(edge window 300x1+860+400)))
top=$((150 + $(edge window "1x500+$((left + 125))+150")))
[ "$left" -lt 1100 ] && [ "$top" -lt 600 ] || fail "no capture window at ${left}, ${top}"
# The size text under the preview, light on the window's grey: its width.
size_width() {
  convert "$work/$1.png" -crop "130x20+$((left + 60))+$((top + 298))" +repage -threshold 50% \
    -format "%@" info: | cut -dx -f1
}
trimmed=$(size_width window)
[ "${trimmed:-0}" -gt 20 ] || fail "no size text in the capture window"
# "Trim to content" off: the whole 300 x 200 selection, a longer text; on
# again: the trimmed size as before.
xdotool mousemove $((left + 23)) $((top + 332)); sleep 0.3; xdotool click 1; sleep 0.5
wider() { [ "$(size_width "$1")" -gt "$trimmed" ]; }
until_shot whole wider whole || fail "the size text did not grow with the whole selection"
xdotool mousemove $((left + 23)) $((top + 332)); sleep 0.3; xdotool click 1; sleep 0.5
same() { [ "$(size_width "$1")" -eq "$trimmed" ]; }
until_shot trimmed same trimmed || fail "the size text did not come back with trimming"
textures() { find "$home/Corvendale/Brush/Textures" -name "*.png" | sort; }
before=$(textures)
[ "$(echo "$before" | wc -l)" -eq 3 ] || fail "the fresh library has not three textures"

# OK stores it.
xdotool mousemove $((left + 85)) $((top + 436)); sleep 0.3; xdotool click 1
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

# The textures popup: the brush settings panel at the top of the left
# column, its "General" section (header at y 115) closed, puts the headers
# of the other sections 20 apart; its "Texture" section opened (header at
# y 197) shows its texture at the right, which opens the popup under it.
# The fourth cell of its first row holds the new texture: the stroke's
# greys, neither white nor the grey of the transparency checks.
away
xdotool mousemove 171 115; sleep 0.3; xdotool click 1; sleep 0.8
xdotool mousemove 171 197; sleep 0.3; xdotool click 1
away
# The section's texture swatch: a grain of many greys.
swatch() { [ "$(convert "$work/$1.png" -crop 20x20+257+242 +repage -format %k info:)" -gt 5 ]; }
until_shot section swatch section || fail "the brush's texture section did not open"
xdotool mousemove 267 252; sleep 0.3; xdotool click 1; sleep 0.5
away
# The popup's folder row crosses the canvas; the cell lies under it.
popup_with_stroke() {
  read -r r _ < <(pixel "$1" 500 294)
  [ "$r" -lt 120 ] || return 1
  [ "$(convert "$work/$1.png" -crop 120x120+459+313 +repage -depth 8 txt:- | grep -v '^#' |
    grep -vc '#FFFFFF\|#CCCCCC')" -gt 50 ]
}
until_shot popup popup_with_stroke popup || fail "the textures popup does not show the new texture"
close_program
echo "PASS"
