#!/usr/bin/env bash
# Runs scripts/check_layers.sh on small fixture trees and checks its verdict.
set -uo pipefail
CHECK="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0

# tree NAME: a clean tree, every include pointing down or sideways.
tree() {
  local t="$WORK/$1"
  mkdir -p "$t/src"/{foundation,platform,document,aids,script,gldraw,ui,app}
  echo '#include "foundation/a.h"'  > "$t/src/foundation/b.cpp"
  echo '#include "platform/p.h"'   > "$t/src/foundation/a.h"
  echo '#include "foundation/a.h"' > "$t/src/document/d.cpp"
  echo '#include "document/d.h"'   > "$t/src/gldraw/g.cpp"
  echo '#include "gldraw/g.h"'     > "$t/src/ui/u.cpp"
  printf '#include "ui/u.h"\n#include "document/d.h"\n' > "$t/src/app/m.cpp"
  : > "$t/allow"
  cat > "$t/table" <<'TABLE'
# folder or header, floor, place in the floor
foundation 0 0
platform 0 0
aids/guides.h 1 0
document 1 1
aids 1 2
script 1 3
gldraw 2 0
ui 3 0
app 4 0
TABLE
  echo 'struct _guides {};' > "$t/src/aids/guides.h"
  echo "$t"
}

# expect NAME WANT(pass|fail) PATTERN: runs the check on tree NAME; the
# output must match PATTERN.
expect() {
  local name="$1" want="$2" pattern="$3" t="$WORK/$1" out rc
  out="$(bash "$CHECK" "$t/src" "$t/allow" "$t/table" 2>&1)"; rc=$?
  if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -ne 1 ]; } ||
     ! grep -qE "$pattern" <<<"$out"; then
    echo "FAIL $name: wanted $want matching '$pattern', got rc=$rc:"; echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

t="$(tree clean)"
expect clean pass 'ok \(0 allowed'

t="$(tree foundation_includes_ui)"
echo '#include "ui/wnd.h"' >> "$t/src/foundation/b.cpp"
expect foundation_includes_ui fail 'foundation/b.cpp ui/wnd.h'

t="$(tree model_includes_app_header)"
echo '  #  include "app/keyboard.h"  // chord' > "$t/src/document/k.h"
expect model_includes_app_header fail 'document/k.h app/keyboard.h'

t="$(tree gldraw_includes_ui)"
echo '#include "ui/wnd.h"' >> "$t/src/gldraw/g.cpp"
expect gldraw_includes_ui fail 'gldraw/g.cpp ui/wnd.h'

t="$(tree listed_exception)"
echo '#include "ui/wnd.h"' >> "$t/src/foundation/b.cpp"
printf '# note\n\nfoundation/b.cpp ui/wnd.h\n' > "$t/allow"
expect listed_exception pass 'ok \(1 allowed upward includes in 1 files'

t="$(tree stale_entry)"
echo 'document/d.cpp ui/interface.h' > "$t/allow"
expect stale_entry fail 'no longer occur'

t="$(tree seam_headers)"
printf '#include "ui/window_ids.h"\n#include "ui/redraw.h"\n#include "ui/window_requests.h"\n' >> "$t/src/foundation/b.cpp"
expect seam_headers pass 'ok \(0 allowed'

t="$(tree folder_without_layer)"
mkdir -p "$t/src/newthing"
expect folder_without_layer fail 'src/newthing has no place'

# Inside the model floor the order holds too: the document sits below the
# tools and the script recorder, which may include it, never the reverse.
t="$(tree model_floor_downward)"
printf '#include "document/d.h"\n#include "aids/a.h"\n' > "$t/src/script/s.cpp"
expect model_floor_downward pass 'ok \(0 allowed'

t="$(tree model_floor_upward)"
echo '#include "script/script.h"' >> "$t/src/document/d.cpp"
expect model_floor_upward fail 'document/d.cpp script/script.h'

# A header placed apart from its folder takes its own place: the document
# may embed the plain data below it, and that data may not reach back up.
t="$(tree header_placed_apart)"
echo '#include "aids/guides.h"' >> "$t/src/document/d.cpp"
expect header_placed_apart pass 'ok \(0 allowed'

t="$(tree placed_header_reaches_up)"
echo '#include "document/d.h"' >> "$t/src/aids/guides.h"
expect placed_header_reaches_up fail 'aids/guides.h document/d.h'

t="$(tree table_names_missing_header)"
echo 'aids/gone.h 1 0' >> "$t/table"
expect table_names_missing_header fail 'names aids/gone.h, which is not in src/'

t="$(tree table_bad_line)"
echo 'aids 1' >> "$t/table"
expect table_bad_line fail 'not "name floor place"'

exit $((failures > 0))
