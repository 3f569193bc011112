#!/bin/bash
# The layers panel in the real program (1920 x 1080, fresh HOME), driven at
# the places its layout gives inside its frame in the right dock column:
# a red stroke, a new layer with a blue stroke across it, the row dragged
# below, the eye, the opacity slider at its middle, the blend item's hover
# preview, Escape and Multiply; Save As, and the file read back in-process:
# layers, order, opacity and mode, and the composite of the saved layers at
# the crossing against every screenshot. Then a green stroke on a third
# layer, its duplicate, both grouped into a folder (saved and read back:
# the copy above, both in the folder), the folder merged, the result
# deleted and Layer 1 merged down; saved again and read back as one layer
# whose pixels match the screen. Each change is undone by one Ctrl+Z and
# redone.
# Usage: e2e_layers_panel.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
reader="$build_dir/tests/test_panels"
[ -x "$reader" ] || { echo "missing $reader"; exit 1; }
use_display 1920x1080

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
# The pointer off the canvas and the panels, at one of two places of the
# bottom left corner in turn, and screenshots until the program has drawn
# its pointer there and not at the other: the program has then taken every
# input sent before and drawn a frame after it. A screenshot taken sooner
# shows whatever the program had got to (on a busy machine seconds behind:
# a stroke half drawn, its pointer over the crossing).
corner=1050
away() {
  local other=$corner
  corner=$((corner == 1050 ? 1075 : 1050))
  xdotool mousemove 5 $corner
  for _ in $(seq 120); do
    shot pointer
    is_white pointer 6 $((corner + 4)) && ! is_white pointer 6 $((other + 4)) && return 0
    sleep 0.5
  done
  fail "the program did not draw the pointer at 5 $corner"
}
# Checks on screenshot NAME: the crossing near another's (within 2), or not.
crossing_near() { near "$(cross "$1")" "$(colour_of "$2")" 2; }
crossing_not() { ! crossing_near "$@"; }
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
# Takes the screenshot until the check (a command and its arguments, NAME
# among them) holds, for up to a minute, and keeps the crossing's colour as
# crossing_<name>.
step_shot() {  # name check...
  local name=$1
  shift
  away
  for _ in $(seq 120); do
    shot "$name"
    "$@" && break
    sleep 0.5
  done
  "$@" || fail "$name: the screen never showed it ($*)"
  eval "crossing_$name=\"$(cross "$name")\""
}
colour_of() { eval echo "\$crossing_$1"; }
# The number of rows the layer list shows in screenshot NAME (a row is
# lighter than the list's empty part).
rows() {  # name
  colours "$1" $(for k in 0 1 2 3 4 5 6; do echo $((wx + 230)) $((list_y + k * row + row / 2)); done) |
    awk '$1 > 60 { n++ } END { print n + 0 }'
}
# Screenshots NAME until the crossing shows the colour given (within 2
# levels) and the list as many rows as screenshot REF, for up to a minute:
# the program under the sanitizers may take a while to redraw on a loaded
# machine. Says how long it waited when that was over a second.
# The pointer is away already.
shot_until() {  # name "r g b" ref
  local want tries=0
  want=$(rows "$3")
  for _ in $(seq 120); do
    shot "$1"
    eval "crossing_$1=\"$(cross "$1")\""
    if near "$(colour_of "$1")" "$2" 2 && [ "$(rows "$1")" = "$want" ]; then
      [ $tries -gt 2 ] && echo "$1: the screen came $((tries / 2)).$((tries % 2 * 5)) s late"
      return 0
    fi
    tries=$((tries + 1))
    sleep 0.5
  done
  echo "$1: $(rows "$1") rows, $want wanted"
  return 1
}
# Screenshots NAME until the crossing no longer shows the colour given and
# the check, when one is given (a stroke's end drawn), holds, for up to a
# minute.
shot_until_changed() {  # name, colour before[, check...]
  local name=$1 before=$2
  shift 2
  away
  for _ in $(seq 120); do
    shot "$name"
    eval "crossing_$name=\"$(cross "$name")\""
    if ! near "$(colour_of "$name")" "$before" 2 && { [ $# = 0 ] || "$@"; }; then return 0; fi
    sleep 0.5
  done
  fail "$name did not change the crossing"
}
# After a change: Ctrl+Z shows the screenshot before it, Ctrl+Y the change
# again: the crossing's colour and the number of rows in the list (every
# change here changes one of them, so a screenshot taken before the program
# took the key never passes).
undo_redo() {  # before after
  xdotool key ctrl+z
  shot_until "$2_undone" "$(colour_of "$1")" "$1" ||
    fail "Ctrl+Z after $2: $(colour_of "$2_undone"), before it $(colour_of "$1")"
  xdotool key ctrl+y
  shot_until "$2_redone" "$(colour_of "$2")" "$2" ||
    fail "Ctrl+Y after $2: $(colour_of "$2_redone"), the change $(colour_of "$2")"
}

start_to_canvas
shot start
# ---- The panel's frame ----------------------------------------------------------------
# The dock column's panels are 300 wide at the right edge.
wx=1620
item=$(layers_blend_item_y start)
[ -n "$item" ] || fail "no blend item found in the right column"
wy=$((item - 31))
echo "layers panel at $wx $wy"
list_y=$((wy + 85)) row=40
bottom_y=1062 second_y=$((wy + 67))

# ---- 1. Red, a new layer, blue across it -----------------------------------------------
# A stroke is taken once its end is drawn: the program draws its dabs in
# order.
has_rows() { [ "$(rows "$1")" = "$2" ]; }
hue 0
line_stroke 800 $Y0 1100 $Y0 20 1
step_shot red painted_near red 1100 $Y0
click $((wx + 14)) $bottom_y          # new layer
step_shot newlayer has_rows newlayer 2
hue 240
line_stroke $X0 350 $X0 650 20 1
step_shot blue painted_near blue $X0 650
undo_redo newlayer blue

# ---- 2. Layer 1's row dragged below Layer 0's --------------------------------------------
# Held at its end, past the list's last row, until the row shows there
# (the program may see the moves late on a loaded machine), then let go.
xdotool mousemove $((wx + 90)) $((list_y + row / 2)); sleep 0.3
away; shot predrag
xdotool mousemove $((wx + 90)) $((list_y + row / 2)); sleep 0.3
xdotool mousedown 1; sleep 0.2
for s in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((wx + 90)) $((list_y + row / 2 + (3 * row / 2 + 12) * s / 8)); sleep 0.05
done
until_changed dragging predrag "260x$row+$((wx + 10))+$((list_y + 2 * row))" 60 || fail "the row did not follow the drag"
sleep 0.3
xdotool mouseup 1
shot_until_changed below "$(colour_of blue)"
undo_redo blue below
key ctrl+z
step_shot back_above crossing_near back_above blue

# ---- 3. The eye -------------------------------------------------------------------------
click $((wx + 12)) $((list_y + row / 2))
step_shot hidden crossing_not hidden blue
click $((wx + 12)) $((list_y + row / 2))
step_shot shown crossing_near shown blue

# ---- 4. Opacity to the middle of the slider ------------------------------------------------
# The slider's track is the lit bar right of the blend item.
read -r t1 t2 <<<"$(convert "$work/shown.png" -crop 200x1+1720+$((wy + 45)) +repage -depth 8 txt:- |
  awk -F'[,:() ]+' '{ r = $0; sub(/.*srgb\(/, "", r); split(r, c, ","); if (c[1] > 200 && c[2] > 120) { x = $1 + 1720; if (!a) a = x; b = x } }
  END { print a, b }')"
[ -n "$t1" ] || fail "no opacity slider found"
mid=$(((t1 + t2 + 1) / 2))
drag $mid $((wy + 43)) $mid $((wy + 43))
step_shot half crossing_not half shown
undo_redo shown half

# ---- 5. The blend item: Screen previewed, Escape, Multiply -----------------------------------
# The chooser opens under the item, lifted to end 80 above the screen's bottom.
ctop=$((wy + 49))
[ $((ctop + 506 + 80)) -le 1080 ] || ctop=$((1080 - 506 - 80))
click $((wx + 56)) $((wy + 40))
xdotool mousemove $((wx + 76)) $((ctop + 160)); sleep 0.3
xdotool mousemove $((wx + 78)) $((ctop + 161))
# The pointer stays on the item while its preview is taken.
for _ in $(seq 120); do
  shot screen_preview
  crossing_not screen_preview half && break
  sleep 0.5
done
crossing_not screen_preview half || fail "hovering Screen left the crossing at $(cross screen_preview)"
crossing_screen_preview=$(cross screen_preview)
key Escape
step_shot escaped crossing_near escaped half
click $((wx + 56)) $((wy + 40))
click $((wx + 76)) $((ctop + 68))
step_shot multiply crossing_not multiply escaped
undo_redo escaped multiply

# ---- 6. Save As, read back -------------------------------------------------------------------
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

# ---- 7. Green on a third layer; duplicate, folder, merge, delete, merge down ------------------
# The layer list, which each command of this step changes.
listbox="280x240+$((wx + 6))+$list_y"
# After a click on the panel: screenshots NAME until the layer list differs
# from screenshot REF's, then until the crossing shows what the command
# brings (the check, on NAME), for up to a minute; the checks after say
# what it showed when it never did.
panel_step() {  # name ref check...
  local name=$1 ref=$2
  shift 2
  away
  until_changed "$name" "$ref" "$listbox" 60 || fail "the layer list did not change for $name"
  for _ in $(seq 120); do
    "$@" && break
    sleep 0.5
    shot "$name"
  done
  eval "crossing_$name=\"$(cross "$name")\""
}
# A click on row k of the list (0 the top row), with a modifier key held
# round it when one is given.
row_click() {  # k [modifier]
  xdotool mousemove $((wx + 90)) $((list_y + $1 * row + row / 2)); sleep 0.3
  [ -n "${2:-}" ] && xdotool keydown "$2" && sleep 0.2
  xdotool click 1
  [ -n "${2:-}" ] && sleep 0.2 && xdotool keyup "$2"
  sleep 0.3
}
expect_rows() {  # name count
  [ "$(rows "$1")" = "$2" ] || fail "$1: the list shows $(rows "$1") rows, not $2"
}
# Save, then the saved file read back in-process into the file given, with
# the reader's environment given after it.
save_and_read() {  # output, env...
  local before
  # The program writes a temporary file and renames it over the old one.
  before=$(stat -c %i.%Y.%s "$work/layers.cvd")
  xdotool mousemove 960 540; sleep 0.3
  hold_chord ctrl+s
  for _ in $(seq 100); do [ "$(stat -c %i.%Y.%s "$work/layers.cvd")" != "$before" ] && break; sleep 0.1; done
  [ "$(stat -c %i.%Y.%s "$work/layers.cvd")" != "$before" ] || fail "Ctrl+S did not write layers.cvd"
  env CV_LAYERS_CVD="$work/layers.cvd" "${@:2}" "$reader" --gtest_filter='LayersReadback.*' >"$1" 2>&1 ||
    { cat "$1"; fail "the reader failed"; }
  grep -E "^(layers|layer|saved)" "$1"
}
click $((wx + 14)) $bottom_y          # new layer: Layer 2
panel_step layer2 multiply_redone crossing_near layer2 multiply
expect_rows layer2 3
near "$(colour_of layer2)" "$(colour_of multiply)" 2 || fail "a new layer changed the crossing: $(colour_of layer2)"
undo_redo multiply layer2
hue 120
line_stroke 870 420 1030 580 20 1
shot_until_changed green "$(colour_of layer2)" painted_near green 1030 580
undo_redo layer2 green
click $((wx + 264)) $second_y         # duplicate: Layer 2 copy above
panel_step duplicate green_redone crossing_not duplicate green
expect_rows duplicate 4
undo_redo green duplicate
row_click 1 ctrl                      # Layer 2 as well
panel_step both duplicate_redone crossing_near both duplicate
click $((wx + 34)) $bottom_y          # the folder button: both into a folder
panel_step folder both crossing_near folder both
expect_rows folder 5
near "$(colour_of folder)" "$(colour_of both)" 2 || fail "grouping changed the crossing: $(colour_of folder)"
undo_redo both folder
save_and_read "$work/readback_folder.txt"
grep -q '^layers 5$' "$work/readback_folder.txt" || fail "the file does not hold five layers"
grep -q '^layer 2 "Layer 2" .* folder 0 parent 4$' "$work/readback_folder.txt" || fail "Layer 2 is not in the folder"
grep -q '^layer 3 "Layer 2 copy" .* folder 0 parent 4$' "$work/readback_folder.txt" ||
  fail "Layer 2 copy is not above Layer 2 in the folder"
grep -q '^layer 4 ".*" .* folder 1 parent -1$' "$work/readback_folder.txt" || fail "no folder above both"
row_click 0                           # the folder
panel_step folder_current folder_redone crossing_near folder_current folder
click $((wx + 242)) $second_y         # merge: one layer for the folder
panel_step merged folder_current crossing_near merged folder
expect_rows merged 3
# Within 2, as merge down below: a merge stores the layers' sum in bytes.
near "$(colour_of merged)" "$(colour_of folder)" 2 ||
  fail "merging the folder changed the crossing: $(colour_of merged), before $(colour_of folder)"
undo_redo folder_current merged
click $((wx + 74)) $bottom_y          # delete it
panel_step deleted merged_redone crossing_near deleted multiply
expect_rows deleted 2
near "$(colour_of deleted)" "$(colour_of multiply)" 2 || fail "after the delete the crossing is $(colour_of deleted)"
undo_redo merged deleted
row_click 0                           # Layer 1
step_shot layer1 crossing_near layer1 deleted
click $((wx + 242)) $second_y         # merge down into Layer 0
panel_step merged_down layer1 crossing_near merged_down deleted
expect_rows merged_down 1
# Within 2: the merged bytes over white come out up to 2 levels off the
# live composite at a few pixels of the thin strokes.
near "$(colour_of merged_down)" "$(colour_of deleted)" 2 ||
  fail "merging down changed the crossing: $(colour_of merged_down), before $(colour_of deleted)"
echo "the crossing before and after merging the folder: $(colour_of folder), $(colour_of merged);" \
  "merging down: $(colour_of deleted), $(colour_of merged_down)"
undo_redo layer1 merged_down

# ---- 8. Saved again: one layer, as the screen shows it -----------------------------------------
# The canvas crossing of step 6, now inside the one layer.
save_and_read "$work/readback_merged.txt" CV_LAYERS_CROSS="$(sed -n 's/^cross //p' "$work/readback.txt")"
grep -q '^layers 1$' "$work/readback_merged.txt" || fail "the file does not hold one layer"
grep -q '^layer 0 "Layer 0" visible 1 opacity 1.000 blend 0 folder 0 parent -1$' "$work/readback_merged.txt" ||
  fail "the layer is not Layer 0 at full opacity in normal mode"
[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/readback_*.txt "$KEEP_SHOTS"/
# The saved layer's pixels in the 31 x 31 around the crossing against the
# screen, where step 6 found the canvas crossing.
convert "$work/merged_down_redone.png" -crop "31x31+$((sx - 15))+$((sy - 15))" +repage -depth 8 txt:- |
  sed -n 's/^\([0-9]*\),\([0-9]*\):.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3 \4 \5/p' >"$work/screen2.txt"
worst=$(awk 'FNR == NR { s[$1 - 15, $2 - 15] = $3 " " $4 " " $5; next }
  $1 == "grid" { k = $2 SUBSEP $3; if (!(k in s)) { top = 255; next }
    split(s[k], a, " "); for (c = 1; c <= 3; c++) { d = a[c] - $(3 + c); if (d < 0) d = -d; if (d > top) top = d } }
  END { print top + 0 }' "$work/screen2.txt" "$work/readback_merged.txt")
echo "the saved layer against the screen: at most $worst levels apart"
[ "$worst" -le 1 ] || fail "the saved layer is $worst levels off the screen"
close_program
echo "layers panel: all steps passed in $SECONDS s"
