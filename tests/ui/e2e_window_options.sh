#!/bin/bash
# The window options popup of the brush settings panel in the real program
# (1920 x 1080, fresh HOME): the pencil's size is changed and its settings
# copied; the soft pencil, chosen in the Brushes panel, takes them with a
# paste and shows the pencil's size; a reset to the factory copy gives it
# its own size back, the popup then grows by a row for the undo of the
# reset, and the undo brings the pasted size back. After a restart the soft
# pencil still has it.
# Usage: e2e_window_options.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }
use_display 1920x1080

# The docked panels of the first start: the brush settings panel at the
# top of the column with the options button in its caption and the Size
# slider of its General section, and the Brushes panel's rows (x 160) under
# it.
pencil_row=612
soft_row=656
options_x=254 options_y=73
size_track_y=147
# The Size slider's number, without its track.
size_box=80x15+190+127
size_sum() { convert "$work/$1.png" -crop "$size_box" -depth 8 rgb:- | md5sum | cut -d' ' -f1; }

# The popup opens under the caption, 260 wide; the canvas lies right of the
# brush settings panel, so a column through the popup's right part is
# popup-grey (84, 84, 84) over its height and white below it.
popup_x=303
popup_column=430
popup_top() {  # name: the first popup row of the column, empty when none
  convert "$work/$1.png" -crop "1x400+$popup_column+60" -depth 8 txt:- | grep -v '^#' |
    awk -F'[,:]' '/\(84,84,84/ { print $2 + 60; exit }'
}
popup_height() {  # name, top
  convert "$work/$1.png" -crop "1x420+$popup_column+$2" -depth 8 txt:- | grep -v '^#' |
    awk -F'[,:]' '!/\(84,84,84/ { print $2; exit }'
}
# Opens the popup and waits until it is drawn whole; sets top and height.
open_options() {  # name
  xdotool mousemove "$options_x" "$options_y" click 1
  sleep 0.5
  xdotool mousemove 700 900
  shot_still "$1" 270x420+170+60 || fail "the options popup never settled ($1)"
  top=$(popup_top "$1")
  [ -n "$top" ] || fail "no options popup ($1)"
  height=$(popup_height "$1" "$top")
}
# The centre of the popup's k-th button of the Brush section: its buttons
# follow the common part, 25 apart, from 180 below the popup's top.
button_y() { echo $((top + 190 + 25 * $1)); }
press_button() {  # k
  xdotool mousemove "$popup_x" "$(button_y "$1")"
  sleep 0.3
  xdotool click 1
  sleep 0.5
}
close_options() {
  hold_key Escape
  sleep 0.5
}
# The brightest grey of a button's label: the paste button's is dimmed
# while nothing was copied.
label_light() {  # name, k
  convert "$work/$1.png" -crop "200x14+$((popup_x - 100))+$(($(button_y "$2") - 7))" +repage \
    -colorspace Gray -format "%[fx:maxima]" info:
}
# Waits until the Size slider shows the number whose checksum is given
# (or, with "not", any other).
until_size() {  # name, [not] sum
  local want=$2 negate=0
  [ "$2" = not ] && negate=1 && want=$3
  for _ in $(seq 40); do
    shot "$1"
    if [ "$(size_sum "$1")" = "$want" ]; then [ $negate = 0 ] && return 0
    else [ $negate = 1 ] && return 0; fi
    sleep 0.5
  done
  return 1
}

start_to_canvas
shot_still start "$size_box" || fail "the brush settings panel never settled"
pencil_before=$(size_sum start)

# ---- The pencil gets another size; its settings are copied ----------------------
xdotool mousemove 200 "$size_track_y" click 1
sleep 0.5
away
until_size sized not "$pencil_before" || fail "a click on the Size slider did not change the pencil's size"
sleep 0.5
shot sized
pencil_size=$(size_sum sized)

open_options before_copy
[ "$height" = 330 ] || fail "the brush panel's options popup is $height high, not 330"
# Buttons: reset, save as default, clear slider keys, copy, paste.
dim=$(label_light before_copy 4)
lit=$(label_light before_copy 3)
awk -v d="$dim" -v l="$lit" 'BEGIN { exit !(d < l - 0.1) }' ||
  fail "the paste button is not dimmed while nothing was copied ($dim against $lit)"
press_button 3
shot copied
awk -v d="$(label_light copied 4)" -v l="$lit" 'BEGIN { exit !(d > l - 0.05) }' ||
  fail "the paste button is still dimmed after the copy"
close_options
until_shot closed is_white closed "$popup_column" "$((top + 60))" || fail "Escape did not close the popup"

# ---- The soft pencil takes the pencil's settings -----------------------------------
xdotool mousemove 160 "$soft_row" click 1
sleep 0.5
away
until_size soft not "$pencil_size" || fail "choosing the soft pencil did not show its size"
sleep 0.5
shot soft
soft_size=$(size_sum soft)
open_options before_paste
press_button 4
close_options
until_size pasted "$pencil_size" || fail "after the paste the soft pencil does not show the pencil's size"

# ---- A reset to the factory copy, and its undo ---------------------------------------
open_options before_reset
[ "$height" = 330 ] || fail "the popup is $height high before the reset, not 330"
press_button 0
until_shot reset_closed is_white reset_closed "$popup_column" "$((top + 60))" ||
  fail "the reset did not close the popup"
until_size reset "$soft_size" || fail "the reset did not give the soft pencil its own size back"
open_options with_undo
[ "$height" = 355 ] || fail "the popup is $height high while the reset can be undone, not 355"
# Buttons now: reset, save, clear keys, undo, copy, paste.
press_button 3
close_options
until_size undone "$pencil_size" || fail "the undo of the reset did not bring the pasted size back"

# ---- The pasted settings are kept ------------------------------------------------------
send_close
answer_no_until_exit "the close request"
start_program "$home"
wait_window || fail "the window never came up again"
wait_canvas || fail "no canvas on the second run"
away
xdotool mousemove 160 "$pencil_row" click 1
sleep 0.5
xdotool mousemove 160 "$soft_row" click 1
sleep 0.5
away
until_size again "$pencil_size" || fail "after a restart the soft pencil lost the pasted size"
close_program
echo "PASS"
