#!/usr/bin/env bash
# Checks that includes point down the floors of src/ and down the order
# inside each floor, as scripts/layers.txt gives them: a file may include its
# own place and the places below it, never one above. Includes of the seam
# headers are always allowed. Upward includes that still exist are listed in
# the allow-list (one "file included-header" pair a line); the list may only
# shrink: an upward include missing from it fails, and so does an entry that
# no longer occurs, so the list stays exactly as long as the work left.
#
# Usage: check_layers.sh [SRC_DIR [ALLOW_LIST [TABLE]]]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SRC="${1:-$ROOT/src}"
ALLOW="${2:-$ROOT/scripts/layers.allow}"
TABLE="${3:-$ROOT/scripts/layers.txt}"

# Headers any layer may include: small, self-contained declarations of a
# service defined higher up (redraw marks, window requests, message numbers,
# the progress box, program loading), with no includes of their own beyond
# each other and the standard library.
SEAMS="
ui/window_ids.h
ui/messages.h
ui/redraw.h
ui/window_requests.h
ui/messages.h
gldraw/progress_box.h
gldraw/shader_loading.h
"

[ -f "$TABLE" ] || { echo "check_layers: no table $TABLE" >&2; exit 2; }
# "name rank" a line; the rank orders floors first, then places in a floor.
PLACES="$(grep -vE '^[[:space:]]*(#|$)' "$TABLE" | awk '
  NF != 3 || $2 !~ /^[0-9]+$/ || $3 !~ /^[0-9]+$/ { print "bad " NR ": " $0; next }
  { print $1, $2 * 1000 + $3 }')"
if grep -q '^bad ' <<<"$PLACES"; then
  echo "check_layers: lines of $TABLE that are not \"name floor place\":" >&2
  grep '^bad ' <<<"$PLACES" | sed 's/^bad /  line /' >&2
  exit 1
fi
[ -d "$SRC" ] || { echo "check_layers: no source folder $SRC" >&2; exit 2; }
touch_allow="$ALLOW"; [ -f "$ALLOW" ] || touch_allow=/dev/null

status=0
for dir in "$SRC"/*/; do
  name="$(basename "$dir")"
  if ! grep -qE "^$name [0-9]+$" <<<"$PLACES"; then
    echo "check_layers: folder src/$name has no place; add it to $TABLE" >&2
    status=1
  fi
done
while read -r name _; do
  case "$name" in
    */*) [ -f "$SRC/$name" ] || { echo "check_layers: $TABLE names $name, which is not in src/" >&2; status=1; } ;;
  esac
done <<<"$PLACES"

found="$(cd "$SRC" && grep -rHE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' \
           '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' . 2>/dev/null |
  sed -E 's|^\./||; s|^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*|\1 \2|' |
  awk -v places="$PLACES" -v seams="$SEAMS" '
    function rankOf(path,   f) {
      if (path in rank) return rank[path]
      split(path, f, "/")
      return (f[1] in rank) ? rank[f[1]] : -1
    }
    BEGIN {
      n = split(places, l, "\n")
      for (i = 1; i <= n; i++) if (split(l[i], f, " ") == 2) rank[f[1]] = f[2] + 0
      n = split(seams, s, "\n")
      for (i = 1; i <= n; i++) if (s[i] != "") seam[s[i]] = 1
    }
    {
      if ($2 in seam) next
      from = rankOf($1); to = rankOf($2)
      if (from < 0 || to < 0) next
      if (to > from) print $1 " " $2
    }' | sort -u)"

allowed="$( (grep -vE '^[[:space:]]*(#|$)' "$touch_allow" || true) | awk '{print $1 " " $2}' | sort -u)"

new="$(comm -23 <(printf '%s\n' "$found" | sed '/^$/d') <(printf '%s\n' "$allowed" | sed '/^$/d'))"
stale="$(comm -13 <(printf '%s\n' "$found" | sed '/^$/d') <(printf '%s\n' "$allowed" | sed '/^$/d'))"

if [ -n "$new" ]; then
  echo "check_layers: upward includes (a file including one of a higher floor or place):" >&2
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
