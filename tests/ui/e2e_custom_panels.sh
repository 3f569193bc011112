#!/bin/bash
# Custom panels, the Brushes panel and the texture grid in the real program
# (1920 x 1080, no window manager): a brush row dragged into custom panel 1
# in edit mode becomes a brush button, and a click on it makes that brush
# current; the brush Size slider dragged in becomes a copy that sets the
# size the original shows; the Brushes panel's search filters its list as
# one types and a category button shows that category; a click on a texture of the brush's textures popup chooses it and "Use
# selected" makes it the brush's texture; dragging a texture reorders the
# grid and the order reaches "Data/texarr.dat".
# Usage: e2e_custom_panels.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }
use_display 1920x1080

start_to_canvas
xdotool search --name "^Corvendale Studio$" windowfocus --sync 2>/dev/null
click() { xdotool mousemove "$1" "$2"; sleep 0.4; xdotool click 1; sleep 0.8; }
# The Brushes panel lies under the Brush panel (its General section open)
# and reaches down to the screen's bottom: its rows 44 apart from y 612, the
# category buttons above them at y 550, the bottom row of buttons at y 1063.
row_y() { echo $((612 + 44 * $1)); }
category_y=550
bottom_y=1063
# The current brush row ends in a red bar at the list's right edge.
marker_at() {  # name, row
  local r g b
  read -r r g b <<<"$(pixel "$1" 283 "$(row_y "$2")")"
  [ "$r" -ge 230 ] && [ "$g" -ge 150 ] && [ "$g" -le 225 ] && [ "$b" -le 170 ]
}
away
until_shot start marker_at start 0 || fail "the first brush is not current"

# ---- A brush button in custom panel 1 -------------------------------------------
# Custom panel 1 opens floating in its own place, its top left corner at
# (516, 580) beside the left column; its edit-mode toggle at its top right.
px=516
py=580
toggle() { click $((px + 237)) $((py + 33)); }
click 260 9      # View
click 322 395    # Custom panel 1
away
shot panel
toggle           # edit mode
away
shot editing
drag 60 "$(row_y 1)" $((px + 27)) $((py + 168))   # the Soft pencil row into the panel's lower left
away
until_changed dropped editing 40x40+$((px + 7))+$((py + 144)) || fail "the brush row did not become a button"
toggle           # use mode again
click 160 "$(row_y 2)"   # the third row becomes current
away
until_shot third marker_at third 2 || fail "the third row did not become current"
click $((px + 26)) $((py + 161))   # the brush button
away
until_shot chosen marker_at chosen 1 || fail "the brush button did not make its brush current"

# ---- A copy of the Size slider sets the size the original shows ------------------
toggle           # edit mode
drag 101 133 $((px + 15)) $((py + 187))  # the Size slider, held by its caption, under the buttons
away
shot sized
toggle           # use mode
drag $((px + 97)) $((py + 202)) $((px + 117)) $((py + 202))  # along the copy's track
away
until_changed resized sized 60x16+215+125 || fail "the slider copy did not change the brush size"

# ---- The Brushes panel: search as one types, and a category button --------------
shot unsearched
click 240 $bottom_y   # the search button
xdotool type --delay 120 soft
sleep 0.5
away
rows=230x110+45+$(($(row_y 0) - 40))
until_changed searched unsearched "$rows" || fail "typing did not filter the brush list"
click 102 $category_y   # the second category's button ends the search and shows it
away
until_changed category searched "$rows" || fail "the category button did not show its brushes"

# ---- The textures popup chooses the brush's texture ------------------------------
# With General closed the Brush panel's sections are headers 20 apart from
# its Tip at y 95; the Texture section, opened, shows its texture button at
# its right, and the popup opens under it with its textures' row at y 372.
click 171 115    # close the General section of the Brush panel
click 171 197    # open its Texture section
away
shot section
click 275 253    # the texture button
shot popup
click 252 372    # the second texture of "Basic" (the brush has the third)
click 327 849    # "Use selected"
away
until_changed used section 260x220+40+209 || fail "the brush texture did not change"
tex="$home/Corvendale/Data/texarr.dat"
before=$(md5sum "$tex" 2>/dev/null | cut -d' ' -f1)
click 275 253
away
shot reopened
drag 385 372 70 372   # the third texture onto the first one's left half
away
until_changed reordered reopened 400x140+50+304 || fail "the texture grid did not change its order"
after=$(md5sum "$tex" 2>/dev/null | cut -d' ' -f1)
[ -n "$after" ] && [ "$after" != "$before" ] || fail "the new order did not reach texarr.dat"
close_program
echo "PASS"
