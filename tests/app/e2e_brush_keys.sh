#!/bin/bash
# The brush keys in the real program (1920 x 1080, fresh HOME, default hot
# keys):
#  - a broad pencil stroke, the soft pencil chosen, E and a stroke across:
#    the crossing is gone; B brings the soft pencil back (its row marked,
#    its name in the Brush panel, the brush button lit) and it paints again;
#    the document saved as "strokes.png" through Save As holds the same;
#  - the Brushes panel's key button and K give the soft pencil its chord:
#    the row shows "[k]", and with the pencil chosen K makes the soft
#    pencil current;
#  - the shortcuts window (File > Keyboard shortcuts, its search, a double
#    click on "Back to previous brush" and P) gives the previous-brush
#    command the chord P: P goes back to the pencil, P again to the soft
#    pencil, and from the eraser to the brush used before it;
#  - E held over half a second and let go brings the soft pencil back, a
#    tap keeps the eraser; Space+H held and let go brings the brush tool
#    back and the next stroke paints; K held with the pencil current and
#    let go brings the pencil back.
# Usage: e2e_brush_keys.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }
use_display 1920x1080

# ---- Where things are on the screen ------------------------------------------------

# The Brushes panel docked under the Brush panel, whose Tip section the
# script opens first: its rows 44 apart from y 822 (the pencil, then the
# soft pencil); the current row ends in a light red bar at the list's right
# edge.
row_y() { echo $((822 + 44 * $1)); }
marked() {  # name, row
  local r g b
  read -r r g b <<<"$(pixel "$1" 283 "$(row_y "$2")")"
  [ "$r" -ge 230 ] && [ "$g" -ge 150 ] && [ "$g" -le 225 ] && [ "$b" -le 170 ]
}
only_marked() {  # name, row: that row of the first two and not the other
  marked "$1" "$2" && ! marked "$1" $((1 - $2))
}
# The bottom row's key button, which starts a chord for the current brush.
key_button_x=262
key_button_y=1063
# The place of a brush's chord at its row's right end.
chord_label() { echo "36x18+250+$(($(row_y "$1") - 21))"; }

# The brush's name at the top of the Brush panel, under its Tip header.
NAME=160x18+55+106
keep_name() {  # shot, as
  convert "$work/$1.png" -crop "$NAME" +repage "$work/name_$2.png" || fail "no crop of $1"
}
shows_name() {  # shot, kept name
  convert "$work/$1.png" -crop "$NAME" +repage "$work/name_now.png" || return 1
  [ "$(compare -metric AE "$work/name_now.png" "$work/name_$2.png" null: 2>&1)" = 0 ]
}

# The tool palette's buttons down the left edge: a lit button's icon is
# drawn in the light orange of the theme (the others are grey).
BRUSH_Y=293
ERASER_Y=328
HAND_Y=525
lit() {  # name, button's middle y
  local n
  n=$(convert "$work/$1.png" -crop "24x24+7+$(($2 - 12))" +repage -depth 8 txt:- | grep -v '^#' |
    sed 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/' |
    awk '$1 >= 200 && $1 - $3 >= 80 { n++ } END { print n + 0 }')
  [ "$n" -ge 20 ]
}
only_lit() {  # name, button's y: that one of the brush, eraser and hand buttons
  local y
  for y in $BRUSH_Y $ERASER_Y $HAND_Y; do
    if [ "$y" = "$2" ]; then lit "$1" "$y" || return 1; else ! lit "$1" "$y" || return 1; fi
  done
}
# Soft pencil current: its row, its name and the brush button.
soft_current() { only_marked "$1" 1 && shows_name "$1" soft && only_lit "$1" $BRUSH_Y; }
pencil_current() { only_marked "$1" 0 && shows_name "$1" pencil && only_lit "$1" $BRUSH_Y; }
# The eraser current: not a listed row of the two, another name, the eraser button.
eraser_current() {
  ! marked "$1" 0 && ! marked "$1" 1 && ! shows_name "$1" soft && ! shows_name "$1" pencil &&
    only_lit "$1" $ERASER_Y
}

click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.5; away; }
# A held key stays down a while longer after its tool showed: the program
# counts only its short turns (under a tenth of a second) as held time, and
# half a second of them springs the tool back at the release.
hold_on() { sleep 2; }

# ---- The document through Save As ------------------------------------------------------

