#!/bin/bash
# The real main window on an X server of its own (1600 x 900): its title and
# geometry, a presented red frame on the screen, the start-up without a
# stylus, and the failure without any X server.
# Usage: e2e_main_window.sh <path-to-corvendale> <data-dir>
set -u
build_dir=$(dirname "$1")
test_bin="$build_dir/tests/test_platform"
[ -x "$test_bin" ] || { echo "missing $test_bin"; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
child_pid=""
cleanup() {
  [ -n "$child_pid" ] && kill "$child_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- child stdout"; cat "$work/out" 2>/dev/null
         echo "--- child stderr"; tail -n 30 "$work/err" 2>/dev/null; exit 1; }

# The server picks a free display number and reports it.
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(head -n1 "$work/display")"

DISPLAY=$display CV_MACINIT_CHILD="$work/stop" \
  "$test_bin" --gtest_filter='MacInitChild.*' >"$work/out" 2>"$work/err" &
child_pid=$!
for _ in $(seq 300); do grep -q READY "$work/out" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$work/out" || fail "the window never came up"
sleep 0.5

geometry=$(DISPLAY=$display xwininfo -name "Corvendale Studio" | awk '/-geometry/ {print $2}')
[ "$geometry" = "1600x900+0+0" ] || fail "window geometry is '$geometry'"

DISPLAY=$display import -window root "$work/root.png" || fail "no screenshot"
for point in 5,5 800,450 1590,890; do
  pixel=$(convert "$work/root.png" -format "%[pixel:p{$point}]" info:)
  case "$pixel" in
    "srgb(255,0,0)"|red) ;;
    *) fail "pixel $point of the screen is $pixel, not red" ;;
  esac
done

grep -q "Unable to find input device 'Wacom'" "$work/err" || fail "no message about the stylus"

touch "$work/stop"
wait "$child_pid"
status=$?
child_pid=""
[ "$status" -eq 0 ] || fail "the child ended with status $status"

# Without any X server the start-up reports it and fails.
env -u DISPLAY CV_MACINIT_CHILD="$work/stop" \
  "$test_bin" --gtest_filter='MacInitChild.*' >"$work/out" 2>"$work/err"
status=$?
[ "$status" -ne 0 ] || fail "start-up without an X server exited with status 0"
grep -q "cannot connect to X server" "$work/out" || fail "no message about the X server"

echo "main window: OK"
