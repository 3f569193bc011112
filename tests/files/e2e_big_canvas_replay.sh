#!/bin/bash
# Strokes right after a big canvas is made, in the real program (1920 x
# 1080, fresh HOME, one start). A keyboard preset gives the Script panel
# F8 (new document and save at their usual chords). On a 1000 x
# 1000 document made with Ctrl+N right after start-up the panel records five
# curved strokes, each a drag of many moves in a band of its own, and saves
# the script. A new 8000 x 8000 document (Ctrl+N, the sizes typed) takes the
# script through the panel right after it is made, with "fit strokes to the
# canvas" off so that every point keeps its place, and is saved as .cvd
# through the chooser; a fresh 1000 x 1000 document takes it the same way.
# The native reader reads the files back: over the 1000 x 1000 area where
# the strokes are, every layer's pixels of the big document and of the
# recorded one agree exactly with the small replay's, stroke by stroke, and
# the big document holds paint nowhere else.
# The program's resident memory (VmRSS, VmHWM) is printed before and after
# the big document is made, after the replay onto it and after its save,
# and the time each replay takes to its end.
# Usage: e2e_big_canvas_replay.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
reader="$build_dir/tests/test_files"
[ -x "$reader" ] || { echo "missing $reader"; exit 1; }
use_display 1920x1080

home="$work/home"
# Save Ctrl+S, new document Ctrl+N, Script panel F8.
write_preset "$home" 36=123,58 46=123,53 106=89

# The Script panel opens at (306, 200), 220 wide: 155 high without a script,
# 340 with one. Its bottom row of 18-pixel buttons lies 8 pixels above the
# bottom; open and save sit at the right. With a saved script "create
# canvas" is the first check and "fit strokes to the canvas" the second.
short_row=338
tall_row=523
record_x=323 stop_x=346 play_x=369 rewind_x=438 save_x=509
fit_x=320 fit_y=400
# The right end of the position bar and its colour when full.
bar_x=485 bar_y=341 bar_full="255 193 136"
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }

memory() {  # when
  local rss hwm
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$prog_pid/status")
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$prog_pid/status")
  echo "memory $1: VmRSS $((rss / 1024)) MB, VmHWM $((hwm / 1024)) MB"
}
since() { awk -v t0="$1" -v t1="$(date +%s.%N)" 'BEGIN { printf "%.1f", t1 - t0 }'; }
ae() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }
area_changed() {  # name ref geometry
  convert "$work/$1.png" -crop "$3" +repage "$work/a1.png"
  convert "$work/$2.png" -crop "$3" +repage "$work/a2.png"
  [ "$(ae a1 a2)" != "0" ]
}
settled() {  # name geometry
  shot "$1_prev"
  sleep 0.3
  shot "$1"
  convert "$work/$1_prev.png" -crop "$2" +repage "$work/a1.png"
  convert "$work/$1.png" -crop "$2" +repage "$work/a2.png"
  [ "$(ae a1 a2)" = "0" ]
}
# The playback has ended when the position bar is full and the stop button
# shows pressed (dark) again: the last stroke is then drawn and merged.
stop_pressed() { [ "$(pixel "$1" "$((stop_x - 7))" "$((tall_row - 7))")" = "58 58 58" ]; }
until_played() {  # name
  for _ in $(seq 600); do
    shot "$1"
    [ "$(pixel "$1" "$bar_x" "$bar_y")" = "$bar_full" ] && stop_pressed "$1" && return 0
    sleep 0.5
  done
  return 1
}

