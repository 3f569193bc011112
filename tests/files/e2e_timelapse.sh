#!/bin/bash
# The real program records a time-lapse: with automatic recording in
# "Data/vopt.dat" (fixed 640 x 360), ten strokes, then the window manager's
# close request. "Timelapse/<name>-YYYY-MM-DD-hh-mm-ss.mp4" is a complete
# H.264 video of at least ten frames whose picture shows the strokes.
# Usage: e2e_timelapse.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

home="$work/home"
mkdir -p "$home/Corvendale/Data"
# 248, automatic on, fixed size, quality 0.5, 24 frames a second, 640 x 360.
python3 -c "
import struct, sys
open(sys.argv[1], 'wb').write(struct.pack('<iBBffii', 248, 1, 1, 0.5, 24.0, 640, 360))
" "$home/Corvendale/Data/vopt.dat"

start_program "$home"
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas after the splash"
# Ten short strokes in the upper part of the canvas.
for i in $(seq 0 9); do
  y=$((300 + i * 12))
  xdotool mousemove 700 "$y"
  sleep 0.1
  xdotool mousedown 1
  # The program samples the pointer once a frame: moves a frame apart keep
  # the stroke's path even when frames are slow.
  for x in $(seq 720 40 1200); do xdotool mousemove "$x" "$y"; sleep 0.03; done
  xdotool mouseup 1
  sleep 0.4
done
away
# The encoder thread competes with the strokes for the machine, so the last
# stroke may reach the screen long after its release: wait for any orange in
# a small box on it, for up to a minute and a half.
last_stroke_shows() {
  local dx dy
  for dy in -3 0 3; do
    for dx in -3 0 3; do is_orange painted $((950 + dx)) $((408 + dy)) && return 0; done
  done
  return 1
}
shown=0
for _ in $(seq 90); do
  shot painted
  last_stroke_shows && { shown=1; break; }
  sleep 1
done
[ "$shown" = 1 ] || fail "the strokes never showed: $(pixel painted 950 408) at the last one"

send_close
for _ in $(seq 100); do
  kill -0 "$prog_pid" 2>/dev/null || break
  if find_box >/dev/null; then answer_box alt+n; fi
  sleep 0.2
done
wait_exit 60 || fail "the program did not end after the close request"
[ "$status" -eq 0 ] || fail "the program ended with status $status"

videos=$(ls "$home/Corvendale/Timelapse/" 2>/dev/null)
echo "$videos" | grep -qE '^.+-20[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}\.mp4$' ||
  fail "no time-stamped video in Timelapse/: '$videos'"
video="$home/Corvendale/Timelapse/$(echo "$videos" | head -n1)"
info=$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=codec_name,pix_fmt,width,height,nb_read_frames -of csv=p=0 "$video")
IFS=, read -r codec width height pixfmt frames <<<"$info"
[ "$codec" = h264 ] && [ "$pixfmt" = yuv420p ] || fail "the video is $info"
[ "$width" = 640 ] && [ "$height" = 360 ] || fail "the frame size is ${width}x$height"
[ "$frames" -ge 10 ] || fail "only $frames frames"
errors=$(ffmpeg -v error -i "$video" -f null - 2>&1)
[ -z "$errors" ] || fail "ffmpeg reports: $errors"
# The last frame shows orange strokes in its upper half and none at the bottom.
# Scaled down to the video, the thin grainy pencil lines come out light: a
# pixel counts when it is clearly warmer than the white paper.
ffmpeg -v error -sseof -0.2 -i "$video" -frames:v 1 -update 1 "$work/last.png" 2>/dev/null ||
  ffmpeg -v error -i "$video" -vf "select=eq(n\,$((frames - 1)))" -frames:v 1 "$work/last.png"
[ -s "$work/last.png" ] || fail "no last frame"
orange=$(convert "$work/last.png" -crop 640x180+0+0 -fx '(r>0.8&&r-b>0.12)?1:0' -format '%[fx:mean]' info:)
below=$(convert "$work/last.png" -crop 640x60+0+300 -fx '(r>0.8&&r-b>0.12)?1:0' -format '%[fx:mean]' info:)
awk -v a="$orange" -v b="$below" 'BEGIN { exit !(a > 0.002 && b < 0.001) }' ||
  fail "the last frame shows no strokes at the top (top $orange, bottom $below)"
echo "timelapse: OK"
