#!/bin/bash
# The real program as an artist starts it, on an X server without a window
# manager (1920 x 1080): the splash, then the white canvas; painting with the
# mouse; the wheel over the canvas and over a panel; the close request after
# loading and during the splash; the report of missing framebuffer objects.
# Usage: e2e_spine.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }

use_display 1920x1080

# ---- 1. The splash, then the white canvas of document 1 ------------------------
home1="$work/home1"
mkdir -p "$home1"
start_program "$home1"
wait_window || fail "the window never came up"
# Held keys must not repeat (the server forgets this when its last client leaves).
xset r off
# The splash: the picture on a grey screen, the progress bar below it.
splash=""
for i in $(seq 100); do
  shot "splash"
  [ "$(pixel splash 100 100)" = "89 89 89" ] && { splash=yes; break; }
  sleep 0.05
done
[ -n "$splash" ] || fail "no splash (the corner is $(pixel splash 100 100))"
# Then the white canvas of document 1, once the first frame is drawn.
canvas=""
for i in $(seq 120); do
  sleep 0.5
  shot canvas
  is_white canvas 960 540 && [ "$(pixel canvas 100 100)" != "89 89 89" ] && { canvas=yes; break; }
done
[ -n "$canvas" ] || fail "no white canvas after the splash (centre $(pixel canvas 960 540))"
[ -f "$home1/Corvendale/Data/canvp.dat" ] || fail "Data/canvp.dat was not written"
away
shot canvas
is_white canvas 960 540 || fail "the canvas centre is $(pixel canvas 960 540), not white"
# The panels come up docked with their captions (the brushes panel at the
# top of the second left column: its caption text is light on the dark bar).
[ "$(convert "$work/canvas.png" -crop 70x14+50+66 -format "%[fx:maxima.r > 0.6]" info:)" = 1 ] ||
  fail "the panel at the left shows no caption"

# ---- 2. Two strokes across the canvas, the second started at once -------------
stroke() {  # y
  xdotool mousemove 800 "$1"
  sleep 0.1
  xdotool mousedown 1
  for x in $(seq 820 20 1100); do xdotool mousemove "$x" "$1"; done
  xdotool mouseup 1
}
stroke 500
stroke 580
away
# Under load the program may take a while to paint both strokes; neither may
# be lost, so wait for both before looking closer.
both_strokes() { is_orange strokes 950 500 && is_orange strokes 950 580; }
until_shot strokes both_strokes strokes
is_orange strokes 950 500 || fail "the first stroke is $(pixel strokes 950 500) at its middle"
is_orange strokes 950 580 || fail "the second stroke is $(pixel strokes 950 580) at its middle"
is_white strokes 950 540 || fail "between the strokes the canvas is $(pixel strokes 950 540)"
is_white strokes 700 500 || fail "before the stroke the canvas is $(pixel strokes 700 500)"

# ---- 3. Keys: undo and redo, panning with Space, the frame counter ----------
xdotool key ctrl+z
undone() { is_white "$1" 950 580 && is_orange "$1" 950 500; }
until_shot undo undone undo
is_white undo 950 580 || fail "ctrl+z left the last stroke: $(pixel undo 950 580)"
is_orange undo 950 500 || fail "ctrl+z took the first stroke too"
xdotool key ctrl+y
until_shot redo is_orange redo 950 580
is_orange redo 950 580 || fail "ctrl+y did not bring the stroke back: $(pixel redo 950 580)"
space_drag() {  # from x to x at y=800
  xdotool mousemove "$1" 800
  sleep 0.2
  xdotool keydown space
  sleep 0.3
  xdotool mousedown 1
  for x in $(seq "$1" $(( ($2 - $1) / 10 )) "$2"); do xdotool mousemove "$x" 800; done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.2
  xdotool keyup space
  sleep 0.5
}
space_drag 1300 1500
away
panned() { is_orange "$1" 1150 500 && is_white "$1" 950 500; }
until_shot panned panned panned
is_orange panned 1150 500 || fail "Space and a drag did not move the canvas 200 pixels right"
is_white panned 950 500 || fail "the canvas did not move: $(pixel panned 950 500)"
is_white panned 1400 800 || fail "the Space drag painted"
stroke 900
away
until_shot after_pan is_orange after_pan 950 900
is_orange after_pan 950 900 || fail "the drag after panning did not paint"
space_drag 1500 1300
fps_region() { convert "$work/$1.png" -crop 120x24+1540+0 -format "%[fx:maxima.r > 0.2]" info:; }
fds() {
  xdotool keydown f; xdotool keydown d; xdotool keydown s
  sleep 0.5
  xdotool keyup s; xdotool keyup d; xdotool keyup f
  sleep 1.5
}
away
fds
shot fps_on
[ "$(fps_region fps_on)" = 1 ] || fail "f, d and s together did not show the frame counter"
fds
shot fps_off
[ "$(fps_region fps_off)" = 0 ] || fail "f, d and s again did not hide the frame counter"
is_orange fps_off 950 500 || fail "panning back did not return the canvas"
# A key released while another window has the focus does not stay held: with
# Space down the focus goes away, Space comes up elsewhere, and once the focus
# is back a drag paints instead of panning.
main_window=$(xdotool search --name "^Corvendale Studio$" | head -n1)
xdotool mousemove 1300 850
sleep 0.2
xdotool keydown space
sleep 0.3
CV_TAKE_FOCUS=4 "$helper" --gtest_filter='SpineWmDelete.TakeFocus*' >"$work/focus.log" 2>&1 &
focus_pid=$!
for _ in $(seq 80); do
  [ "$(xdotool getwindowfocus 2>/dev/null)" != "$main_window" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowfocus 2>/dev/null)" != "$main_window" ] || fail "the focus did not move away"
