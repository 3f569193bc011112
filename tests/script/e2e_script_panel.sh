#!/bin/bash
# The Script panel in the real program (1920 x 1080, fresh HOME), in one
# program start. A keyboard preset written before the start gives the Script
# panel F8, a new layer F7 and centring the canvas at 100 % F6 (with undo,
# brush tool, deselect, fill and the rectangle selection at their usual
# chords). Recorded: two strokes, a new layer, a stroke on it, a rectangle
# filled with Alt+Backspace, Ctrl+D. The panel's save goes through the save
# dialog: the file begins with int32 247. With "create canvas" on, rewind and
# play make a new document that ends equal to the original (switching back
# with Ctrl+Tab, both centred at 100 %). Play at the end starts again from
# the first action. A second start with a fresh HOME opens the saved file
# through the panel and plays it onto a made canvas to the same picture;
# stepped once onto a new canvas cropped to its left half, it plays there with
# every stroke at half its x.
# Usage: e2e_script_panel.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

write_keys() {  # home
  mkdir -p "$1/Corvendale/Data"
  {
    printf '\x6b\x00\x00\x00'
    for i in $(seq 0 106); do
      case $i in
        10) printf '\x7b\x41\xc8\xc8' ;;   # undo: Ctrl+Z
        13) printf '\x29\xc8\xc8\xc8' ;;   # brush tool: B
        18) printf '\x7b\x2b\xc8\xc8' ;;   # deselect: Ctrl+D
        43) printf '\x04\x0a\xc8\xc8' ;;   # fill: Alt+Backspace
        51) printf '\x58\xc8\xc8\xc8' ;;   # new layer: F7
        54) printf '\x34\xc8\xc8\xc8' ;;   # rectangle selection: M
        62) printf '\x57\xc8\xc8\xc8' ;;   # the canvas centred at 100 %: F6
        106) printf '\x59\xc8\xc8\xc8' ;;  # Script panel: F8
        *) printf '\xc8\xc8\xc8\xc8' ;;
      esac
    done
  } >"$1/Corvendale/Data/prs1.kbd"
}
home="$work/home"
write_keys "$home"

# The panel opens at (306, 200), 220 wide: 155 high without a script, 340
# with one. Its bottom row of 18-pixel buttons lies 8 pixels above the
# bottom; open and save sit at the right. "create canvas" is the second
# check of the tall panel.
short_row=338
tall_row=523
record_x=323 stop_x=346 play_x=369 step_x=415 rewind_x=438 open_x=486 save_x=509
create_x=320 create_y=371
# The right end of the position bar and its colour when full.
bar_x=485 bar_y=341 bar_full="255 193 136"
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }

# The middle of the centred canvas, clear of the panels on either side.
crop_canvas() { convert "$work/$1.png" -crop 760x520+580+300 +repage "$work/$1_c.png"; }
ae() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }
# A stroke reaches the screen from the live composite of its stroke buffer,
# and parts of it again from the composite of the merged layer, depending on
# when the uploads of a busy program come; the two may round a soft edge one
# or two steps of 255 apart. Screenshots A and B agree in the canvas area to
# within two steps.
same_canvas_within_two_steps() {
  crop_canvas "$1"
  crop_canvas "$2"
  local step
  step=$(convert "$work/$1_c.png" "$work/$2_c.png" -compose difference -composite \
    -channel RGB -separate -evaluate-sequence max -format "%[fx:round(maxima*255)]" info:)
  [ "$step" -le 2 ]
}
# Screenshot NAME differs from screenshot REF somewhere in the given area.
area_changed() {  # name ref geometry
  convert "$work/$1.png" -crop "$3" +repage "$work/a1.png"
  convert "$work/$2.png" -crop "$3" +repage "$work/a2.png"
  [ "$(ae a1 a2)" != "0" ]
}
# Two screenshots in a row agree in the area: the program has finished
# drawing what it was given.
settled() {  # name geometry
  shot "$1_prev"
  sleep 0.3
  shot "$1"
  convert "$work/$1_prev.png" -crop "$2" +repage "$work/a1.png"
  convert "$work/$1.png" -crop "$2" +repage "$work/a2.png"
  [ "$(ae a1 a2)" = "0" ]
}
# The close request; every open document may ask about its changes, and
# each is answered "No".
close_answering_no() {
  send_close
  for _ in $(seq 300); do
    kill -0 "$prog_pid" 2>/dev/null || break
    if box=$(find_box); then
      xdotool windowfocus --sync "$box" 2>/dev/null
      xdotool key alt+n
      sleep 0.5
    fi
    sleep 0.2
  done
}
# A stroke whose dabs have all reached the screen before the next input.
painted_stroke() {  # x1 y1 x2 y2
  line_stroke "$1" "$2" "$3" "$4" 20 0
  away
  until_shot stroke painted_near stroke "$3" "$4" || fail "the stroke to ($3, $4) did not show"
  until_shot stroke settled stroke 1000x500+600+250 || fail "the canvas kept changing"
}