# A new document of the size typed into the new-document window.
new_document() {  # width height
  local w
  w=$(xdotool search --name "^Corvendale Studio$" | head -n1)
  xdotool windowfocus --sync "$w" 2>/dev/null
  away
  shot before_new
  xdotool mousemove 960 540
  sleep 0.2
  hold_chord ctrl+n
  until_changed new_window before_new "200x60+320+200" || fail "Ctrl+N showed no window"
  click 360 299
  sleep 0.5
  xdotool type --delay 80 "$1"
  click 360 329
  sleep 0.5
  xdotool type --delay 80 "$2"
  sleep 0.5
  shot "new_$1"
  xdotool key Return
  away
}
# Saves the current document under the name given (Ctrl+S on a new
# document asks where) and waits for the file.
save_document() {  # path
  program_key ctrl+s
  answer_chooser "$1"
  for _ in $(seq 600); do [ -s "$1" ] && break; sleep 0.1; done
  [ -s "$1" ] || fail "$1 was not written"
}

# A curved stroke: a drag of 17 moves along half a wave, 448 pixels wide and
# 40 high, from the given point.
curved_stroke() {  # x y
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  local k
  for k in $(seq 1 16); do
    xdotool mousemove $(($1 + 28 * k)) "$(awk -v y="$2" -v k="$k" 'BEGIN { printf "%d", y - 40 * sin(k * 3.14159265 / 16) }')"
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  away
}

start_to_canvas

# ---- A 1000 x 1000 document right after start-up ----
new_document 1000 1000
square() { canvas_centre "$1" && [ "$cx" -gt 0 ]; }
until_shot small square small || fail "no 1000 x 1000 canvas"
echo "1000 x 1000 canvas centred at $cx $cy on the screen"

# ---- Record five curved strokes and save the script through the panel ----
shot before_panel
hold_key F8
until_shot panel area_changed panel before_panel 220x155+306+200 || fail "the Script panel did not open"
click "$record_x" "$short_row"
away
for i in 0 1 2 3 4; do
  x=$((cx - 180)) y=$((cy - 260 + 130 * i))
  curved_stroke "$x" "$y"
  until_shot "stroke$i" painted_near "stroke$i" $((x + 448)) "$y" || fail "stroke $i did not show"
  until_shot "stroke$i" settled "stroke$i" 1000x1000+560+60 || fail "the canvas kept changing after stroke $i"
done
click "$stop_x" "$short_row"
away
until_shot recorded area_changed recorded before_panel 220x100+306+360 || fail "stopping left no script in the panel"
click "$save_x" "$tall_row"
answer_chooser "$work/strokes"
for _ in $(seq 100); do [ -s "$work/strokes.cvnscript" ] && break; sleep 0.2; done
[ -s "$work/strokes.cvnscript" ] || fail "no strokes.cvnscript: $(ls "$work")"
away
shot script_saved
# The strokes keep their canvas points on a canvas of another size.
click "$fit_x" "$fit_y"
away
until_shot fit_off area_changed fit_off script_saved 200x20+310+391 || fail "the fit check did not turn off"
# The recorded document as drawn, for the same comparison.
save_document "$work/recorded.cvd"

# ---- An 8000 x 8000 document takes the script right after it is made ----
memory "before the 8000 x 8000 document"
new_document 8000 8000
until_shot big area_changed big fit_off 300x18+560+0 || fail "no tab for the 8000 x 8000 document"
until_shot big settled big 1000x1000+560+60 || fail "the big canvas kept changing"
memory "after making the 8000 x 8000 document"
click "$rewind_x" "$tall_row"
started=$(date +%s.%N)
click "$play_x" "$tall_row"
away
until_played played_big || fail "the replay onto the 8000 x 8000 document did not end"
echo "replay onto the 8000 x 8000 document: $(since "$started") s to the end"
memory "after the replay onto the 8000 x 8000 document"
save_document "$work/big.cvd"
memory "after saving the 8000 x 8000 document"

# ---- The same onto a fresh 1000 x 1000 document ----
shot before_small2
new_document 1000 1000
until_shot small2 area_changed small2 before_small2 300x18+560+0 || fail "no tab for the second 1000 x 1000 document"
click "$rewind_x" "$tall_row"
started=$(date +%s.%N)
click "$play_x" "$tall_row"
away
until_played played_small || fail "the replay onto the 1000 x 1000 document did not end"
echo "replay onto the 1000 x 1000 document: $(since "$started") s to the end"
save_document "$work/small.cvd"

