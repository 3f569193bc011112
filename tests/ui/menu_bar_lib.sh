# What the menu-bar scripts share, sourced after tests/common/e2e_lib.sh:
# a click as a person gives it, and the titles found on the bar.

click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.8; }

# Takes the screenshot "bar" and sets tx to the centres of the runs of text
# on the bar's row, left to right (the eight titles first). Each pixel column
# of the text row counts when any of its rows is lit, so thin strokes of the
# letters count as much as their stems.
find_titles() {
  local titles
  shot bar
  titles=$(convert "$work/bar.png" -crop 760x8+0+6 +repage -colorspace Gray -threshold 40% -scale 760x1! -depth 8 txt:- |
    awk -F'[,:]' '/^[0-9]/ { x = $1; on = ($0 !~ /gray\(0\)|#000000|black/) ;
           if (on && !inrun) { start = x; inrun = 1 }
           if (!on && inrun) { if (x - last > 6) { printf "%d ", (start + last) / 2; inrun = 0 } }
           if (on) last = x }')
  read -r -a tx <<<"$titles"
  [ "${#tx[@]}" -ge 8 ] || fail "found ${#tx[@]} titles on the bar: $titles"
  echo "titles at: ${tx[*]}"
}

# The menu of title t is closed: the place under the title shows what the
# bar's screenshot showed there.
menu_closed() {  # name t
  [ "$(pixel "$1" $((tx[$2] + 40)) 60)" = "$(pixel bar $((tx[$2] + 40)) 60)" ]
}
