#!/bin/bash
# GPU painting against CPU painting in the real program, stroke by stroke
# for every brush of the default library (1920 x 1080, fresh HOME, two
# starts). The first start paints on the CPU: on a 1600 x 1600 document made
# with Ctrl+N the Script panel records a black rectangle filled over the
# middle of the canvas, then one curved stroke of each brush, each brush
# picked from its category in the Brushes panel before its stroke, each
# stroke in a band of its own (two columns of eight) crossing from the bare
# layer onto the black and so mixing with it where the brush mixes. The
# script is saved and played onto a canvas it makes ("create canvas"),
# which is saved as cpu.cvd, and once more onto a second made canvas,
# cpu2.cvd: where the two CPU replays differ, the replay itself does not
# repeat the stroke, and the GPU's difference says nothing. The second
# start paints on the GPU (the preference on, small brushes not kept on the
# CPU, and the permission for Mesa's software renderer): it opens
# the same script, plays it onto a made canvas the same way and saves
# gpu.cvd. Both files go through the native reader, and per band the
# layers' pixels, colours weighted by their alpha, are compared as the
# in-process table of tests/stroke/test_gpu_strokes.cpp compares them:
# the worst channel and the mean over the band. The script fails when a
# brush differs beyond the table's bounds.
# The replay feeds both starts the same points and the same recorded random
# seeds, so that the two engines get the same input.
# Usage: e2e_gpu_replay.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
reader="$build_dir/tests/test_files"
strokes="$build_dir/tests/test_stroke"
library="$build_dir/tools/default_library/home/Corvendale/Brush"
for f in "$reader" "$strokes"; do [ -x "$f" ] || { echo "missing $f"; exit 1; }; done
[ -d "$library" ] || { echo "missing $library"; exit 1; }
use_display 1920x1080

# The bounds per brush, as the in-process table of the default brushes
# (GpuStrokeTest.TheDefaultBrushesAgree) states them and for its reasons:
# the worst alpha-weighted channel and the mean over the stroke's reach.
# Round tips: the round dab is the CPU's to a level (3); forms: a form
# shrunk to the dab is averaged by the CPU into bytes and sampled by the GPU
# in floats, so a faint rim pixel takes one dab more or fewer (8), and a
# dab's coverage differs by up to a level where the CPU truncates and up to
# another where the GPU samples between the form's texels, under each of
# the 1 / spacing dabs over a pixel (2 x opacity / spacing, and one more
# where one engine's last step to bytes rounds and the other's truncates);
# the chalk grain steps
# from 0 to 255 within a pixel (64), also in the mask the chalk mask's
# partner lays; blur: the GPU gathers the very pixels of the CPU's quads
# and differs by the CPU's rounding to a level, so what remains is its soft
# round form's, as above (29); a brush texture adds nothing: both engines
# read the same copy scaled to the brush, texel for texel, at the same texel.
# A row takes the largest of its reasons'. The mean bound is 0.5, the
# chalk's 0.6. The bristle brush compares as a cloud ("cloud"): the GPU
# places bristles of its own, so no pixel need agree; the footprints (the
# pixels the stroke moved off the picture under it) overlap by at least
# cloud_overlap of their union and their mean colours and alpha lie within
# cloud_colour levels (the bristles' records darken and brighten by turns,
# up to half, and which end on top follows each engine's own cloud: a
# quarter of that range).
# Columns: category button, row in its list, name, worst, mean.
brushes="
2 5 Chalk_mask 64 0.6
0 0 Pencil 23 0.5
0 1 Soft_pencil 16 0.5
0 2 Textured_chalk 64 0.6
0 3 Eraser_sharp 3 0.5
1 0 Inking_pen 3 0.5
1 1 Fine_liner 3 0.5
1 2 Brush_pen 49 0.5
2 0 Hard_round 3 0.5
2 1 Soft_round 21 0.5
2 2 Airbrush 9 0.5
2 3 Bristle_brush cloud cloud
2 4 Colour_mixing 3 0.5
3 0 Blur 29 0.5
3 1 Smudge 41 0.5
3 2 Soft_eraser 18 0.5
"
cloud_overlap=0.8 cloud_colour=32
W=1600 H=1600
# Save Ctrl+S, new document Ctrl+N, Script panel F8, rectangle selection
# F10, fill F11, deselect Ctrl+D, brush tool F12, black and white colours F9.
keys="36=123,58 46=123,53 106=89 54=91 43=92 18=123,43 13=93 136=90"

