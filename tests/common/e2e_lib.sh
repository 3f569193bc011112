# Shared pieces of the end-to-end scripts that drive the real program (or a
# test helper) on an X server: the work folder and its cleanup, failures,
# the display, screenshots and their pixels, starting and waiting for the
# program, and its message boxes.
#
# A script is called with the program's path and the data folder, sets
# `set -u`, then sources this file with its own arguments:
#   source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
# It gives:
#   prog      the program, data: the data folder
#   build_dir the build tree's root (the test binaries are in its "tests/")
#   work      a fresh folder, removed at exit (KEEP_SHOTS=folder keeps the
#             screenshots)
#   prog_pid  the process under test (start_program, or a script's own child),
#             killed at exit while it runs
#   status    the exit status wait_exit collected (which fails the script
#             when the program printed a sanitizer's report, its leak check
#             at exit among them: a script ends its program by closing it,
#             since a killed program never runs that check)
#   helper    the app test binary of the build tree (send_close, focus)
#   home      the fresh home folder start_to_canvas made

prog=$1
data=${2:-}
build_dir=$(dirname "$prog")
helper="$build_dir/tests/test_app"
work=$(mktemp -d)
xvfb_pid=""
prog_pid=""
status=""
screen_size=""

e2e_cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$KEEP_SHOTS"/ 2>/dev/null
  rm -rf "$work"
}
trap e2e_cleanup EXIT

# Ends the script with the message and the tail of the program's output.
fail() {
  echo "FAIL: $*"
  echo "--- program stdout"; tail -n 20 "$work/out" 2>/dev/null
  echo "--- program stderr"; tail -n 30 "$work/err" 2>/dev/null
  exit 1
}

