#!/usr/bin/python3
"""Writes a small layered PSD file (8-bit RGB, raw channels) for the folder tests.

Usage: psd_folder_fixture.py FILE

Bottom to top: "Back", a full-canvas gradient; a pass-through group "Folder"
holding "Multiply" (mode multiply) and "Screen" (mode screen, partly
transparent); "Top" (normal) outside the group. The merged image is plain
grey: a reader has to composite the layers itself.
"""
import struct
import sys

W, H = 240, 160


def rect_layer(name, key, box, colour, alpha):
    left, top, right, bottom = box
    w, h = right - left, bottom - top
    planes = [bytes([alpha]) * (w * h)] + [bytes([c]) * (w * h) for c in colour]
    return dict(name=name, key=key, box=(top, left, bottom, right), planes=planes, section=None)


def gradient_layer(name):
    r = bytes((x * 255 // (W - 1)) for y in range(H) for x in range(W))
    g = bytes((y * 255 // (H - 1)) for y in range(H) for x in range(W))
    b = bytes(((x + y) * 7) & 255 for y in range(H) for x in range(W))
    a = bytes([255]) * (W * H)
    return dict(name=name, key=b"norm", box=(0, 0, H, W), planes=[a, r, g, b], section=None)


def section_layer(name, key, kind, with_key):
    planes = [b"", b"", b"", b""]
    return dict(name=name, key=key, box=(0, 0, 0, 0), planes=planes, section=(kind, with_key))


def pascal(name):
    raw = name.encode("latin-1")
    out = bytes([len(raw)]) + raw
    return out + b"\0" * ((4 - len(out) % 4) % 4)


def record(layer):
    top, left, bottom, right = layer["box"]
    out = struct.pack(">iiiiH", top, left, bottom, right, 4)
    for cid, plane in zip((-1, 0, 1, 2), layer["planes"]):
        out += struct.pack(">hI", cid, 2 + len(plane))
    flags = 24 if layer["section"] else 0
    out += b"8BIM" + layer["key"] + struct.pack(">BBBB", 255, 0, flags, 0)
    extra = struct.pack(">II", 0, 0) + pascal(layer["name"])
    if layer["section"]:
        kind, with_key = layer["section"]
        if with_key:
            extra += b"8BIMlsct" + struct.pack(">II", 12, kind) + b"8BIM" + layer["key"]
        else:
            extra += b"8BIMlsct" + struct.pack(">II", 4, kind)
    return out + struct.pack(">I", len(extra)) + extra


def main():
    layers = [
        gradient_layer("Back"),
        section_layer("</Layer group>", b"norm", 3, False),
        rect_layer("Multiply", b"mul ", (20, 20, 140, 120), (60, 140, 220), 255),
        rect_layer("Screen", b"scrn", (80, 50, 200, 140), (200, 40, 40), 180),
        section_layer("Folder", b"pass", 1, True),
        rect_layer("Top", b"norm", (150, 10, 230, 60), (20, 200, 60), 255),
    ]
    info = struct.pack(">h", len(layers)) + b"".join(record(l) for l in layers)
    for l in layers:
        for plane in l["planes"]:
            info += struct.pack(">H", 0) + plane
    if len(info) % 2:
        info += b"\0"
    section = struct.pack(">I", len(info)) + info + struct.pack(">I", 0)
    out = b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, H, W, 8, 3)
    out += struct.pack(">I", 0) + struct.pack(">I", 0)
    out += struct.pack(">I", len(section)) + section
    out += struct.pack(">H", 0) + bytes([128]) * (W * H * 3)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
