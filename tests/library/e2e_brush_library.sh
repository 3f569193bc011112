#!/bin/bash
# The brush library in the real program (1920 x 1080, no window manager):
# the default double brush "Chalk mask" paints its stroke through its
# partner's chalk mask; the size key widens the hard round's stroke and the
# reset-brush key brings it back to its factory width; with the library
# enlarged to 1,000 brushes and 200 textures the canvas shows and a stroke
# paints, and a close request sent right after it (the loader still busy
# with that many pictures) exits 0 leaving every library file as it was.
# Usage: e2e_brush_library.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }
use_display 1920x1080

# The Brushes panel's search: the first row found becomes the current brush.
choose_brush() {  # words of its name
  xdotool mousemove 240 1063 click 1   # the search button opens the field
  sleep 0.8
  xdotool type --delay 60 "$1"
  xdotool key Return
  sleep 0.8
  xdotool mousemove 200 614 click 1   # the first row of the results
  sleep 0.8
  xdotool mousemove 240 1063 click 1   # the search closes, the list stays on the brush
  sleep 0.5
  away
}
# The green channel of the pixels of a WxH+X+Y region, one a line.
greens() {  # name geometry
  convert "$work/$1.png" -crop "$2" -depth 8 txt:- | grep -v '^#' |
    sed 's/.*(\([0-9.]*\),\([0-9.]*\),.*/\2/' | cut -d. -f1
}
# The height of the paint across column x of a horizontal stroke near y.
stroke_width() {  # name x y
  greens "$1" "1x120+$2+$(($3 - 60))" | awk '$1 < 200 { n++ } END { print n + 0 }'
}

# ---- 1. The default library: the double brush and the factory width ---------------
mkdir -p "$work/home"
# Only the size key (entry 5 on "]") and the reset-brush key (entry 163 on K).
write_preset "$work/home" 5=121 163=50
start_to_canvas
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null

# A round main stroke shown only where the partner's chalk dabs wrote the
# mask: inside the stroke the grain leaves paler pixels and the edge is
# scalloped, where the round brush alone lays one solid orange band.
choose_brush mask
line_stroke 700 400 1100 400 40 1
until_shot masked painted_near masked 1060 400 || fail "Chalk mask painted nothing"
read -r pale solid <<<"$(greens masked 160x9+820+396 |
  awk '$1 >= 100 && $1 < 200 { p++ } $1 < 100 { s++ } END { print p + 0, s + 0 }')"
[ "$solid" -ge 300 ] || fail "Chalk mask's stroke is mostly unpainted ($solid of 1440 pixels solid)"
[ "$pale" -ge 100 ] || fail "Chalk mask painted a solid stroke ($pale of 1440 pixels show the mask's grain)"

# The hard round's stroke, wider after the size key, then back after the reset.
choose_brush hard
line_stroke 700 550 1100 550 40 1
until_shot factory painted_near factory 1060 550 || fail "the hard round painted nothing"
w0=$(stroke_width factory 900 550)
# Taps: the size grows by a step of 15 % on each press, and on every turn
# while held.
xdotool key bracketright
sleep 0.5
xdotool key bracketright
sleep 0.5
line_stroke 700 700 1100 700 40 1
until_shot wider painted_near wider 1060 700 || fail "the widened hard round painted nothing"
w1=$(stroke_width wider 900 700)
xdotool key k
sleep 0.5
line_stroke 700 850 1100 850 40 1
until_shot reset painted_near reset 1060 850 || fail "the reset hard round painted nothing"
w2=$(stroke_width reset 900 850)
[ "$w0" -ge 30 ] && [ "$w0" -le 50 ] || fail "the hard round's factory stroke is $w0 px wide, not about 40"
[ "$w1" -ge $((w0 + 6)) ] || fail "the size key left the stroke $w1 px wide (factory $w0)"
[ "$w2" -ge $((w0 - 2)) ] && [ "$w2" -le $((w0 + 2)) ] ||
  fail "after the reset-brush key the stroke is $w2 px wide, not the factory $w0"
close_program
[ "$status" -eq 0 ] || fail "the first run ended with status $status"

# ---- 2. 1,000 brushes and 200 textures ----------------------------------------------
settings="$home/Corvendale/Brush/Settings"
textures="$home/Corvendale/Brush/Textures/Basic"
have=$(find "$settings" -mindepth 2 -maxdepth 2 -name '*.dat' | wc -l)
[ "$have" -ge 10 ] || fail "the default library has only $have brushes"
# Copies of the hard round (with its factory copy) and of the first texture.
python3 - "$settings/Painting" "$textures" "$have" <<'PY' || fail "could not enlarge the library"
import glob, shutil, sys
painting, textures, have = sys.argv[1], sys.argv[2], int(sys.argv[3])
for n in range(have, 1000):
    for ext in ("dat", "cdat", "pdat", "idat"):
        shutil.copyfile(f"{painting}/100201.{ext}", f"{painting}/{300000 + n}.{ext}")
    for ext in ("dat", "cdat"):
        shutil.copyfile(f"{painting}/Default/100201.{ext}", f"{painting}/Default/{300000 + n}.{ext}")
pictures = sorted(glob.glob(f"{textures}/*.png"))
for n in range(len(pictures), 200):
    shutil.copyfile(pictures[0], f"{textures}/Copy {n}.png")
PY
sums() { (cd "$home/Corvendale/Brush" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
sums >"$work/before"

start_to_canvas
line_stroke 700 500 1100 500 20 0.5
until_shot big painted_near big 900 500 || fail "no stroke on the canvas of the enlarged library"
send_close
answer_no_until_exit "a close request while the library loads"
[ "$status" -eq 0 ] || fail "closing while the library loads ended with status $status"
sums >"$work/after"
diff "$work/before" "$work/after" >"$work/changed" ||
  fail "closing while loading changed the library: $(head -n5 "$work/changed")"

echo "brush library: OK"
