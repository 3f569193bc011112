#!/bin/bash
# The real program and crash recovery: with an autosave every 0.05 minutes,
# three strokes, an autosave and a dirty "Data/cr.dat", then kill -9. The
# next start asks once to load the autosave; Yes shows the strokes in a
# document named "Restored.cvd". That document has no file: closing it asks
# about the changes, and Ctrl+S asks where to save (the GTK chooser) and
# leaves every file of "Autosaves/" as it was. After a normal exit the next
# start asks nothing.
# Usage: e2e_crash_recovery.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }

use_display 1920x1080

home="$work/home"
mkdir -p "$home"
CV_E2E_HOME="$home" CV_E2E_AUTOSAVE_MINUTES=0.05 "$build_dir/tests/test_files" \
  --gtest_filter='E2eSetup.*' >"$work/setup.log" 2>&1 || { cat "$work/setup.log"; fail "no preferences"; }
[ -s "$home/Corvendale/Data/opt.dat" ] || fail "the set-up wrote no Data/opt.dat"

start_program "$home"
wait_window || fail "the window never came up"
xset r off
wait_canvas || fail "no white canvas after the splash"
# Each stroke is seen on the canvas before the next; one the program missed
# (a press in the first frames after the splash, on a loaded machine) is
# drawn again.
for y in 420 500 580; do
  for _ in 1 2; do
    xdotool mousemove 800 "$y"
    sleep 0.1
    xdotool mousedown 1
    for x in $(seq 820 20 1100); do xdotool mousemove "$x" "$y"; done
    xdotool mouseup 1
    sleep 0.5
    # The pointer rests on the canvas: over a panel the interface's own tool
    # is active and the autosave waits for the painting tool to return.
    xdotool mousemove 1500 900
    until_shot painted is_orange painted 950 "$y" && break
  done
  is_orange painted 950 "$y" || fail "the stroke at $y never showed"
done

# An autosave after the strokes, named in a dirty record.
cr="$home/Corvendale/Data/cr.dat"
ok=""
for _ in $(seq 120); do
  sleep 0.5
  [ -f "$cr" ] || continue
  [ "$(od -An -tu1 -j4 -N1 "$cr" | tr -d ' ')" = 1 ] || continue
  newest=$(ls -t "$home/Corvendale/Autosaves/"*.cvd 2>/dev/null | head -n1)
  [ -n "$newest" ] && [ "$newest" -nt "$work/painted.png" ] && { ok=1; break; }
done
[ -n "$ok" ] || fail "no autosave after the strokes (cr.dat: $(od -An -tx1 "$cr" 2>/dev/null | head -c 40))"
sleep 1
kill -9 "$prog_pid"
wait "$prog_pid" 2>/dev/null
prog_pid=""

# No autosaves in the next run (a long interval, set as the preferences
# file holds it), so the folder is compared as it is now.
CV_E2E_HOME="$home" CV_E2E_AUTOSAVE_MINUTES=30 "$build_dir/tests/test_files" \
  --gtest_filter='E2eSetup.WritePreferences' >"$work/setup2.log" 2>&1 || { cat "$work/setup2.log"; fail "no preferences"; }
autosaves() { (cd "$home/Corvendale/Autosaves" && md5sum -- *.cvd); }
autosaves >"$work/autosaves.before"
[ -s "$work/autosaves.before" ] || fail "no autosave files to compare"

# ---- The start after the crash: the question, Yes, the strokes ------------------
start_program "$home"
wait_window || fail "the window never came up after the crash"
answer_box alt+y
cp "$work/box.png" "$work/question.png"
away
until_shot restored is_orange restored 950 580 || fail "the restored document does not show the strokes"
is_orange restored 950 420 || fail "the first stroke is missing after the recovery"
sleep 2
find_box >/dev/null && fail "a second question came up"

# ---- The restored document: closing asks, Save asks where -------------------------
# Ctrl+W closes the document: it asks about the unsaved work; Cancel keeps it.
program_key ctrl+w
answer_box alt+c
cp "$work/box.png" "$work/close_question.png"
kill -0 "$prog_pid" 2>/dev/null || fail "the program ended after Cancel"
find_box >/dev/null && fail "the question is still open after Cancel"
away
until_shot kept is_orange kept 950 580 || fail "Cancel did not keep the restored document"
# Ctrl+S: the chooser, since the document has no file; it writes kept.cvd.
program_key ctrl+s
answer_chooser "$home/kept"
cp "$work/chooser.png" "$work/save_chooser.png"
for _ in $(seq 100); do [ -s "$home/kept.cvd" ] && break; sleep 0.1; done
[ -s "$home/kept.cvd" ] || fail "Save did not write kept.cvd"
sleep 1
autosaves >"$work/autosaves.after"
cmp -s "$work/autosaves.before" "$work/autosaves.after" ||
  fail "Save changed the autosave folder: $(diff "$work/autosaves.before" "$work/autosaves.after" | head -n4)"

# A normal exit: the close request, No to saving where it asks.
send_close
for _ in $(seq 100); do
  kill -0 "$prog_pid" 2>/dev/null || break
  if find_box >/dev/null; then answer_box alt+n; fi
  sleep 0.2
done
wait_exit 60 || fail "the program did not end after the close request"
[ "$(od -An -tu1 -j4 -N1 "$cr" | tr -d ' ')" = 0 ] || fail "cr.dat is still dirty after a normal exit"

# ---- After a normal exit the next start asks nothing ----------------------------
start_program "$home"
wait_window || fail "the window never came up after the normal exit"
wait_canvas || fail "no white canvas after the normal exit"
sleep 3
find_box >/dev/null && fail "a question came up after a normal exit"
close_program
echo "crash recovery: OK"