start_to_canvas
shot before
hold_key F8
until_shot panel area_changed panel before 220x155+306+200 || fail "the Script panel did not open"

# ---- Record ----
click "$record_x" "$short_row"
painted_stroke 700 300 1400 350
painted_stroke 700 450 1400 500
shot layers_before
hold_key F7
until_shot layers area_changed layers layers_before 1920x1080+0+0 || fail "no new layer"
painted_stroke 700 600 1400 650
hold_key m
xdotool mousemove 900 700 mousedown 1
for x in 950 1000 1050 1100; do xdotool mousemove "$x" $((700 + (x - 900) / 2)); sleep 0.05; done
xdotool mouseup 1
away
xdotool keydown alt key BackSpace keyup alt
until_shot filled painted_near filled 1000 750 || fail "Alt+Backspace did not fill the rectangle"
is_white filled 1000 850 || fail "the fill ran past the rectangle"
xdotool key ctrl+d
hold_key b
click "$stop_x" "$short_row"
away
until_shot recorded area_changed recorded before 220x100+306+360 || fail "stopping left no script in the panel"

# ---- Save through the panel and the save dialog ----
click "$save_x" "$tall_row"
box=""
for _ in $(seq 150); do box=$(find_box) && break; sleep 0.2; done
[ -n "$box" ] || fail "no save dialog"
shot save_dialog
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key ctrl+a
xdotool type --delay 20 "$work/drawing"
xdotool key Return
for _ in $(seq 100); do [ -s "$work/drawing.cvnscript" ] && break; sleep 0.2; done
[ -s "$work/drawing.cvnscript" ] || fail "no drawing.cvnscript: $(ls "$work")"
[ "$(od -An -tu4 -N4 "$work/drawing.cvnscript" | tr -d ' ')" = "247" ] || fail "the file does not begin with 247"
for _ in $(seq 50); do find_box >/dev/null || break; sleep 0.2; done

# The original, centred at 100 % as the made document will be.
hold_key F6
away
until_shot original settled original 1000x600+500+250 || fail "the centred original kept changing"

# ---- With "create canvas" on, rewind and play onto a new document ----
shot checks_before
click "$create_x" "$create_y"
away
until_shot checks area_changed checks checks_before 200x20+310+362 || fail "the create-canvas check did not turn on"
click "$rewind_x" "$tall_row"
click "$play_x" "$tall_row"
away
# The position bar fills to its right end when the last action is handed
# over; its stroke is drawn after that (the canvas may then go unchanged for
# many frames: the upload waits while much of the stroke is left). The
# playback has ended when the stop button shows pressed (dark) again.
stop_pressed() { [ "$(pixel "$1" "$((stop_x - 7))" "$((tall_row - 7))")" = "58 58 58" ]; }
until_bar_full() {
  for _ in $(seq 240); do
    shot "$1"
    if [ "$(pixel "$1" "$bar_x" "$bar_y")" = "$bar_full" ]; then
      until_shot "$1" stop_pressed "$1"
      return
    fi
    sleep 0.5
  done
  return 1
}
until_bar_full played || fail "the playback did not reach the end"
area_changed played original 300x18+560+0 || fail "no new document tab"
hold_key F6
away
until_shot played settled played 1000x600+500+250 || fail "the replayed canvas kept changing"
same_canvas_within_two_steps original played || fail "the replayed canvas differs from the original"
area_changed before played 760x520+580+300 || fail "the canvases are blank"
# The replay is a document of its own: the original is still there, unchanged.
xdotool key ctrl+Tab
hold_key F6
away
until_shot switched settled switched 1000x600+500+250 || fail "the switched view kept changing"
same_canvas_within_two_steps original switched || fail "the original changed"

