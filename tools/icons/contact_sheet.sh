#!/bin/bash
# Renders interface icons at 10, 14, 20 and 28 pixels, tinted with the default
# icon colour (theme colour 7, a 178 grey) the way the interface tints them,
# over theme colour 5 (84, 84, 84) on the upper row of each cell and theme
# colour 12 (31, 31, 31) on the lower row, and lays the cells out with their
# names on one sheet.
# Usage: contact_sheet.sh <out.png> <icon.svg>...
set -eu
out=$1
shift
[ $# -gt 0 ] || { echo "no icon sources given"; exit 1; }
for tool in rsvg-convert convert montage; do
  command -v $tool >/dev/null || { echo "$tool is missing"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cells"

# One cell: the four sizes side by side, on both backgrounds.
cell() {
  local svg=$1 work=$2 name x=4 top s
  name=$(basename "$svg" .svg)
  local args=(-size 100x36 xc:'rgb(84,84,84)' -size 100x36 xc:'rgb(31,31,31)' -append)
  for s in 10 14 20 28; do
    rsvg-convert -w $s -h $s -o "$work/$name-$s.png" "$svg" || return 1
    top=$(((36 - s) / 2))
    for y in $top $((36 + top)); do
      args+=(\( "$work/$name-$s.png" -channel RGB -evaluate multiply 0.698 +channel \)
             -geometry +$x+$y -composite)
    done
    x=$((x + s + 6))
  done
  convert "${args[@]}" "$work/cells/$name.png"
}
export -f cell

printf '%s\n' "$@" | grep -v '/loading_picture\.svg$' |
  xargs -d '\n' -P 4 -I{} bash -c 'cell "$1" "$2"' _ {} "$work"

montage -label '%t' -font DejaVu-Sans -pointsize 11 -fill '#e0e0e0' "$work"/cells/*.png \
  -background 'rgb(60,60,60)' -tile 10x -geometry +3+3 "$out"
echo "contact sheet: $out ($(ls "$work/cells" | wc -l) icons)"
