#!/bin/bash
# A folder written to PSD by the real program, by both saves, shows in other
# readers as it shows in the program. Open a layered PSD (a gradient; a folder
# holding a multiply layer and a partly transparent screen layer; a normal
# layer outside it), Save As "fore.psd" (the save on the spot), then Ctrl+S
# (the save in the background, over the same file). Each file's folder reads
# as pass-through in psd-tools, and psd-tools' composite of the layers and
# GIMP's flattened picture match the merged image the program wrote (its own
# composite) within 2 levels per channel.
# Usage: e2e_psd_folder_peers.sh <path-to-corvendale> <data-dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../common/e2e_lib.sh" "$@"
[ -x "$prog" ] || { echo "missing $prog"; exit 1; }
tools="$(dirname "${BASH_SOURCE[0]}")/tools"
/usr/bin/python3 -c 'import psd_tools' 2>/dev/null || fail "psd-tools is not installed (python3-psd-tools)"
command -v gimp-console >/dev/null || fail "GIMP is not installed (gimp)"

use_display 1920x1080
/usr/bin/python3 "$tools/psd_folder_fixture.py" "$work/in.psd" || fail "no fixture"

start_to_canvas
program_key ctrl+o
answer_chooser "$work/in.psd" alt+Home
away
# The opened picture (240 x 160 at zoom 1, in the screen's middle) replaces
# the white page: neither the page's white nor the dark surround there.
not_blank() { ! is_white "$1" 960 570 && [ "$(pixel "$1" 960 570)" != "31 31 31" ]; }
until_shot opened not_blank opened || fail "the opened file does not show"

# ---- The save on the spot ----------------------------------------------------------
program_key ctrl+shift+s
answer_chooser "$work/fore.psd"
for _ in $(seq 100); do [ -s "$work/fore.psd" ] && break; sleep 0.1; done
[ -s "$work/fore.psd" ] || fail "fore.psd was not written"
sleep 0.5
cp "$work/fore.psd" "$work/fore_kept.psd"
before=$(stat -c '%i %.9Y' "$work/fore.psd")

# ---- The save in the background over the same file ------------------------------------
xdotool mousemove 960 540
sleep 0.3
hold_chord ctrl+s
for _ in $(seq 200); do [ "$(stat -c '%i %.9Y' "$work/fore.psd")" != "$before" ] && break; sleep 0.1; done
[ "$(stat -c '%i %.9Y' "$work/fore.psd")" != "$before" ] || fail "Ctrl+S did not write fore.psd again"
sleep 1
mv "$work/fore.psd" "$work/back.psd"
mv "$work/fore_kept.psd" "$work/fore.psd"
shot saved
close_program

# ---- GIMP: load, flatten, export PNG ---------------------------------------------------
for f in fore back; do
  HOME="$work" gimp-console -i -b "(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"$work/$f.psd\" \"$f.psd\")))
      (flat (car (gimp-image-flatten img))))
    (file-png-save RUN-NONINTERACTIVE img flat \"$work/$f.gimp.png\" \"$f.gimp.png\" 0 9 0 0 0 0 0))" \
    -b "(gimp-quit 0)" >"$work/gimp_$f.log" 2>&1
  [ -s "$work/$f.gimp.png" ] || { cat "$work/gimp_$f.log"; fail "GIMP wrote no picture of $f.psd"; }
done

# ---- psd-tools, and the pictures compared -----------------------------------------------
/usr/bin/python3 - "$work" <<'EOF' || fail "the peers do not show what the program composited"
import sys
from PIL import Image, ImageChops
from psd_tools import PSDImage
from psd_tools.constants import BlendMode

work = sys.argv[1]
TOLERANCE = 2  # levels per channel: the blends round differently
ok = True
for name in ("fore", "back"):
    psd = PSDImage.open("%s/%s.psd" % (work, name))
    groups = [l for l in psd.descendants() if l.is_group()]
    if [g.blend_mode for g in groups] != [BlendMode.PASS_THROUGH]:
        print("%s.psd: folder modes %s" % (name, [g.blend_mode for g in groups]))
        ok = False
    own = psd.topil().convert("RGB")  # the merged image: the program's composite
    peers = {
        "psd-tools": psd.composite(force=True).convert("RGB"),
        "GIMP": Image.open("%s/%s.gimp.png" % (work, name)).convert("RGB"),
    }
    for peer, picture in peers.items():
        if picture.size != own.size:
            print("%s.psd: %s gives %s, the program %s" % (name, peer, picture.size, own.size))
            ok = False
            continue
        worst = max(high for _, high in ImageChops.difference(own, picture).getextrema())
        print("%s.psd: %s differs by at most %d" % (name, peer, worst))
        if worst > TOLERANCE:
            ok = False
# Both saves write the same file.
if open(work + "/fore.psd", "rb").read() != open(work + "/back.psd", "rb").read():
    print("the two saves wrote different files")
    ok = False
sys.exit(0 if ok else 1)
EOF
echo "PASS"