# The pixels of the saved picture as "r g b a" lines, for the 5 x 5 square
# around the document point under screen point (x, y).
file_square() {  # x y
  convert "$work/strokes.png" -crop "5x5+$(($1 - ox - 2))+$(($2 - oy - 2))" -depth 8 txt:- |
    grep -v '^#' | sed 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3 \4/'
}
# Some pixel of the saved picture's square is orange over white paper (as
# is_orange), or every pixel is transparent.
file_orange() {
  file_square "$1" "$2" |
    awk '{ a = $4 / 255; r = $1 * a + 255 * (1 - a); g = $2 * a + 255 * (1 - a); b = $3 * a + 255 * (1 - a) }
         r >= 230 && g <= 215 && b <= 185 && r - b >= 60 { found = 1 } END { exit !found }'
}
file_clear() { file_square "$1" "$2" | awk 'NF != 4 || $4 > 8 { bad = 1 } END { exit bad || NR != 25 }'; }

start_to_canvas
# The Tip section of the Brush panel, with the brush's name.
xdotool mousemove 172 95; sleep 0.3; xdotool click 1; sleep 1; away
# The page's middle at zoom 1, to map the screen onto the saved picture.
canvas_centre canvas || fail "no page in the first screenshot"

# ---- 1. The eraser and back ---------------------------------------------------------------
# The pencil broadened (15 steps of 15 %: 4 to 32.5) and a stroke.
for _ in $(seq 15); do xdotool key bracketright; sleep 0.2; done
line_stroke 700 400 1100 400 20 0.5
away
broad() { orange_near "$1" 760 400 && orange_near "$1" 900 400 && orange_near "$1" 1040 400; }
until_shot broad broad broad || fail "the pencil's broad stroke is not there"
marked broad 0 || fail "the pencil is not the marked row"
keep_name broad pencil

click 160 "$(row_y 1)"
until_shot soft only_marked soft 1 || fail "a click on the soft pencil's row did not make it current"
keep_name soft soft
shows_name soft pencil && fail "the Brush panel shows the same name for the pencil and the soft pencil"

hold_key e
until_shot eraser eraser_current eraser || fail "E did not make the eraser current"
for _ in $(seq 6); do xdotool key bracketright; sleep 0.2; done
line_stroke 900 300 900 500 20 0.5
away
erased() {
  is_white "$1" 900 400 && is_white "$1" 895 396 && is_white "$1" 905 404 &&
    orange_near "$1" 760 400 && orange_near "$1" 1040 400
}
until_shot erased erased erased ||
  fail "the eraser's stroke did not clear the crossing alone: $(pixel erased 900 400)"

hold_key b
until_shot back soft_current back || fail "B did not bring back the soft pencil, the brush before the eraser"
line_stroke 700 600 1000 600 20 0.5
away
soft_paint() { orange_near "$1" 760 600 && orange_near "$1" 800 600 && orange_near "$1" 850 600; }
until_shot painted soft_paint painted || fail "after B the stroke did not paint: $(pixel painted 800 600)"
is_white painted 900 400 || fail "the crossing came back"

# Save As "strokes.png": the picture holds the pencil's stroke without its
# crossing and the soft pencil's stroke (the page offset: the page is
# centred at zoom 1).
program_key ctrl+shift+s
answer_chooser "$work/strokes.png"
for _ in $(seq 100); do [ -s "$work/strokes.png" ] && break; sleep 0.1; done
[ -s "$work/strokes.png" ] || fail "strokes.png was not written"
sleep 1
read -r W H <<<"$(identify -format '%w %h' "$work/strokes.png")" || fail "strokes.png is no picture"
ox=$((cx - W / 2))
oy=$((cy - H / 2))
for at in "760 400" "1040 400" "760 600" "800 600"; do
  set -- $at
  file_orange "$1" "$2" || fail "strokes.png has no paint under $1,$2: $(file_square "$1" "$2" | head -n 3 | tr '\n' ' ')"
done
for at in "900 400" "900 392" "900 408" "1200 500"; do
  set -- $at
  file_clear "$1" "$2" || fail "strokes.png is not clear under $1,$2: $(file_square "$1" "$2" | head -n 3 | tr '\n' ' ')"
done