# Makes DISPLAY an X server of our own of the given size ("1920x1080"). Not
# the test run's: a shared server resets when its last client leaves, and a
# program started during the reset cannot connect.
use_display() {
  local size=$1
  screen_size=$size
  # The server picks a free display number and reports it.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# ---- Screenshots -------------------------------------------------------------

# The build tree's own screenshot tool: a general image tool took a few
# times longer for each of the run's thousands of screenshots.
shot() { "$build_dir/tests/cv_screenshot" "$work/$1.png" || fail "no screenshot $1"; }
# The colour of one pixel of a screenshot as "r g b".
pixel() {
  convert "$work/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- |
    sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | head -n1 |
    awk '{printf "%d %d %d\n", $1, $2, $3}'
}
is_white() { [ "$(pixel "$1" "$2" "$3")" = "255 255 255" ]; }
# The colours of several pixels of a screenshot, one "r g b" line each, read
# in one pass over the file.
colours() {  # name x y [x y ...]
  local name=$1 fmt="" c
  shift
  while [ $# -ge 2 ]; do
    for c in r g b; do fmt="$fmt%[fx:int(255*p{$1,$2}.$c+0.5)] "; done
    fmt="$fmt\n"
    shift 2
  done
  convert "$work/$name.png" -format "$fmt" info: | sed 's/ $//'
}

# ---- The program -------------------------------------------------------------

start_program() {  # home, extra env...
  local home=$1
  shift
  # A sanitizer ends the program with 23, apart from the program's own statuses.
  env HOME="$home" CORVENDALE_DATA="$data" ASAN_OPTIONS="${ASAN_OPTIONS:-}:exitcode=23" "$@" "$prog" \
    >"$work/out" 2>"$work/err" &
  prog_pid=$!
}
# Waits until the output file holds the text; false when it never does
# within the seconds given or the process ended.
wait_output() {  # text, seconds
  for _ in $(seq $(($2 * 10))); do
    grep -q "$1" "$work/out" 2>/dev/null && return 0
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "$1" "$work/out" 2>/dev/null
}
wait_window() {
  for _ in $(seq 300); do
    xdotool search --name "^Corvendale Studio$" >/dev/null 2>&1 && return 0
    kill -0 "$prog_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
wait_exit() {  # seconds; sets status
  for _ in $(seq $(($1 * 10))); do
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$prog_pid" 2>/dev/null; then return 1; fi
  wait "$prog_pid"
  status=$?
  prog_pid=""
  check_report
  return 0
}
# Fails with the sanitizers' report when the program printed one (the leak
# check at its exit, or a fault it died of), shown whole: the tail fail()
# shows would keep only the last frames, and most scripts do not look at the
# exit status.
#
# Mesa unloads its software GL driver when the program closes its display,
# before the check at exit: the blocks the driver keeps in its own globals
# (the heap of the vertex code it generates) then look leaked, allocated
# from code in no loaded library, where the unwinder stops; no suppression
# can name such a frame. The program loads nothing itself, so a leak whose
# only frame above the allocator lies in unloaded code is the driver's: a
# report of nothing else does not fail, and the exit status it gave (23, see
# start_program) counts as 0.
check_report() {
  grep -q '^==[0-9]*==\(ERROR: \(LeakSanitizer\|AddressSanitizer\)\|LeakSanitizer has encountered\)' \
    "$work/err" 2>/dev/null || return 0
  if ! grep -q '^==[0-9]*==\(ERROR: AddressSanitizer\|LeakSanitizer has encountered\)' "$work/err" &&
    awk '/^(Direct|Indirect) leak/ { n++; frames[n] = 0; unloaded[n] = 0 }
         n && /^    #[0-9]+ / { frames[n]++; if ($0 ~ /#1 .*\(<unknown module>\)$/) unloaded[n] = 1 }
         END { if (!n) exit 1
               for (i = 1; i <= n; i++) if (frames[i] != 2 || !unloaded[i]) exit 1 }' "$work/err"; then
    [ "$status" = 23 ] && status=0
    return 0
  fi
  echo "FAIL: the program's sanitizer report"
  sed -n '/^==[0-9]*==\(ERROR: \|LeakSanitizer has\)/,/^SUMMARY: /p' "$work/err"
  exit 1
}
# The window manager's close request to the program's window.
send_close() {
  CV_SEND_WM_DELETE="Corvendale Studio" "$helper" --gtest_filter='SpineWmDelete.*' \
    >"$work/helper.log" 2>&1 || { cat "$work/helper.log"; fail "could not send the close request"; }
}
# A key held for a quarter second, as a person taps it. One xdotool process
# presses and lets go: a second one may start late on a loaded machine, and
# a tool key held over half a second springs back as a held tool.
hold_key() {  # keys (as xdotool names them, e.g. n or ctrl+z)
  xdotool keydown "$1" sleep 0.25 keyup "$1"
}
# A chord held for a quarter second and let go key first, modifiers last,
# as a person does: a release with modifiers still down runs the chord that
# is left (Shift let go first from Shift+Ctrl+G would run Ctrl+G).
hold_chord() {  # keys joined by + (e.g. shift+ctrl+g)
  local keys up=() i
  IFS=+ read -ra keys <<<"$1"
  for ((i = ${#keys[@]} - 1; i >= 0; i--)); do up+=("${keys[i]}"); done
  xdotool keydown "$1" sleep 0.25 keyup "${up[@]}"
}
# A left-button drag in six steps, with a modifier key held round it when
# one is given.
drag() {  # from x y, to x y[, modifier held]
  xdotool mousemove "$1" "$2"
  sleep 0.4
  [ -n "${5:-}" ] && xdotool keydown "$5" && sleep 0.2
  xdotool mousedown 1
  for i in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6))
    sleep 0.1
  done
  sleep 0.4
  xdotool mouseup 1
  [ -n "${5:-}" ] && sleep 0.2 && xdotool keyup "$5"
  sleep 0.6
}
# The pointer in the bottom left corner of a 1920 x 1080 screen, off the
# canvas and the panels.
away() { xdotool mousemove 5 1075; sleep 0.3; }

# ---- The canvas ------------------------------------------------------------------

# Paint of the default colour (255, 90, 0) over white: the first default
# brush is a pencil, whose grain and opacity let some of the paper through,
# at a single stroke's middle as much as (255, 199, 168). Never light (see
# is_light): blue stays below 195.
is_orange() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$r" -ge 230 ] && [ "$g" -le 215 ] && [ "$b" -le 185 ] && [ $((r - b)) -ge 60 ]
}
# Some pixel of the 5 x 5 square around (x, y) is orange: the pencil's grain
# makes its line uneven, so one pixel of it may be pale.
orange_near() {  # name x y
  convert "$work/$1.png" -crop "5x5+$(($2 - 2))+$(($3 - 2))" -depth 8 txt:- | grep -v '^#' |
    sed 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/' |
    awk '$1 >= 230 && $2 <= 215 && $3 <= 185 && $1 - $3 >= 60 { found = 1 } END { exit !found }'
}
# A white stroke over orange: the pencil's grain lets a little orange through.
is_light() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2" "$3")"
  [ "$r" -ge 210 ] && [ "$g" -ge 210 ] && [ "$b" -ge 195 ]
}
# A straight stroke with the left button, in the given number of moves, then
# a pause for the program to take it.
line_stroke() {  # x1 y1 x2 y2 moves pause
  xdotool mousemove "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  for i in $(seq 0 "$5"); do
    xdotool mousemove $(($1 + ($3 - $1) * i / $5)) $(($2 + ($4 - $2) * i / $5))
  done
  xdotool mouseup 1
  sleep "$6"
}
# Waits for the white canvas after the splash (screenshot "canvas"), for up
# to the seconds given (default 180: the program under the sanitizers starts
# slowly on a loaded machine).
wait_canvas() {  # [seconds]
  for _ in $(seq $((${1:-180} * 2))); do
    sleep 0.5
    shot canvas
    is_white canvas 960 540 && [ "$(pixel canvas 100 100)" != "89 89 89" ] && return 0
  done
  return 1
}
# Starts the program with a fresh home folder ($home), keys not repeating,
# and waits for its canvas; the pointer then rests in the corner.
start_to_canvas() {  # extra env...
  home="$work/home"
  mkdir -p "$home"
  start_program "$home" "$@"
  wait_window || fail "the window never came up"
  xset r off
  wait_canvas || fail "no white canvas after the splash"
  away
}
# Takes the screenshot NAME until the check (a command and its arguments,
# NAME among them) holds, for up to 20 seconds: the program under the
# sanitizers may take a while to finish a stroke.
until_shot() {  # name, check...
  local name=$1
  shift
  for _ in $(seq 40); do
    shot "$name"
    "$@" && return 0
    sleep 0.5
  done
  return 1
}

# The screenshot NAME until the region GEOMETRY ("WxH+X+Y") of it differs
# from that of screenshot REF, for up to the seconds given (default 30): a
# command ran when the picture changed.
until_changed() {  # name ref geometry [seconds]
  local i
  for i in $(seq $((${4:-30} * 2))); do
    shot "$1"
    [ "$(compare -metric AE "$work/$1.png[$3]" "$work/$2.png[$3]" null: 2>&1)" != 0 ] && return 0
    sleep 0.5
  done
  return 1
}

# The screenshot NAME once its region GEOMETRY shows the same in two shots
# with frames of the program between them, for up to the seconds given
# (default 60): a menu drawn whole, an animation ended. Two shots alike
# prove nothing by themselves: on a busy machine the program's frames come
# further apart than the shots, and both may show one frame of an opening
# menu. Between the two the pointer is nudged a pixel and back, each time
# until the program has drawn it there, so the second shot is of a frame
# drawn after the first one's, and the pointer is where it was in both.
shot_still() {  # name geometry [seconds]
  local previous="" now X Y SCREEN WINDOW end=$((SECONDS + ${3:-60}))
  eval "$(xdotool getmouselocation --shell)"
  while [ $SECONDS -le $end ]; do
    shot "$1"
    now=$(convert "$work/$1.png" -crop "$2" -depth 8 rgb:- | md5sum)
    [ "$now" = "$previous" ] && return 0
    previous=$now
    pointer_drawn "$1" $((X + 1)) "$Y" $end || return 1
    pointer_drawn "$1" "$X" "$Y" $end || return 1
  done
  return 1
}
# Moves the pointer to (x, y) and takes the screenshot NAME until the screen
# round the pointer differs from what NAME showed before, until the time
# given (bash's SECONDS): the program has drawn a frame since.
pointer_drawn() {  # name x y end
  local box="40x40+$(($2 > 8 ? $2 - 8 : 0))+$(($3 > 8 ? $3 - 8 : 0))"
  cp "$work/$1.png" "$work/$1.before.png"
  xdotool mousemove "$2" "$3"
  while [ $SECONDS -le $4 ]; do
    shot "$1"
    [ "$(compare -metric AE "$work/$1.png[$box]" "$work/$1.before.png[$box]" null: 2>&1)" != 0 ] && return 0
    sleep 0.2
  done
  return 1
}

# A home folder holding the default library in which every sketching brush
# is the painting brush given ("Painting/" id; a second brush given as
# "Category/id" takes rows 2 to 4), so that a first start selects it, and
# GPU painting on (1) or off (0) in the preferences.
gpu_painting_home() {  # folder, 1|0, brush[, second brush]
  local library="$build_dir/tools/default_library/home/Corvendale/Brush"
  local strokes="$build_dir/tests/test_stroke"
  [ -d "$library" ] || fail "missing $library"
  [ -x "$strokes" ] || fail "missing $strokes"
  mkdir -p "$1/Corvendale"
  cp -r "$library" "$1/Corvendale/Brush"
  local s="$1/Corvendale/Brush/Settings" n ext from
  for n in 100001 100002 100003 100004; do
    from="Painting/$3"
    [ -n "${4:-}" ] && [ "$n" != 100001 ] && from=$4
    for ext in dat cdat; do cp "$s/$from.$ext" "$s/Sketching/$n.$ext"; done
  done
  CV_GPU_PAINT_HOME="$1" CV_GPU_PAINT="$2" "$strokes" \
    --gtest_filter='GpuPaintingPreference.*' >"$work/helper.log" 2>&1 ||
    { cat "$work/helper.log"; fail "could not write the preferences"; }
  [ -f "$1/Corvendale/Data/opt.dat" ] || fail "no preferences in $1"
}

# A keyboard preset "Data/prs1.kbd" in the home folder before the program
# starts: every one of the 175 entries without keys but those given, each
# as entry=key,key.. with the program's key indices (A 40, F1 82, Ctrl 123,
# Shift 8, Del 28, End 17, Up 20, Down 22).
write_preset() {  # home, entry=keys...
  local home=$1
  shift
  mkdir -p "$home/Corvendale/Data"
  python3 - "$home/Corvendale/Data/prs1.kbd" "$@" <<'PY' || fail "could not write the keyboard preset"
import struct, sys
chords = {}
for arg in sys.argv[2:]:
    entry, keys = arg.split('=')
    chords[int(entry)] = [int(k) for k in keys.split(',')]
out = struct.pack('<i', 175)
for i in range(175):
    out += bytes((chords.get(i, []) + [200] * 4)[:4])
open(sys.argv[1], 'wb').write(out)
PY
}

# ---- Message boxes -----------------------------------------------------------

# The open message box: a visible window that is neither the program's nor
# the screen's.
find_box() {
  local w g
  for w in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
    g=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk '/Geometry/ {print $2}')
    [ "$g" = "$screen_size" ] || [ "$g" = "1x1" ] || [ -z "$g" ] && continue
    echo "$w"
    return 0
  done
  return 1
}
# ---- File choosers -------------------------------------------------------------

# The hot key to the program until a file chooser comes up (a key sent while
# the program is busy drawing may be missed).
program_key() {  # keys
  local w
  for _ in 1 2 3; do
    w=$(xdotool search --name "^Corvendale Studio$" | head -n1)
    xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool mousemove 960 540
    sleep 0.5
    xdotool key "$1"
    for _ in $(seq 50); do find_box >/dev/null && return 0; sleep 0.1; done
  done
  fail "no file chooser came up after $1"
}
# Answers the file chooser (the screenshot "chooser"): the keys before the
# name (ctrl+a, the whole name field, unless given), the name, Return; the
# chooser closes.
answer_chooser() {  # name typed, keys before it
  local box=""
  for _ in $(seq 200); do box=$(find_box) && break; sleep 0.1; done
  [ -n "$box" ] || fail "no file chooser came up"
  xdotool windowfocus --sync "$box" 2>/dev/null
  sleep 0.5
  shot chooser
  xdotool key "${2:-ctrl+a}"
  sleep 0.3
  xdotool type --delay 50 "$1"
  sleep 0.3
  xdotool key Return
  for _ in $(seq 100); do find_box >/dev/null || return 0; sleep 0.1; done
  fail "the chooser did not close"
}

# Waits for the message box, takes the screenshot "box" and answers it.
answer_box() {  # keys
  local box=""
  for _ in $(seq 200); do
    box=$(find_box) && break
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no message box came up"
  sleep 0.3
  shot box
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key "$@"
  sleep 0.5
}
# Asks the program to close, answers "No" when it asks about the document,
# and waits for its end.
close_program() {
  send_close
  answer_no_until_exit "the close request"
}
# Answers "No" each time the program asks about a document (it asks once for
# each unsaved one, closing them in turn), then waits for its end after what
# asked it to (named in the failure).
answer_no_until_exit() {  # what
  local box
  for _ in $(seq 100); do
    kill -0 "$prog_pid" 2>/dev/null || break
    if box=$(find_box); then
      xdotool windowfocus --sync "$box" 2>/dev/null
      xdotool key alt+n
      # The answered box goes before the next question comes: one key each.
      for _ in $(seq 50); do [ "$(find_box)" = "$box" ] || break; sleep 0.1; done
    fi
    sleep 0.1
  done
  wait_exit 60 || fail "the program did not end after $1"
}

# The same through File > Exit (no test helper needed): answers "No" when
# the program asks about the document, and waits for its end. The places of
# File and Exit can be given for another interface scale.
exit_by_menu() {  # [file_x file_y exit_x exit_y]
  xdotool mousemove "${1:-20}" "${2:-10}"; sleep 0.3; xdotool click 1; sleep 0.8
  xdotool mousemove "${3:-50}" "${4:-335}"; sleep 0.3; xdotool click 1
  answer_no_until_exit "File > Exit"
}

# ---- Canvas positions ----------------------------------------------------------

# Some pixel of the 5 x 5 square around (x, y) of screenshot NAME is not white.
painted_near() {  # name x y
  convert "$work/$1.png" -crop "5x5+$(($2 - 2))+$(($3 - 2))" -depth 8 txt:- |
    grep -v '^#' | grep -qv 'white\|#FFFFFF'
}
# The white page's centre on the screen in screenshot NAME (a blank canvas
# on the darker background): sets cx and cy.
canvas_centre() {  # name
  local top bottom left right
  # The first and last coordinate of the white run through the screen's
  # centre on a one-pixel line (coordinate 1 x, 2 y): white panels beside
  # the canvas (the navigator's preview) are not the canvas, and a line of
  # up to three pixels drawn over the page (a column's edge) does not end it.
  _white_extent() {  # name, geometry, coordinate, the screen's centre on it
    convert "$work/$1.png" -crop "$2" -depth 8 txt:- | grep -v '^#' | sed 's/:.*#/ #/' |
      tr ',' ' ' | awk -v c="$3" -v mid="$4" '
        function done() { if (run && first <= mid && last >= mid) { print first, last; found = 1; exit } }
        { v = $c
          if ($3 ~ /^#FFFFFF/) { if (!run) first = v; run = 1; last = v }
          else if (run && v - last > 3) { done(); run = 0 } }
        END { if (!found) done() }'
  }
  read -r top bottom <<<"$(_white_extent "$1" 1x1080+960+0 2 540)"
  cy=$(((top + bottom + 1) / 2))
  read -r left right <<<"$(_white_extent "$1" 1920x1+0+$cy 1 960)"
  cx=$(((left + right + 1) / 2))
  [ -n "$left" ] && [ -n "$top" ]
}

# The y of the layers panel's blend item in screenshot NAME: the panel is
# docked in the right column and reaches the bottom; the item is the first
# light box under the navigator (its sliders end above y 660) in the
# panel's left margin, 31 below the panel's top. Empty when none is found.
layers_blend_item_y() {  # name
  convert "$work/$1.png" -crop 1x420+1640+660 +repage -colorspace Gray -depth 8 txt:- |
    awk -F'[,:() ]+' '/^0,/ { y = $2 + 660; g = $0; sub(/.*gray\(/, "", g); g += 0;
      if (g > 100) { if (!run) first = y; run++ } else run = 0
      if (run == 10 && !found) { print first; found = 1 } }'
}
