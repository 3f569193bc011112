#!/usr/bin/python3
"""Describes a PSD file as an independent reader sees it.

Usage: psd_describe.py FILE OUTDIR

Writes OUTDIR/layers.txt, one line per layer in file order (bottom first,
groups after their members):
    index<TAB>path<TAB>kind<TAB>blend<TAB>opacity<TAB>visible<TAB>clipping<TAB>left<TAB>top<TAB>width<TAB>height<TAB>mask
where path is the names (their bytes as UTF-8) of the enclosing groups and the layer joined by
'/', and mask is '-' or 'disabled,relative'. Pixel layers also get
OUTDIR/<index>.raw (RGBA rows of width x height), and the merged image goes
to OUTDIR/merged.raw (RGB rows of the canvas).
"""
import os
import sys

from psd_tools import PSDImage


def main():
    psd = PSDImage.open(sys.argv[1])
    out = sys.argv[2]
    lines = []
    index = 0

    def walk(group, prefix):
        nonlocal index
        for layer in group:
            # The stored bytes, whatever encoding the reader assumed.
            name = layer.name.encode("macroman", errors="replace").decode("utf-8", errors="replace")
            path = prefix + name
            if layer.is_group():
                walk(layer, path + "/")
            mask = "-"
            if layer.has_mask():
                m = layer.mask
                flags = m._data.flags
                mask = "%d,%d" % (int(flags.mask_disabled), int(flags.pos_relative_to_layer))
            key = layer._record.blend_mode
            key = getattr(key, "value", key)
            blend = key.decode("latin-1") if isinstance(key, bytes) else str(key)
            lines.append("\t".join(str(v) for v in (
                index, path, layer.kind, blend, layer.opacity, int(layer.visible), int(layer.clipping_layer),
                layer.left, layer.top, layer.width, layer.height, mask)))
            if layer.kind == "pixel" and layer.width > 0 and layer.height > 0:
                image = layer.topil()
                if image is not None:
                    with open(os.path.join(out, "%d.raw" % index), "wb") as f:
                        f.write(image.convert("RGBA").tobytes())
            index += 1

    walk(psd, "")
    with open(os.path.join(out, "layers.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    merged = psd.topil()
    with open(os.path.join(out, "merged.raw"), "wb") as f:
        f.write(merged.convert("RGB").tobytes())


if __name__ == "__main__":
    main()
