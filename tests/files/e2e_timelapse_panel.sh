#!/bin/bash
# The time-lapse panel in the real program (File > Time-lapse video...): its
# "Video size" row is drawn as legibly as the panel's other rows.
# Usage: e2e_timelapse_panel.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080
start_to_canvas

xdotool mousemove 20 10; sleep 0.3; xdotool click 1; sleep 0.8
xdotool mousemove 90 225; sleep 0.3; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
sleep 1
away
shot panel

# The panel, 385 x 400, is centred on the screen: its top left (767, 340).
px=767 py=340
# The brightness spread (percent) of a strip of the panel: text over the
# panel's body spreads wide, a text in nearly the body's colour does not.
spread() {  # x y w h, in the panel
  convert "$work/panel.png" -crop "$3x$4+$((px + $1))+$((py + $2))" +repage -colorspace gray \
    -format "%[fx:int(100*(maxima-minima))]" info:
}
label=$(spread 25 222 60 14)
opener=$(spread 110 223 70 10)
caption=$(spread 60 280 120 16)
[ "$caption" -ge 20 ] || fail "the panel's automatic recording row shows no text (spread $caption)"
[ "$label" -ge $((caption * 3 / 4)) ] || fail "the size label is faint: spread $label, the other row's $caption"
# The openers' captions sit on their own darker fill.
[ "$opener" -ge $((caption / 2)) ] || fail "the size openers are faint: spread $opener, the other row's $caption"

send_close
answer_no_until_exit "the close request"
echo "time-lapse panel: OK"
