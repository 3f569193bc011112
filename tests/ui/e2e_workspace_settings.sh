#!/bin/bash
# Panel and tool settings kept by the workspace in the real program (1920 x
# 1080, fresh HOME): the Brushes panel switched to its grid, the Layers
# panel's row size, onion-skin (isolated layers) opacity and hierarchy
# guides set in its options popup, and the lasso switched to polygons; the
# program is closed (its shutdown writes the workspace) and started again,
# and every one of them shows as it was left.
# Usage: e2e_workspace_settings.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
use_display 1920x1080

# The default layout's places: the Brushes panel's grid button and its list,
# the Layers panel's options button, its first row, the lower part of its
# options popup (item size, the three checks, isolated layers opacity), the
# lasso tool and the polygonal button of its options row.
grid_button="284 1063"
brush_list=238x120+46+592
layers_options="1872 675"
layer_row=275x60+1625+752
popup_part=250x115+1664+824
item_size="1859 843"
isolated_opacity="1820 928"
hierarchy_guides="1676 882"
lasso_tool="20 194"
polygonal="388 42"
lasso_row=34x34+371+25

# The height of the first layer's thumbnail (light checker pixels down a
# column through it): it grows with the row size.
thumb_height() {
  convert "$work/$1.png" -crop 1x120+1690+740 +repage -colorspace Gray -depth 8 txt:- | grep -v '^#' |
    awk -F'[()]' '{ split($2, a, ","); if (a[1] + 0 > 150) n++ } END { print n + 0 }'
}
sum() { convert "$work/$1.png" -crop "$2" -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
click_at() {  # x y
  xdotool mousemove "$1" "$2"; sleep 0.3
  xdotool mousedown 1 sleep 0.15 mouseup 1; sleep 0.7
}
open_layers_options() {  # shot name
  click_at $layers_options
  xdotool mousemove 1500 1000
  shot_still "$1" "$popup_part" || fail "the Layers panel's options popup never settled ($1)"
}
# Whether the popup part of shot B shows what it shows in shot A, the popup
# placed up to 12 pixels higher or lower (it opens where the panels leave
# room).
same_popup_part() {  # a b
  local want dy
  want=$(sum "$1" 240x90+1664+834)
  for dy in $(seq -12 12); do
    [ "$(sum "$2" "240x90+1664+$((834 + dy))")" = "$want" ] && return 0
  done
  return 1
}
close_popup() { hold_key Escape; sleep 0.7; }

start_to_canvas
shot_still first "$brush_list" || fail "the Brushes panel never settled"

# ---- The settings changed at their controls -----------------------------------------
click_at $grid_button
away
shot_still grid "$brush_list" || fail "the Brushes panel never settled after the grid button"
[ "$(sum first "$brush_list")" != "$(sum grid "$brush_list")" ] || fail "the grid button changed nothing"

open_layers_options popup_before
click_at $item_size
click_at $isolated_opacity
click_at $hierarchy_guides
xdotool mousemove 1500 1000
shot_still popup_changed "$popup_part" || fail "the options popup never settled after the changes"
[ "$(sum popup_before "$popup_part")" != "$(sum popup_changed "$popup_part")" ] ||
  fail "the row size, onion-skin opacity and guides controls changed nothing"
close_popup
away
shot_still rows "$layer_row" || fail "the Layers panel never settled"
[ "$(thumb_height rows)" -gt "$(thumb_height first)" ] || fail "the layer row kept its size"

click_at $lasso_tool
away
shot_still lasso_free "$lasso_row" || fail "the lasso's options row never settled"
click_at $polygonal
away
shot_still lasso_polygonal "$lasso_row" || fail "the lasso's options row never settled after the switch"
[ "$(sum lasso_free "$lasso_row")" != "$(sum lasso_polygonal "$lasso_row")" ] ||
  fail "the polygonal button changed nothing"

# ---- Closed and started again ----------------------------------------------------------
close_program
[ -f "$home/Corvendale/Data/Workspace/1/irf.dat" ] || fail "no irf.dat after closing"
start_program "$home"
wait_window || fail "the window never came up again"
wait_canvas || fail "no canvas after the restart"
away
shot_still restarted "$brush_list" || fail "the Brushes panel never settled after the restart"
[ "$(sum restarted "$brush_list")" = "$(sum grid "$brush_list")" ] ||
  fail "the Brushes panel did not come back as a grid"
[ "$(thumb_height restarted)" = "$(thumb_height rows)" ] || fail "the layer row size was lost"
[ "$(sum restarted "$lasso_row")" = "$(sum lasso_polygonal "$lasso_row")" ] ||
  fail "the lasso did not come back drawing polygons"
open_layers_options popup_restarted
same_popup_part popup_changed popup_restarted ||
  fail "the row size, onion-skin opacity or hierarchy guides were lost"
close_popup
close_program
echo "PASS"
