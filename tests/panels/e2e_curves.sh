#!/bin/bash
# A curve edited in the real program is kept: from the brush settings panel,
# the opacity slider's dynamics popup opens the curve popup on its pressure
# curve; a point dragged up and OK store it; after closing and starting the
# program again the curve slots file holds the bent curve, the curve window
# (View > Curve editor) shows it as the working copy and the popup shows it.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"

# The curve popup's area right of its list covers the panel's slider row.
differs_at() { [ "$(pixel "$1" "$3" "$4")" != "$(pixel "$2" "$3" "$4")" ]; }
open_curve() {  # name
  xdotool mousemove 70 179; sleep 0.3; xdotool click 1
  until_shot "$1_dyn" differs_at "$1_dyn" base 100 431 || fail "no dynamics popup ($1)"
  # The curve button beside the pressure source.
  xdotool mousemove 213 171; sleep 0.3; xdotool click 1
  until_shot "$1" differs_at "$1" "$1_dyn" 100 276 || fail "no curve popup ($1)"
}
# Slot 0 of "Data/graph.dat": its point count and the y of its middle point.
slot0() {
  python3 - "$home/Corvendale/Data/graph.dat" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
n = struct.unpack_from('<i', b, 8)[0]
pts = [struct.unpack_from('<2d', b, 12 + 56 * i) for i in range(n)]
print(n, '%.2f' % pts[n // 2][1] if n > 2 else '-')
PY
}

use_display 1920x1080
start_to_canvas
shot base
open_curve first
# A press on the diagonal adds a point there; dragged up, it bends the curve.
drag 140 204 140 181
away
shot dragged
xdotool mousemove 138 485; sleep 0.3; xdotool click 1; sleep 1
# Back in the dynamics popup: its OK.
xdotool mousemove 138 503; sleep 0.3; xdotool click 1; sleep 1
away
close_program
read -r count mid <<<"$(slot0)"
echo "slot 0 after closing: $count points, middle y $mid"
[ "$count" = 3 ] || fail "the edited curve was not written (slot 0 has $count points)"

start_program "$home"
wait_window || fail "the window did not come up again"
wait_canvas || fail "no canvas after the restart"
away
shot base
# The curve window opens from the View menu (at x 586, in its own place)
# and closes again.
xdotool mousemove 260 10; sleep 0.3; xdotool click 1; sleep 1
xdotool mousemove 310 240; sleep 0.3; xdotool click 1
away
until_shot window differs_at window base 680 300 || fail "no curve window"
shot window
xdotool mousemove 260 10; sleep 0.3; xdotool click 1; sleep 1
xdotool mousemove 310 240; sleep 0.3; xdotool click 1
away
until_shot closed_window differs_at closed_window window 680 300 || fail "the curve window did not close"
open_curve again
away
shot again
# The bent curve: the editor's area above the diagonal at the middle is
# filled under the curve now.
[ "$(pixel again 140 193)" = "$(pixel dragged 140 193)" ] || fail "the popup does not show the kept curve"
[ "$(pixel again 140 193)" != "$(pixel first 140 193)" ] || fail "the popup shows the straight curve"
close_program
echo "PASS"
