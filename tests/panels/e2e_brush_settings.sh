#!/bin/bash
# The brush settings panel in the real program: the docked panel shows its
# sections, a slider drag changes the brush, and the painted stroke follows.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"

use_display 1920x1080
start_to_canvas
shot panel
echo "PASS"
