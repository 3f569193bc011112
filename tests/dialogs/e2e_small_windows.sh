#!/bin/bash
# The statistics, about and new-version windows in the real program (1920 x
# 1080, fresh HOME, no "stats.dat"):
# - Other > Statistics opens window 73, whose times run once a second while
#   nothing is touched;
# - Other > About shows the version text and a click anywhere in it closes it;
# - Other > Check for updates against a local server that serves a newer
#   version opens window 41; Escape leaves it open; its first button closes
#   it and starts the browser (a stub on PATH) with the help page's address
#   as its one argument;
# - the exit writes "stats.dat", 40 bytes, runs 1 and days 1; a second start
#   that day counts runs 2 and still days 1.
# Usage: e2e_small_windows.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/../ui/menu_bar_lib.sh"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

pixel_is() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }
pixel_isnt() { [ "$(pixel "$1" "$2" "$3")" != "$4" ]; }
# The bytes of a region of two screenshots differ.
region_differs() {  # name1 name2 geometry
  [ "$(convert "$work/$1.png" -crop "$3" +repage -depth 8 rgb:- | md5sum)" != \
    "$(convert "$work/$2.png" -crop "$3" +repage -depth 8 rgb:- | md5sum)" ]
}
# int32 at a byte offset of a file.
int_at() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }

# A browser that records its arguments, one a line.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<STUB
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a" >>"$work/browser.txt"; done
STUB
chmod +x "$work/bin/xdg-open"

# The vendor's site on loopback, serving a newer version than ours.
mkdir -p "$work/site"
printf 'Version: 9.10-010130\n' >"$work/site/linuxversion.ini"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/site.log" 2>&1 &
site_pid=$!
trap 'kill $site_pid 2>/dev/null; e2e_cleanup' EXIT
for _ in $(seq 100); do grep -q "port" "$work/site.log" && break; sleep 0.1; done
port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/site.log" | head -n1)
[ -n "$port" ] || fail "the local site did not start: $(cat "$work/site.log")"
site="127.0.0.1:$port"

start_to_canvas PATH="$work/bin:$PATH" CORVENDALE_SITE="$site"
sleep 1
stats="$home/Corvendale/stats.dat"
[ -e "$stats" ] && fail "a fresh home already has stats.dat"

# The menu titles: Other is the last of the eight on the bar.
find_titles
other_x=${tx[7]}
# Item i of the Other menu: Help, About, Check for updates, a separator,
# Statistics.
other_item() {  # index
  local ys=(35 57 79 108)
  click "$other_x" 10
  click $((other_x + 45)) "${ys[$1]}"
}
# ---- Statistics: the times run with no input ---------------------------------------
other_item 3
away
# The window is centred: 385 x 410 around the screen's centre.
until_shot stats1 pixel_isnt stats1 960 540 "$(pixel bar 960 540)" || fail "no statistics window"
sleep 2.5
shot stats2
region_differs stats1 stats2 385x410+768+335 || fail "the statistics window did not advance its times"
hold_key Escape
until_shot stats_closed is_white stats_closed 960 540 || fail "Escape left the statistics window open"

# ---- About: the version text, any release closes it -------------------------------------
shot before_about
other_item 1
away
until_shot about region_differs before_about about 356x150+200+200 || fail "no about window"
click 380 300
away
until_shot about_closed eval '! region_differs before_about about_closed 356x150+200+200' ||
  fail "a click left the about window open"

# ---- New version: served a newer version, window 41 opens ---------------------------------
other_item 2
away
until_shot newer region_differs about_closed newer 356x1080+782+0 || fail "no new-version window"
grep -q "linuxversion.ini" "$work/site.log" || fail "the local site was not asked"
# The window: 356 x 160 at the middle of the screen's width, y 200.
top=200
hold_key Escape
sleep 1
shot newer_escape
region_differs about_closed newer_escape 356x160+782+"$top" || fail "Escape closed the new-version window"
# Button 0: 210 x 20, 60 above the lower edge of the 160 high window.
click 960 $((top + 110))
away
for _ in $(seq 40); do [ -s "$work/browser.txt" ] && break; sleep 0.25; done
[ -s "$work/browser.txt" ] || fail "the first button started no browser"
[ "$(cat "$work/browser.txt")" = "https://$site/help.html" ] || fail "the browser got: $(cat "$work/browser.txt")"
until_shot newer_closed eval '! region_differs about_closed newer_closed 356x160+782+'"$top" ||
  fail "the first button left the new-version window open"

# ---- The statistics file: the exit writes it, a second start counts a run ----------------------
exit_by_menu
[ "$(stat -c %s "$stats")" = 40 ] || fail "stats.dat is $(stat -c %s "$stats") bytes"
[ "$(int_at "$stats" 4)" = 1 ] && [ "$(int_at "$stats" 12)" = 1 ] ||
  fail "first start: runs $(int_at "$stats" 4), days $(int_at "$stats" 12)"
start_program "$home" PATH="$work/bin:$PATH" CORVENDALE_SITE="$site"
wait_window || fail "the window never came up the second time"
wait_canvas || fail "no white canvas after the second splash"
exit_by_menu
[ "$(int_at "$stats" 4)" = 2 ] && [ "$(int_at "$stats" 12)" = 1 ] ||
  fail "second start: runs $(int_at "$stats" 4), days $(int_at "$stats" 12)"
echo "PASS"
