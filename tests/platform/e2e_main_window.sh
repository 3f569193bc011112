#!/bin/bash
# The real main window on an X server of its own (1600 x 900): its title and
# geometry, a presented red frame on the screen, the start-up without a
# stylus, and the failure without any X server.
# Usage: e2e_main_window.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
test_bin="$build_dir/tests/test_platform"
[ -x "$test_bin" ] || { echo "missing $test_bin"; exit 1; }

use_display 1600x900

CV_MACINIT_CHILD="$work/stop" \
  "$test_bin" --gtest_filter='MacInitChild.*' >"$work/out" 2>"$work/err" &
prog_pid=$!
wait_output READY 30 || fail "the window never came up"
sleep 0.5

geometry=$(xwininfo -name "Corvendale Studio" | awk '/-geometry/ {print $2}')
[ "$geometry" = "1600x900+0+0" ] || fail "window geometry is '$geometry'"

shot root
for point in "5 5" "800 450" "1590 890"; do
  [ "$(pixel root $point)" = "255 0 0" ] || fail "pixel $point of the screen is $(pixel root $point), not red"
done

grep -q "Unable to find input device 'Wacom'" "$work/err" || fail "no message about the stylus"

touch "$work/stop"
wait_exit 30 || fail "the child did not end once told to"
[ "$status" -eq 0 ] || fail "the child ended with status $status"

# Without any X server the start-up reports it and fails.
env -u DISPLAY CV_MACINIT_CHILD="$work/stop" \
  "$test_bin" --gtest_filter='MacInitChild.*' >"$work/out" 2>"$work/err"
status=$?
[ "$status" -ne 0 ] || fail "start-up without an X server exited with status 0"
grep -q "cannot connect to X server" "$work/out" || fail "no message about the X server"

echo "main window: OK"