# ---- 2. A brush's own chord ------------------------------------------------------------------
shot before_key
click "$key_button_x" "$key_button_y"
# The row of the brush being given its chord is covered in red.
until_changed defining before_key "240x40+44+$(($(row_y 1) - 20))" 20 ||
  fail "the key button started no chord for the soft pencil"
hold_key k
sleep 0.5
until_changed keyed before_key "$(chord_label 1)" 20 || fail "the soft pencil's row shows no chord after K"
soft_current keyed || fail "giving the chord changed the current brush"

click 160 "$(row_y 0)"
until_shot pencil pencil_current pencil || fail "a click on the pencil's row did not make it current"
hold_key k
until_shot chord soft_current chord || fail "K did not make the soft pencil current"

# ---- 3. "Back to previous brush" given P in the shortcuts window --------------------------
inside_before=$(pixel chord 960 300)
xdotool mousemove 20 10; sleep 0.3; xdotool click 1; sleep 0.8
xdotool mousemove 60 255; sleep 0.3; xdotool click 1; sleep 0.8
away
pixel_isnt() { [ "$(pixel "$1" "$2" "$3")" != "$4" ]; }
pixel_is() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }
until_shot keys pixel_isnt keys 960 300 "$inside_before" || fail "File > Keyboard shortcuts opened no window"
# The dialog (430 x 500 at the screen's middle, y 30): its search button,
# then the text; the one row found comes under its folder at y 102.
xdotool mousemove 1104 50; sleep 0.3; xdotool click 1; sleep 0.8
xdotool type --delay 80 "previous brush"
sleep 1
away
shot found
# A double click on the row starts its chord: the row is outlined in red. A
# double click the loaded program did not see as one is given again, with
# another pause between its clicks.
defining=""
for try in 150 90 200 120 60 170 100 220; do
  xdotool mousemove 850 102
  sleep 0.3
  xdotool click --repeat 2 --delay "$try" 1
  sleep 1
  shot define_previous
  pixel_is define_previous 900 95 "145 101 101" && defining=1 && break
done
[ -n "$defining" ] || fail "a double click on \"Back to previous brush\" started no chord"
hold_key p
sleep 0.5
until_changed previous_keyed define_previous 100x16+1035+94 20 || fail "the row shows no chord after P"
hold_key Escape
away
until_shot keys_closed pixel_is keys_closed 960 300 "$inside_before" || fail "Escape left the shortcuts window open"

hold_key p
until_shot previous pencil_current previous || fail "P did not go back to the pencil"
hold_key p
until_shot previous2 soft_current previous2 || fail "P again did not go back to the soft pencil"
hold_key e
until_shot eraser2 eraser_current eraser2 || fail "E did not make the eraser current again"
hold_key p
until_shot previous3 soft_current previous3 || fail "P from the eraser did not go back to the soft pencil"

# ---- 4. Tool keys held over half a second spring back --------------------------------------
xdotool keydown e
until_shot held_e eraser_current held_e
held=$?
hold_on
xdotool keyup e
[ "$held" = 0 ] || fail "holding E did not make the eraser current"
until_shot sprung_e soft_current sprung_e || fail "E held and let go did not bring back the soft pencil"

hold_key e
sleep 1.5
shot tapped_e
eraser_current tapped_e || fail "a tap of E did not keep the eraser"
hold_key b
until_shot back2 soft_current back2 || fail "B did not bring back the soft pencil after the tap"

xdotool keydown space keydown h
until_shot held_hand only_lit held_hand $HAND_Y
held=$?
hold_on
xdotool keyup h keyup space
[ "$held" = 0 ] || fail "holding Space+H did not choose the hand tool"
until_shot sprung_hand soft_current sprung_hand || fail "Space+H held and let go did not bring back the brush"
line_stroke 700 800 1000 800 20 0.5
away
until_shot hand_stroke orange_near hand_stroke 800 800 ||
  fail "after the hand tool sprang back the stroke did not paint: $(pixel hand_stroke 800 800)"

click 160 "$(row_y 0)"
until_shot pencil2 pencil_current pencil2 || fail "a click on the pencil's row did not make it current again"
xdotool keydown k
until_shot held_k soft_current held_k
held=$?
hold_on
xdotool keyup k
[ "$held" = 0 ] || fail "holding K did not make the soft pencil current"
until_shot sprung_k pencil_current sprung_k || fail "K held and let go did not bring back the pencil"

close_program
echo "PASS"