# ---- Play at the end starts again from the first action ----
click "$play_x" "$tall_row"
away
until_shot replaying area_changed replaying switched 300x18+560+0 || fail "play at the end did not start again"
until_bar_full replayed || fail "the second playback did not reach the end"
close_answering_no
wait_exit 30 || fail "the program did not end after the close request"

# ---- A fresh start opens the saved script and plays it to the same picture ----
home="$work/home2"
write_keys "$home"
cp "$work/drawing.cvnscript" "$home/"
start_program "$home"
wait_window || fail "the second start's window never came up"
wait_canvas || fail "no white canvas at the second start"
away
shot fresh
hold_key F8
until_shot panel2 area_changed panel2 fresh 220x155+306+200 || fail "the Script panel did not open at the second start"
click "$open_x" "$short_row"
box=""
for _ in $(seq 150); do box=$(find_box) && break; sleep 0.2; done
[ -n "$box" ] || fail "no open dialog"
xdotool windowfocus --sync "$box" 2>/dev/null
# The file waits in the home folder: the dialog's completion of a typed full
# path races the keys that follow it, a bare name in the folder shown does not.
xdotool key alt+Home
sleep 0.5
xdotool type --delay 50 "drawing.cvnscript"
sleep 0.5
xdotool key Return
for _ in $(seq 50); do find_box >/dev/null || break; sleep 0.2; done
away
until_shot opened area_changed opened panel2 220x100+306+360 || fail "the opened script did not show in the panel"
shot checks_before2
click "$create_x" "$create_y"
away
until_shot checks2 area_changed checks2 checks_before2 200x20+310+362 || fail "the create-canvas check did not turn on at the second start"
click "$play_x" "$tall_row"
away
until_bar_full played2 || fail "the opened script did not play to its end"
hold_key F6
away
until_shot played2 settled played2 1000x600+500+250 || fail "the canvas played from the file kept changing"
same_canvas_within_two_steps original played2 || fail "the script played from the file differs from the original"

# ---- Onto another size: step once at 0, crop the made canvas to its left half, play ----
# Where the canvas shows (its white box in the view, clear of the docked
# panels) and where its paint lies (the saturated pixels right of the panel).
white_box() { convert "$work/$1.png" -crop 1310x1000+305+60 +repage -fill black -fuzz 1% +opaque white -format "%@" info:; }
paint_box() {
  convert "$work/$1.png" -crop 1080x1000+530+60 +repage -colorspace HSL -channel G -separate +channel \
    -threshold 40% -format "%@" info:
}
box_w() { echo "${1%%x*}"; }
tabs_before=played2
click "$rewind_x" "$tall_row"
click "$step_x" "$tall_row"
away
until_shot made area_changed made "$tabs_before" 300x18+560+0 || fail "step at 0 made no canvas"
until_shot made settled made 1310x1000+305+60 || fail "the made canvas kept changing"
read -r mw mh mx my < <(white_box made | tr 'x+' '  ')
left=$((305 + mx)) top=$((60 + my))
click 18 128
away
# From below the canvas's bottom left corner to above its middle: the frame
# is held to the canvas, so it is the left half.
drag $((left - 10)) $((top + mh + 10)) $((left + mw / 2)) $((top - 10))
away
xdotool key Return
halved() { [ $(( $(box_w "$(white_box "$1")") * 2 - mw )) -le 4 ] && [ $(( mw - $(box_w "$(white_box "$1")") * 2 )) -le 4 ]; }
until_shot cropped halved cropped || fail "the crop left $(white_box cropped) of $(white_box made)"
hold_key b
click "$play_x" "$tall_row"
away
until_bar_full played3 || fail "the script did not play onto the cropped canvas"
hold_key F6
away
until_shot played3 settled played3 1000x600+500+250 || fail "the canvas played onto the crop kept changing"
# Every stroke lands at half its x: the painted width halves, within the brush.
wo=$(box_w "$(paint_box original)") wc=$(box_w "$(paint_box played3)")
[ $((2 * wc - wo)) -le 24 ] && [ $((wo - 2 * wc)) -le 24 ] ||
  fail "the paint spans $wc px on the half-width canvas, $wo px on the original"
close_answering_no
wait_exit 30 || fail "the second start did not end after the close request"
echo "PASS"