# The Script panel opens at (306, 200), 220 wide: 155 high without a script,
# 340 with one; its bottom row of buttons 8 pixels above its bottom. With a
# script "create canvas" is its first check.
short_row=338
tall_row=523
record_x=323 stop_x=346 play_x=369 rewind_x=438 open_x=486 save_x=509
create_x=320 create_y=371
bar_x=485 bar_y=341 bar_full="255 193 136"
# The Brushes panel in the left dock column under the Brush panel, down to
# the screen's bottom, with room for the six rows of the longest category.
# The Brush panel above it is as high as the current brush's sections, so
# the Brushes panel's caption is found in each screenshot: the second place
# down the column's x 60 where the column's background (47 51 51) meets a
# caption (58 62 62). Its category buttons lie 35 under the caption's top,
# its rows 43 apart from 97 under it. The current row ends in a light
# orange bar at x 283.
category_x=(64 101 138 175)
brushes_top() {  # name
  convert "$work/$1.png" -crop 1x900+60+60 +repage -depth 8 txt:- |
    sed -n 's/^0,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3 \4/p' |
    awk 'p == "47 51 51" && $2 " " $3 " " $4 == "58 62 62" && ++n == 2 { print $1 + 60; exit }
         { p = $2 " " $3 " " $4 }'
}
row_y() { echo $((97 + $1 + 43 * $2)); }  # caption top, row
marked() {  # name row
  local r g b top
  top=$(brushes_top "$1")
  [ -n "$top" ] || return 1
  read -r r g b <<<"$(pixel "$1" 283 "$(row_y "$top" "$2")")"
  [ "$r" -ge 230 ] && [ "$g" -ge 150 ] && [ "$g" -le 225 ] && [ "$b" -le 170 ]
}
# Sets top: the caption's top in a fresh screenshot.
brushes_now() {  # name
  shot "$1"
  top=$(brushes_top "$1")
  [ -n "$top" ] || fail "no Brushes panel caption in $1.png"
}
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }
ae() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }
area_changed() {  # name ref geometry
  convert "$work/$1.png" -crop "$3" +repage "$work/a1.png"
  convert "$work/$2.png" -crop "$3" +repage "$work/a2.png"
  [ "$(ae a1 a2)" != "0" ]
}
settled() {  # name geometry
  shot "$1_prev"
  sleep 0.5
  shot "$1"
  convert "$work/$1_prev.png" -crop "$2" +repage "$work/a1.png"
  convert "$work/$1.png" -crop "$2" +repage "$work/a2.png"
  [ "$(ae a1 a2)" = "0" ]
}
stop_pressed() { [ "$(pixel "$1" "$((stop_x - 7))" "$((tall_row - 7))")" = "58 58 58" ]; }
until_played() {  # name
  for _ in $(seq 1200); do
    shot "$1"
    [ "$(pixel "$1" "$bar_x" "$bar_y")" = "$bar_full" ] && stop_pressed "$1" && return 0
    sleep 0.5
  done
  return 1
}
save_document() {  # path
  program_key ctrl+s
  answer_chooser "$1"
  for _ in $(seq 600); do [ -s "$1" ] && break; sleep 0.1; done
  [ -s "$1" ] || fail "$1 was not written"
}

# A home with the default library and GPU painting on (1) or off (0).
# With GPU painting on, brushes smaller than 40 paint on the GPU too: by
# default they stay on the CPU, and their comparison would compare the CPU
# with itself.
make_home() {  # folder, 1|0
  mkdir -p "$1/Corvendale"
  cp -r "$library" "$1/Corvendale/Brush"
  CV_GPU_PAINT_HOME="$1" CV_GPU_PAINT="$2" CV_GPU_SMALL_ON_CPU=$((1 - $2)) "$strokes" \
    --gtest_filter='GpuPaintingPreference.*' >"$work/helper.log" 2>&1 ||
    { cat "$work/helper.log"; fail "could not write the preferences"; }
  # shellcheck disable=SC2086
  write_preset "$1" $keys
}
start() {  # home, extra env...
  home=$1
  shift
  start_program "$home" "$@"
  wait_window || fail "the window never came up"
  xset r off
  wait_canvas || fail "no white canvas after the splash"
  away
}

