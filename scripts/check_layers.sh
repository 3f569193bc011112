#!/usr/bin/env bash
# Checks that includes point down the layers of src/: a folder may include its
# own layer and the layers below it, never one above. Includes of the seam
# headers are always allowed. Upward includes that still exist are listed in
# the allow-list (one "file included-header" pair a line); the list may only
# shrink: an upward include missing from it fails, and so does an entry that
# no longer occurs, so the list stays exactly as long as the work left.
#
# Usage: check_layers.sh [SRC_DIR [ALLOW_LIST]]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SRC="${1:-$ROOT/src}"
ALLOW="${2:-$ROOT/scripts/layers.allow}"

# Folder and layer, lowest first.
LAYERS="
foundation 0
platform 0
document 1
brush 1
stroke 1
history 1
library 1
files 1
filters 1
selection 1
text 1
aids 1
script 1
deform 1
colourcorrection 1
gldraw 2
ui 3
panels 3
dialogs 3
app 4
"

# Headers any layer may include: small, self-contained declarations of a
# service defined higher up (redraw marks, window requests, message numbers,
# the progress box, program loading), with no includes of their own beyond
# each other and the standard library.
SEAMS="
ui/window_ids.h
ui/messages.h
ui/redraw.h
ui/window_requests.h
gldraw/progress_box.h
gldraw/shader_loading.h
"

[ -d "$SRC" ] || { echo "check_layers: no source folder $SRC" >&2; exit 2; }
touch_allow="$ALLOW"; [ -f "$ALLOW" ] || touch_allow=/dev/null

status=0
for dir in "$SRC"/*/; do
  name="$(basename "$dir")"
  if ! grep -qE "^$name [0-9]+$" <<<"$LAYERS"; then
    echo "check_layers: folder src/$name has no layer; add it to the table in $0" >&2
    status=1
  fi
done

found="$(cd "$SRC" && grep -rHE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' \
           '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' . 2>/dev/null |
  sed -E 's|^\./||; s|^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*|\1 \2|' |
  awk -v layers="$LAYERS" -v seams="$SEAMS" '
    BEGIN {
      n = split(layers, l, "\n")
      for (i = 1; i <= n; i++) if (split(l[i], f, " ") == 2) rank[f[1]] = f[2]
      n = split(seams, s, "\n")
      for (i = 1; i <= n; i++) if (s[i] != "") seam[s[i]] = 1
    }
    {
      split($1, a, "/"); split($2, b, "/")
      if (!(a[1] in rank) || !(b[1] in rank) || ($2 in seam)) next
      if (rank[b[1]] > rank[a[1]]) print $1 " " $2
    }' | sort -u)"

allowed="$( (grep -vE '^[[:space:]]*(#|$)' "$touch_allow" || true) | awk '{print $1 " " $2}' | sort -u)"

new="$(comm -23 <(printf '%s\n' "$found" | sed '/^$/d') <(printf '%s\n' "$allowed" | sed '/^$/d'))"
stale="$(comm -13 <(printf '%s\n' "$found" | sed '/^$/d') <(printf '%s\n' "$allowed" | sed '/^$/d'))"

if [ -n "$new" ]; then
  echo "check_layers: upward includes (a lower folder including a higher one):" >&2
  sed 's/^/  /' <<<"$new" >&2
  echo "  use a seam header, or move the code into the folder it belongs to" >&2
  status=1
fi
if [ -n "$stale" ]; then
  echo "check_layers: allow-list entries that no longer occur; remove them from $ALLOW:" >&2
  sed 's/^/  /' <<<"$stale" >&2
  status=1
fi
count="$(printf '%s\n' "$found" | sed '/^$/d' | wc -l)"
files="$(printf '%s\n' "$found" | sed '/^$/d' | awk '{print $1}' | sort -u | wc -l)"
[ "$status" -eq 0 ] && echo "check_layers: ok ($count allowed upward includes in $files files)"
exit "$status"
