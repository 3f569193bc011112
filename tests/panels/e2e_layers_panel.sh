#!/bin/bash
# The layers panel in the real program (1920 x 1080, fresh HOME), driven at
# the places its layout gives inside its frame in the right dock column:
# a red stroke, a new layer with a blue stroke across it, the row dragged
# below, the eye, the opacity slider at its middle, the blend item's hover
# preview, Escape and Multiply; each change undone by one Ctrl+Z and
# redone; Save As, and the file read back in-process: layers, order,
# opacity and mode, and the composite of the saved layers at the crossing
# against every screenshot.
# Usage: e2e_layers_panel.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
reader="$build_dir/tests/test_panels"
[ -x "$reader" ] || { echo "missing $reader"; exit 1; }
use_display 1920x1080
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

X0=950 Y0=500  # where the strokes cross on screen
# The crossing's colour in a screenshot: the mean of the 3 x 3 pixels there.
cross() {  # name
  convert "$work/$1.png" -crop "3x3+$((X0 - 1))+$((Y0 - 1))" +repage -scale 1x1! -depth 8 txt:- |
    sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | head -n1 |
    awk '{printf "%d %d %d\n", $1 + 0.5, $2 + 0.5, $3 + 0.5}'
}
# Two colours within the given levels on every channel.
near() {  # "r g b" "r g b" levels
  awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { split(a, p, " "); split(b, q, " ");
    for (i = 1; i <= 3; i++) { d = p[i] - q[i]; if (d < 0) d = -d; if (d > t) exit 1 } }'
}
settle() { sleep "${1:-1.5}"; }
drag() {  # x1 y1 x2 y2
  xdotool mousemove "$1" "$2"; sleep 0.3
  xdotool mousedown 1; sleep 0.2
  for s in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * s / 8)) $(($2 + ($4 - $2) * s / 8)); sleep 0.05
  done
  sleep 0.3; xdotool mouseup 1; sleep 0.5
}
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.5; }
key() { xdotool key "$1"; sleep 0.5; }
# A hue on the colour picker's ring (centre 1770 206, radius 104; hue 0 at
# 210 degrees, clockwise on screen).
hue() {  # degrees
  read -r x y <<<"$(awk -v h="$1" 'BEGIN { a = (210 + h) * 3.14159265 / 180;
    printf "%d %d\n", 1770 + 104 * cos(a), 206 + 104 * sin(a) }')"
  click "$x" "$y"
}
# Takes the screenshot and keeps the crossing's colour as crossing_<name>.
step_shot() {  # name
  away; settle; shot "$1"
  eval "crossing_$1=\"$(cross "$1")\""
}
colour_of() { eval echo "\$crossing_$1"; }
# After a change: Ctrl+Z shows the screenshot before it, Ctrl+Y the change again.
undo_redo() {  # before after
  key ctrl+z; step_shot "$2_undone"
  near "$(colour_of "$2_undone")" "$(colour_of "$1")" 2 ||
    fail "Ctrl+Z after $2: $(colour_of "$2_undone"), before it $(colour_of "$1")"
  key ctrl+y; step_shot "$2_redone"
  near "$(colour_of "$2_redone")" "$(colour_of "$2")" 2 ||
    fail "Ctrl+Y after $2: $(colour_of "$2_redone"), the change $(colour_of "$2")"
}

start_to_canvas
shot start
# ---- The panel's frame ----------------------------------------------------------------
# The dock column's panels are 300 wide at the right edge and the layers
# panel reaches the bottom; its top is 31 above the blend item, the first
# light box under the navigator (its sliders end above y 660) in the
# panel's left margin.
wx=1620
item=$(convert "$work/start.png" -crop 1x420+1640+660 +repage -colorspace Gray -depth 8 txt:- |
  awk -F'[,:() ]+' '/^0,/ { y = $2 + 660; g = $0; sub(/.*gray\(/, "", g); g += 0;
    if (g > 100) { if (!run) first = y; run++ } else run = 0
    if (run == 10 && !found) { print first; found = 1 } }')
[ -n "$item" ] || fail "no blend item found in the right column"
wy=$((item - 31))
echo "layers panel at $wx $wy"
list_y=$((wy + 85)) row=40
bottom_y=1062 second_y=$((wy + 67))

# ---- 1. Red, a new layer, blue across it -----------------------------------------------
hue 0
line_stroke 800 $Y0 1100 $Y0 20 1
step_shot red
click $((wx + 14)) $bottom_y          # new layer
step_shot newlayer
hue 240
line_stroke $X0 350 $X0 650 20 1
step_shot blue
undo_redo newlayer blue

# ---- 2. Layer 1's row dragged below Layer 0's --------------------------------------------
drag $((wx + 90)) $((list_y + row / 2)) $((wx + 90)) $((list_y + 2 * row + 12))
step_shot below
undo_redo blue below
key ctrl+z; step_shot back_above
near "$(colour_of back_above)" "$(colour_of blue)" 2 || fail "the drag's undo: $(colour_of back_above)"

# ---- 3. The eye -------------------------------------------------------------------------
click $((wx + 12)) $((list_y + row / 2))
step_shot hidden
click $((wx + 12)) $((list_y + row / 2))
step_shot shown
near "$(colour_of shown)" "$(colour_of blue)" 2 || fail "the eye again: $(colour_of shown)"