# ---- The layers of both files over the strokes' area, through the native reader ----
dump() {  # name
  CV_E2E_DUMP_CVD="$work/$1.cvd" CV_E2E_DUMP_OUT="$work/$1.rgba" CV_E2E_DUMP_AREA="1000 1000" \
    HOME="$work/readhome" CORVENDALE_DATA="$data" "$reader" --gtest_filter='E2eSetup.DumpDocumentLayers' \
    >"$work/$1.log" 2>&1 || { cat "$work/$1.log"; fail "the native reader did not read $1.cvd"; }
  sed -n "s/^\(canvas\|layer\)/$1.cvd: \1/p" "$work/$1.log"
}
mkdir -p "$work/readhome"
dump big
dump small
dump recorded
[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.cvd "$work"/*.log "$KEEP_SHOTS"/
[ "$(grep '^canvas ' "$work/big.log" | cut -d' ' -f2-3)" = "8000 8000" ] || fail "big.cvd is not 8000 x 8000"
[ "$(grep '^canvas ' "$work/small.log" | cut -d' ' -f2-3)" = "1000 1000" ] || fail "small.cvd is not 1000 x 1000"
[ "$(grep '^canvas ' "$work/big.log" | cut -d' ' -f5)" = "$(grep '^canvas ' "$work/small.log" | cut -d' ' -f5)" ] ||
  fail "the documents have different layer counts"
# Each layer's paint lies in the same box on the whole of each canvas.
for name in big recorded; do
  [ "$(grep '^layer ' "$work/$name.log")" = "$(grep '^layer ' "$work/small.log")" ] ||
    fail "the paint of $name.cvd lies elsewhere than that of small.cvd"
done
# Each stroke is the band of rows that hold paint (neither transparent nor
# opaque white) on the small document; tolerance 0 in every band and over
# the whole area.
python3 - "$work/small.rgba" "$work/big.rgba" "$work/recorded.rgba" <<'PY' || fail "the strokes' pixels differ"
import sys
W = H = 1000
small, big, recorded = (open(p, 'rb').read() for p in sys.argv[1:4])
for other in big, recorded:
    assert len(other) == len(small) and len(small) % (W * H * 4) == 0, (len(small), len(other))
layers = len(small) // (W * H * 4)
white = b'\xff' * (W * 4)
def row(data, l, y):
    base = (l * H + y) * W * 4
    return data[base:base + W * 4]
def painted(r):
    if r == white or r[3::4].count(0) == W:
        return False
    return any(r[x * 4 + 3] and r[x * 4:x * 4 + 4] != b'\xff\xff\xff\xff' for x in range(W))
def differing(a, b):
    return 0 if a == b else sum(1 for x in range(W) if a[x * 4:x * 4 + 4] != b[x * 4:x * 4 + 4])
rows = [any(painted(row(small, l, y)) for l in range(layers)) for y in range(H)]
bands, y = [], 0
while y < H:
    if rows[y]:
        start = y
        while y < H and rows[y]:
            y += 1
        bands.append((start, y))
    else:
        y += 1
print(f"strokes found on the small document: {len(bands)}")
def compare(name, other):
    same = True
    for n, (y1, y2) in enumerate(bands):
        differ = sum(differing(row(small, l, yy), row(other, l, yy)) for l in range(layers) for yy in range(y1, y2))
        print(f"{name}: stroke {n + 1}, rows {y1}..{y2 - 1}: {differ} pixels differ")
        same = same and differ == 0
    whole = sum(differing(row(small, l, yy), row(other, l, yy)) for l in range(layers) for yy in range(H))
    print(f"{name}: the whole 1000 x 1000 area, {layers} layers: {whole} pixels differ")
    return same and whole == 0
ok = compare("8000 x 8000 replay", big)
ok = compare("recorded document", recorded) and ok
sys.exit(0 if ok and len(bands) == 5 else 1)
PY
close_program
echo "PASS"
