#!/bin/bash
# Layer commands in the real program (1920 x 1080, no window manager, one
# start), with a keyboard preset written before the start that gives "new
# layer" the key N and the other commands their chords. An orange band
# filled on the first layer, a new layer with a band across it, inverted to
# (0, 165, 255); the crossing of the bands shows which layer is on top:
# moving the layer down shows orange there, up blue, Ctrl+Z undoes each;
# grouping and ungrouping change the layers panel and leave the canvas as it
# was; deleting the layer takes the blue band away; Ctrl on the remaining
# row's thumbnail selects its pixels, the marching ants round the band.
# Usage: e2e_layer_commands.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

key() { for k in "$@"; do hold_chord "$k"; done; }
is_colour() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }  # name x y "r g b"
drag() {  # x1 y1 x2 y2
  xdotool mousemove "$1" "$2"; sleep 0.2
  xdotool mousedown 1; sleep 0.2
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6)); sleep 0.05
  done
  xdotool mouseup 1
  away
}
ORANGE="255 90 0" BLUE="0 165 255" WHITE="255 255 255"
# The crossing, the orange band beside it and the blue band above it.
bands() {  # name crossing beside above
  [ "$(colours "$1" 950 500 1050 500 950 420 | tr '\n' ' ')" = "$2 $3 $4 " ]
}
# After the keys: the screenshot NAME once the bands show the colours.
after_key() {  # name crossing above keys...
  local name=$1 crossing=$2 above=$3
  shift 3
  echo "$(date +%T) $name"
  key "$@"
  until_shot "$name" bands "$name" "$crossing" "$ORANGE" "$above" ||
    fail "after $*: crossing $(pixel "$name" 950 500), above $(pixel "$name" 950 420)"
}

# Key indices: A 40, F1 82, Ctrl 123, Shift 8, Del 28. Undo Ctrl+Z (10),
# deselect Ctrl+D (18), fill F11 (43), new layer N (51), delete Del (52),
# rectangle selection F10 (54), layer up Ctrl+] (86) and down Ctrl+[ (87),
# group Ctrl+G (88), ungroup Shift+Ctrl+G (89), invert Ctrl+I (115).
home="$work/home"
write_preset "$home" 10=123,65 18=123,43 43=92 51=53 52=28 54=91 86=123,121 87=123,119 \
  88=123,46 89=8,123,46 115=123,48
echo "$(date +%T) start"
start_to_canvas
echo "$(date +%T) canvas"
shot start
# The layers panel: the right dock column's rows change with the stack.
panel="300x400+1620+680"

# ---- An orange band, a new layer, a band across it inverted to blue ---------
key F10
drag 800 480 1100 520
key F11
until_shot orange is_colour orange 950 500 "$ORANGE" || fail "the fill did not take: $(pixel orange 950 500)"
key ctrl+d
until_shot one_layer bands one_layer "$ORANGE" "$ORANGE" "$WHITE" || fail "no orange band"
key n
until_changed two_layers one_layer "$panel" || fail "the new layer does not show in the layers panel"
key F10
drag 935 400 965 600
key F11
until_shot filled is_colour filled 950 420 "$ORANGE" || fail "the second fill did not take"
key ctrl+i
until_shot inverted is_colour inverted 950 420 "$BLUE" || fail "the band was not inverted: $(pixel inverted 950 420)"
key ctrl+d
until_shot crossed bands crossed "$BLUE" "$ORANGE" "$BLUE" || fail "the blue band does not cross the orange one"

# ---- Down and up, each undone -----------------------------------------------
after_key below "$ORANGE" "$BLUE" ctrl+bracketleft
after_key above "$BLUE" "$BLUE" ctrl+bracketright
after_key undo_up "$ORANGE" "$BLUE" ctrl+z
after_key undo_down "$BLUE" "$BLUE" ctrl+z

# ---- Group and ungroup leave the canvas as it was; delete takes the band ------
canvas="600x400+660+300"
same_canvas() { [ "$(compare -metric AE "$work/$1.png[$canvas]" "$work/before_group.png[$canvas]" null: 2>&1)" = 0 ]; }
shot before_group
key ctrl+g
until_changed grouped before_group "$panel" || fail "grouping did not change the layers panel"
until_shot grouped same_canvas grouped || fail "grouping changed the canvas"
# The layer stays current after grouping; ungrouping acts on the current
# folder, chosen by its row in the layers panel, the top one.
xdotool mousemove 1710 770; sleep 0.3; xdotool click 1
away
until_changed folder_chosen grouped "$panel" || fail "the folder's row was not chosen"
key shift+ctrl+g
# The panel shows the two layers as before the grouping.
same_panel() { [ "$(compare -metric AE "$work/$1.png[$panel]" "$work/before_group.png[$panel]" null: 2>&1)" = 0 ]; }
until_shot ungrouped same_panel ungrouped || fail "ungrouping did not give the two layers back"
same_canvas ungrouped || fail "ungrouping changed the canvas"
after_key deleted "$ORANGE" "$WHITE" Delete

# ---- Cmd (Ctrl) on the row's thumbnail selects the layer's pixels --------------
# The one row left, at the panel's top; its thumbnail 37 px right of the
# column's edge. The marching ants run round the orange band.
band="320x60+790+470"
ants() { [ "$(compare -metric AE "$work/$1.png[$band]" "$work/deleted.png[$band]" null: 2>&1)" -gt 100 ]; }
xdotool mousemove 1672 771; sleep 0.3
xdotool keydown Control_L sleep 0.2 click 1 sleep 0.2 keyup Control_L
away
until_shot selected ants selected || fail "Ctrl+click on the thumbnail showed no selection outline round the band"
kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
close_program
echo "PASS"