# The page on the screen (white on the dark background, right of the
# Script panel's column): sets px py (its top left) and the scale s
# (screen pixels per canvas pixel, times 10000).
page_box() {  # name
  local w h x y
  read -r w h x y <<<"$(convert "$work/$1.png" -crop 1310x1020+300+55 +repage -fill black +opaque white \
    -trim -format "%w %h %X %Y" info:)"
  px=$((300 + ${x#+})) py=$((55 + ${y#+}))
  s=$((w * 10000 / W))
  [ "$w" -gt 500 ] && [ $((h - w)) -le 2 ] && [ $((w - h)) -le 2 ]
}
sx() { echo $((px + $1 * s / 10000)); }
sy() { echo $((py + $1 * s / 10000)); }

# Band k: column k / 8, row k % 8, 800 x 200 canvas pixels. Its stroke runs
# from canvas x 150 to 650 of its column along half a wave 40 high, in 16
# moves, its start at the band's middle plus 20.
band_x() { echo $((800 * ($1 / 8))); }
band_y() { echo $((200 * ($1 % 8))); }
curved_stroke() {  # band
  local x0 y0 k
  x0=$(($(band_x "$1") + 150)) y0=$(($(band_y "$1") + 120))
  xdotool mousemove "$(sx "$x0")" "$(sy "$y0")"
  sleep 0.3
  xdotool mousedown 1
  for k in $(seq 1 16); do
    xdotool mousemove "$(sx $((x0 + 500 * k / 16)))" \
      "$(sy "$(awk -v y="$y0" -v k="$k" 'BEGIN { printf "%d", y - 40 * sin(k * 3.14159265 / 16) }')")"
    sleep 0.08
  done
  sleep 0.3
  xdotool mouseup 1
  away
}

# Plays the loaded script from its start onto a canvas it makes, and saves
# that document under the path given. The first time in a start the
# "create canvas" check is turned on; it stays on.
play_onto_made_canvas() {  # path, name[, "again"]
  shot "$2_checks"
  if [ "${3:-}" != again ]; then
    click "$create_x" "$create_y"
    away
    until_shot "$2_create" area_changed "$2_create" "$2_checks" 200x20+310+362 ||
      fail "the create-canvas check did not turn on"
  fi
  click "$rewind_x" "$tall_row"
  local started=$SECONDS
  click "$play_x" "$tall_row"
  away
  until_played "$2_played" || fail "the playback did not end"
  echo "$2: the playback took $((SECONDS - started)) s"
  until_shot "$2_played" area_changed "$2_played" "$2_checks" 300x18+560+0 || fail "no tab for the made canvas"
  save_document "$1"
}

# ---- First start, CPU: record, save the script, play it, save ----
make_home "$work/home0" 0
start "$work/home0"
grep -q "GPU painting on" "$work/err" && fail "GPU painting came on though the preferences said off"
w=$(xdotool search --name "^Corvendale Studio$" | head -n1)
xdotool windowfocus --sync "$w" 2>/dev/null
shot before_new
xdotool mousemove 960 540
sleep 0.2
hold_chord ctrl+n
until_changed new_window before_new "200x60+320+200" || fail "Ctrl+N showed no window"
click 360 299
sleep 0.5
xdotool type --delay 80 "$W"
click 360 329
sleep 0.5
xdotool type --delay 80 "$H"
sleep 0.5
xdotool key Return
away
until_shot page page_box page || fail "no $W x $H page on the screen"
echo "the page at $px $py, $s / 10000 screen pixels per canvas pixel"
canvas_area="$((s * W / 10000))x$((s * H / 10000))+$px+$py"

shot before_panel
hold_key F8
until_shot panel area_changed panel before_panel 220x155+306+200 || fail "the Script panel did not open"
click "$record_x" "$short_row"
away
# The black rectangle over canvas x 350 to 1250: every stroke crosses its edge.
hold_key F10
drag "$(sx 350)" "$(sy 8)" "$(sx 1250)" "$(sy 1592)"
hold_key F9
hold_key F11
hold_chord ctrl+d
hold_key F9
hold_key F12
away
filled() { [ "$(pixel "$1" "$(sx 800)" "$(sy 800)")" = "0 0 0" ] && is_white "$1" "$(sx 100)" "$(sy 800)"; }
until_shot filled filled filled || fail "no black rectangle: $(pixel filled "$(sx 800)" "$(sy 800)")"
k=0
while read -r cat row name _; do
  [ -n "$cat" ] || continue
  brushes_now "list$k"
  click "${category_x[cat]}" $((top + 35))
  sleep 0.5
  away
  brushes_now "category$k"
  click 160 "$(row_y "$top" "$row")"
  sleep 0.5
  away
  until_shot "brush$k" marked "brush$k" "$row" || fail "the ${name//_/ } row did not become current"
  curved_stroke "$k"
  until_shot "stroke$k" settled "stroke$k" "$canvas_area" || fail "the canvas kept changing after the ${name//_/ } stroke"
  k=$((k + 1))
done <<<"$brushes"
click "$stop_x" "$short_row"
away
until_shot recorded area_changed recorded before_panel 220x100+306+360 || fail "stopping left no script in the panel"
click "$save_x" "$tall_row"
answer_chooser "$work/strokes"
for _ in $(seq 100); do [ -s "$work/strokes.cvnscript" ] && break; sleep 0.2; done
[ -s "$work/strokes.cvnscript" ] || fail "no strokes.cvnscript: $(ls "$work")"
away
save_document "$work/recorded.cvd"
play_onto_made_canvas "$work/cpu.cvd" cpu
play_onto_made_canvas "$work/cpu2.cvd" cpu2 again
close_program

# ---- Second start, GPU: open the script, play it, save ----
make_home "$work/home1" 1
cp "$work/strokes.cvnscript" "$work/home1/"
start "$work/home1" CORVENDALE_GPU_ON_SOFTWARE_GL=1
grep -q "GPU painting on" "$work/err" || fail "GPU painting did not come on"
shot fresh
hold_key F8
until_shot panel2 area_changed panel2 fresh 220x155+306+200 || fail "the Script panel did not open at the second start"
click "$open_x" "$short_row"
box=""
for _ in $(seq 150); do box=$(find_box) && break; sleep 0.2; done
[ -n "$box" ] || fail "no open dialog"
xdotool windowfocus --sync "$box" 2>/dev/null
# The file waits in the home folder, a bare name in the folder shown.
xdotool key alt+Home
sleep 0.5
xdotool type --delay 50 "strokes.cvnscript"
sleep 0.5
xdotool key Return
for _ in $(seq 50); do find_box >/dev/null || break; sleep 0.2; done
away
until_shot opened area_changed opened panel2 220x100+306+360 || fail "the opened script did not show in the panel"
play_onto_made_canvas "$work/gpu.cvd" gpu
close_program

# ---- The layers of the files, band by band ----
dump() {  # name
  CV_E2E_DUMP_CVD="$work/$1.cvd" CV_E2E_DUMP_OUT="$work/$1.rgba" CV_E2E_DUMP_AREA="$W $H" \
    HOME="$work/readhome" CORVENDALE_DATA="$data" "$reader" --gtest_filter='E2eSetup.DumpDocumentLayers' \
    >"$work/$1.log" 2>&1 || { cat "$work/$1.log"; fail "the native reader did not read $1.cvd"; }
  sed -n "s/^\(canvas\|layer\)/$1.cvd: \1/p" "$work/$1.log"
}
mkdir -p "$work/readhome"
dump recorded
dump cpu
dump cpu2
dump gpu
[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.cvd "$work"/*.cvnscript "$KEEP_SHOTS"/
python3 - "$W" "$H" "$work/cpu.rgba" "$work/gpu.rgba" "$work/recorded.rgba" "$work/cpu2.rgba" "$cloud_overlap" "$cloud_colour" <<PY || fail "a brush's GPU stroke differs from its CPU stroke beyond the bound, or a CPU replay from the recording"
import sys
W, H = int(sys.argv[1]), int(sys.argv[2])
cpu, gpu, recorded, cpu2 = (open(p, 'rb').read() for p in sys.argv[3:7])
cloud_overlap, cloud_colour = float(sys.argv[7]), float(sys.argv[8])
assert len(cpu) == len(gpu) and len(cpu) % (W * H * 4) == 0, (len(cpu), len(gpu))
layers = len(cpu) // (W * H * 4)
brushes = [line.split() for line in """$brushes""".strip().splitlines()]
def band(a, b, x1, y1, x2, y2):
    """Worst and mean difference of the alpha-weighted channels and alpha,
    and the count of pixels where a differs from the rectangle's blank."""
    worst, total, n = 0, 0, 0
    for l in range(layers):
        for y in range(y1, y2):
            base = ((l * H + y) * W) * 4
            ra, rb = a[base + x1 * 4:base + x2 * 4], b[base + x1 * 4:base + x2 * 4]
            if ra == rb:
                n += (x2 - x1) * 4
                continue
            for i in range(0, len(ra), 4):
                pa, pb = ra[i:i + 4], rb[i:i + 4]
                for c in range(3):
                    d = abs(pa[c] * pa[3] // 255 - pb[c] * pb[3] // 255)
                    worst = max(worst, d)
                    total += d
                d = abs(pa[3] - pb[3])
                worst = max(worst, d)
                total += d
                n += 4
    return worst, total / n
def clouds(a, b, x1, y1, x2, y2):
    """The footprints' overlap (pixels in both against pixels in either) and
    the worst difference of their mean colours and alpha. A pixel is in a footprint
    where its alpha-weighted colours and alpha lie more than 24 levels in
    all off the picture under the strokes: black over the rectangle, bare
    beside it."""
    both = either = 0
    n = [0, 0]
    sums = [[0, 0, 0, 0], [0, 0, 0, 0]]
    for y in range(y1, y2):
        for x in range(x1, x2):
            ua = 255 if 350 <= x < 1250 else 0
            i = (y * W + x) * 4
            inside = []
            for e, buf in enumerate((a, b)):
                p = buf[i:i + 4]
                off = sum(p[c] * p[3] // 255 for c in range(3)) + abs(p[3] - ua)
                inside.append(off > 24)
                if off > 24:
                    n[e] += 1
                    for c in range(4):
                        sums[e][c] += p[c]
            both += inside[0] and inside[1]
            either += inside[0] or inside[1]
    colour = max(abs(sums[0][c] / max(n[0], 1) - sums[1][c] / max(n[1], 1)) for c in range(4))
    return both / max(either, 1), colour, n
ok = True
for k, (cat, row, name, bound_worst, bound_mean) in enumerate(brushes):
    name = name.replace('_', ' ')
    x0, y0 = 800 * (k // 8), 200 * (k % 8)
    # The stroke's reach: the band's rows, from 100 left of its start to
    # 100 right of its end.
    rect = (x0 + 50, y0, x0 + 750, y0 + 200)
    worst, mean = band(cpu, gpu, *rect)
    rworst, rmean = band(recorded, cpu, *rect)
    cworst, cmean = band(cpu2, cpu, *rect)
    line = f"{name}: GPU against CPU worst {worst}, mean {mean:.3f}"
    if bound_worst == 'cloud':
        overlap, colour, n = clouds(cpu, gpu, *rect)
        within = overlap >= cloud_overlap and colour <= cloud_colour and min(n) > 1000
        line += (f"; as clouds: footprints of {n[0]} and {n[1]} pixels overlapping by {overlap:.3f}, "
                 f"mean colours and alpha {colour:.2f} apart (bound {cloud_overlap}, {cloud_colour}): "
                 f"{'within' if within else 'BEYOND'}")
        ok = ok and within
    else:
        within = worst <= int(bound_worst) and mean < float(bound_mean)
        line += f" (bound {bound_worst}, {bound_mean}): {'within' if within else 'BEYOND'}"
        ok = ok and within
    line += f"; the two CPU replays worst {cworst}, mean {cmean:.3f}"
    line += f"; the recorded strokes against the CPU replay worst {rworst}, mean {rmean:.3f}"
    # A replay paints what was painted: the same pixels as the recording and
    # as the other replay.
    if cworst or rworst:
        line += ": the CPU replay does NOT repeat the recorded stroke"
        ok = False
    print(line)
sys.exit(0 if ok else 1)
PY
echo "PASS"