# ---- 4. Opacity to the middle of the slider ------------------------------------------------
# The slider's track is the lit bar right of the blend item.
read -r t1 t2 <<<"$(convert "$work/shown.png" -crop 200x1+1720+$((wy + 45)) +repage -depth 8 txt:- |
  awk -F'[,:() ]+' '{ r = $0; sub(/.*srgb\(/, "", r); split(r, c, ","); if (c[1] > 200 && c[2] > 120) { x = $1 + 1720; if (!a) a = x; b = x } }
  END { print a, b }')"
[ -n "$t1" ] || fail "no opacity slider found"
mid=$(((t1 + t2 + 1) / 2))
drag $mid $((wy + 43)) $mid $((wy + 43))
step_shot half
undo_redo shown half

# ---- 5. The blend item: Screen previewed, Escape, Multiply -----------------------------------
# The chooser opens under the item, lifted to end 80 above the screen's bottom.
ctop=$((wy + 49))
[ $((ctop + 506 + 80)) -le 1080 ] || ctop=$((1080 - 506 - 80))
click $((wx + 56)) $((wy + 40))
xdotool mousemove $((wx + 76)) $((ctop + 160)); sleep 0.3
xdotool mousemove $((wx + 78)) $((ctop + 161))
settle; shot screen_preview; crossing_screen_preview=$(cross screen_preview)
key Escape
step_shot escaped
near "$(colour_of escaped)" "$(colour_of half)" 2 || fail "Escape left $(colour_of escaped), before $(colour_of half)"
click $((wx + 56)) $((wy + 40))
click $((wx + 76)) $((ctop + 68))
step_shot multiply
undo_redo escaped multiply

# ---- 6. Save As, read back -------------------------------------------------------------------
answer_chooser() {  # path
  local box=""
  for _ in $(seq 200); do box=$(find_box) && break; sleep 0.1; done
  [ -n "$box" ] || fail "no file chooser came up"
  xdotool windowfocus --sync "$box" 2>/dev/null; sleep 0.5
  xdotool key ctrl+a; sleep 0.3
  xdotool type --delay 30 "$1"; sleep 0.3
  xdotool key Return
  for _ in $(seq 100); do find_box >/dev/null || return 0; sleep 0.1; done
  fail "the chooser did not close"
}
xdotool mousemove 960 540; sleep 0.3
key ctrl+shift+s
answer_chooser "$work/layers"
for _ in $(seq 100); do [ -s "$work/layers.cvd" ] && break; sleep 0.1; done
[ -s "$work/layers.cvd" ] || fail "layers.cvd was not written"
sleep 1
CV_LAYERS_CVD="$work/layers.cvd" CV_LAYERS_VARIANTS="0:1:100:0,1:1:100:0,0:0:100:0,0:1:50:0,0:1:50:8,0:1:50:3" \
  "$reader" --gtest_filter='LayersReadback.*' >"$work/readback.txt" 2>&1 || { cat "$work/readback.txt"; fail "the reader failed"; }
[ -n "${KEEP_SHOTS:-}" ] && cp "$work/readback.txt" "$work/layers.cvd" "$KEEP_SHOTS"/
grep -E "^(layer|cross|saved|variant)" "$work/readback.txt"
grep -q '^layers 2$' "$work/readback.txt" || fail "the file does not hold two layers"
grep -q '^layer 0 "Layer 0" visible 1' "$work/readback.txt" || fail "Layer 0 is not at the bottom"
grep -q '^layer 1 "Layer 1" visible 1 opacity 0.5[0-9]* blend 3 ' "$work/readback.txt" ||
  grep -q '^layer 1 "Layer 1" visible 1 opacity 0.49[0-9]* blend 3 ' "$work/readback.txt" ||
  fail "Layer 1 is not visible at half opacity in Multiply"
# The screen pixel of the canvas crossing: the offset within 10 pixels of
# the screen crossing where the "blue" screenshot matches the first
# variant's composite best.
convert "$work/blue.png" -crop "61x61+$((X0 - 30))+$((Y0 - 30))" +repage -depth 8 txt:- |
  sed -n 's/^\([0-9]*\),\([0-9]*\):.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3 \4 \5/p' >"$work/screen.txt"
read -r sx sy <<<"$(awk -v x0=$((X0 - 30)) -v y0=$((Y0 - 30)) '
  FNR == NR { s[$1 + x0, $2 + y0] = $3 " " $4 " " $5; next }
  $1 == "grid" { n++; gx[n] = $2; gy[n] = $3; gc[n] = $4 " " $5 " " $6 }
  END { best = -1
    for (ox = -10; ox <= 10; ox++) for (oy = -10; oy <= 10; oy++) { sum = 0
      for (i = 1; i <= n; i++) { k = (950 + ox + gx[i]) SUBSEP (500 + oy + gy[i])
        if (!(k in s)) { sum += 765; continue }
        split(s[k], a, " "); split(gc[i], b, " ")
        for (c = 1; c <= 3; c++) { d = a[c] - b[c]; sum += d < 0 ? -d : d } }
      if (best < 0 || sum < best) { best = sum; bx = ox; by = oy } }
    print 950 + bx, 500 + by }' "$work/screen.txt" "$work/readback.txt")"
echo "the canvas crossing is on screen at $sx $sy"
expect() {  # variant, screenshot
  local want got
  want=$(sed -n "s/^variant$1 //p" "$work/readback.txt")
  got=$(pixel "$2" "$sx" "$sy")
  near "$got" "$want" 2 || fail "$2 shows $got at the crossing, the saved layers give $want"
}
expect 0 blue
expect 1 below
expect 2 hidden
expect 3 half
expect 4 screen_preview
expect 5 multiply
echo "layers panel: all steps passed"