xdotool keyup space
wait "$focus_pid"
sleep 0.5
xdotool mousedown 1
for x in $(seq 1300 20 1500); do xdotool mousemove "$x" 850; done
xdotool mouseup 1
away
until_shot focus_back is_orange focus_back 1400 850
is_orange focus_back 1400 850 || fail "a Space released elsewhere stayed held: the drag did not paint"
is_orange focus_back 950 500 || fail "a Space released elsewhere stayed held: the canvas moved"

# ---- 4. The wheel: over a panel nothing, over the canvas a zoom ----------------
# The canvas corner: the workspace above the canvas, between the dock
# columns, until it zooms in.
corner="400 110"
[ "$(pixel strokes $corner)" = "31 31 31" ] || fail "the workspace beside the canvas is $(pixel strokes $corner)"
xdotool mousemove 150 400  # the brush panel in the left dock column
sleep 0.3
xdotool click 4 click 4
sleep 1
away
shot wheel_panel
[ "$(pixel wheel_panel $corner)" = "31 31 31" ] && is_orange wheel_panel 950 500 ||
  fail "the wheel over a panel changed the canvas"
xdotool mousemove 960 540
sleep 0.3
xdotool click 4 click 4 click 4
sleep 2
away
shot wheel_canvas
is_white wheel_canvas $corner || fail "the canvas did not zoom under the wheel"

# ---- 5. The close request asks about the changed document, then ends -------
send_close
answer_box alt+n       # "Save changes to ... ?": No
wait_exit 30 || fail "the program did not end after the close request"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ -f "$home1/Corvendale/Data/wplace.dat" ] || fail "no Data/wplace.dat after closing"
[ -f "$home1/Corvendale/Data/cr.dat" ] || fail "no Data/cr.dat after closing"
[ "$(stat -c %s "$home1/Corvendale/Data/prs1.kbd" 2>/dev/null)" = 704 ] ||
  fail "Data/prs1.kbd is not the 704-byte preset after closing"

# ---- 6. A close request during the splash is handled after loading ------------
home2="$work/home2"
mkdir -p "$home2"
start_program "$home2"
wait_window || fail "the second window never came up"
send_close
wait_exit 60 || fail "the program did not end after a close during the splash"
[ "$status" -eq 0 ] || fail "closing during the splash ended with status $status"
[ -f "$home2/Corvendale/Data/canvp.dat" ] || fail "the close during the splash cut the loading short"
[ -f "$home2/Corvendale/Data/wplace.dat" ] || fail "no Data/wplace.dat after a close during the splash"

# ---- 7. Without framebuffer objects: the message, then a non-zero status ------
home3="$work/home3"
mkdir -p "$home3"
start_program "$home3" MESA_EXTENSION_OVERRIDE="-GL_EXT_framebuffer_object"
answer_box Return
cp "$work/box.png" "$work/no_fbo.png"
wait_exit 20 || fail "the program did not end once the box was answered"
[ "$status" -ne 0 ] || fail "missing framebuffer objects ended with status 0"

echo "spine: OK"
