#!/bin/bash
# The navigator's view frame with the view turned (1920 x 1080, fresh HOME):
# turned, the view's corners fall outside the preview, and the frame is
# still drawn inside the preview only:
# the colour panel above it and the layers panel below it show what they
# showed before, and the preview shows the frame's lines.
# Usage: e2e_navigator_frame.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080
start_to_canvas
sleep 1
shot before

# The view turned by about 70 degrees with the rotate chord (Ctrl+Alt+Space
# held, a drag round the canvas): two corners of the frame fall outside the
# preview.
xdotool mousemove 1200 500; sleep 0.3
xdotool keydown ctrl keydown alt keydown space; sleep 0.3
xdotool mousedown 1
for p in "1200 560" "1190 620" "1170 680" "1140 730" "1100 770"; do xdotool mousemove $p; sleep 0.15; done
xdotool mouseup 1; sleep 0.2
xdotool keyup space keyup alt keyup ctrl
away
sleep 2
shot turned

same() {  # geometry
  [ "$(compare -metric AE "$work/before.png[$1]" "$work/turned.png[$1]" null: 2>&1)" = 0 ]
}
# Above the preview: the colour panel and the navigator's caption.
same 290x320+1628+60 || fail "the colour panel changed when the view turned"
# Below it: the layers panel.
same 290x390+1628+680 || fail "the layers panel changed when the view turned"
# The frame's lines in the preview: some pixel there changed.
same 276x180+1632+393 && fail "the preview shows no frame of the turned view"
echo "the turned view's frame stays inside the navigator's preview"
exit 0
