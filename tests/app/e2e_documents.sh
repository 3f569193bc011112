#!/bin/bash
# Two documents side by side in the real program (1920 x 1080, fresh HOME,
# default hot keys): a stroke in each, Ctrl+N for the second, Ctrl+Tab back
# and forth, Ctrl+Z undoing only the current document's stroke; Ctrl+W on a
# changed document with Cancel (kept), then No (closed, nothing written);
# the close request with No, then the end of the program.
# Usage: e2e_documents.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }

use_display 1920x1080

stroke() {  # y
  xdotool mousemove 800 "$1"
  sleep 0.1
  xdotool mousedown 1
  for x in $(seq 820 20 1100); do xdotool mousemove "$x" "$1"; done
  xdotool mouseup 1
  sleep 1
}
key() { xdotool mousemove 960 540; sleep 0.2; xdotool key "$@"; sleep 1; away; }

start_to_canvas
sleep 1

# ---- Document 1: a stroke ------------------------------------------------------
stroke 500
away
until_shot doc1 orange_near doc1 950 500 || fail "the stroke in document 1 is $(pixel doc1 950 500)"
sleep 2

# ---- Ctrl+N and Enter in the new-document window: document 2, blank, then its own stroke
key ctrl+n
key Return
until_shot doc2_new is_white doc2_new 950 500 || fail "the new document shows document 1's stroke: $(pixel doc2_new 950 500)"
stroke 620
away
until_shot doc2 orange_near doc2 950 620 || fail "the stroke in document 2 is $(pixel doc2 950 620)"
is_white doc2 950 500 || fail "document 2 shows document 1's stroke: $(pixel doc2 950 500)"

# ---- Ctrl+Tab back to document 1 ---------------------------------------------
key ctrl+Tab
until_shot back1 orange_near back1 950 500 || fail "back in document 1 its stroke is $(pixel back1 950 500)"
is_white back1 950 620 || fail "document 1 shows document 2's stroke: $(pixel back1 950 620)"

# ---- Ctrl+Z in each undoes only its own stroke --------------------------------
key ctrl+z
until_shot undo1 is_white undo1 950 500 || fail "ctrl+z left document 1's stroke: $(pixel undo1 950 500)"
key ctrl+shift+Tab
until_shot back2 orange_near back2 950 620 || fail "ctrl+z in document 1 took document 2's stroke: $(pixel back2 950 620)"
key ctrl+z
until_shot undo2 is_white undo2 950 620 || fail "ctrl+z left document 2's stroke: $(pixel undo2 950 620)"
key ctrl+y
until_shot redo2 orange_near redo2 950 620 || fail "ctrl+y did not bring document 2's stroke back"

# ---- Ctrl+W on the changed document 2: Cancel keeps it, No closes it -----------

xdotool mousemove 960 540; sleep 0.2
xdotool key ctrl+w
answer_box Escape
cp "$work/box.png" "$work/close_question.png"
away
until_shot cancelled orange_near cancelled 950 620 || fail "Cancel closed document 2"
xdotool mousemove 960 540; sleep 0.2
xdotool key ctrl+w
answer_box alt+n
away
sleep 1
until_shot closed is_white closed 950 620 || fail "No did not close document 2: $(pixel closed 950 620)"
[ "$(pixel closed 100 100)" != "89 89 89" ] || fail "no document is shown after closing"

# Documents written anywhere in the home folder; the mixing pads the program
# keeps in its data folder ("mixer0.cvd", "mixer1.cvd") are not the artist's.
documents_written() { find "$home" -name '*.cvd' ! -path '*/Data/mixer[01].cvd' | wc -l; }
[ "$(documents_written)" = 0 ] || fail "No wrote a document file: $(find "$home" -name '*.cvd')"

# ---- The close request: document 1 is changed, No, then the program ends --------
send_close
answer_box alt+n
wait_exit 30 || fail "the program did not end after the close request"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ "$(documents_written)" = 0 ] || fail "closing wrote a document file"

echo "documents: OK"
