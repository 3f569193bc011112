#!/usr/bin/env python3
"""Writes the icon sources whose shapes are computed: the warp modes, each as
the shape it gives a 3 x 3 mesh, and the two kaleidoscope flowers.

    python3 tools/icons/families.py        (from the source tree's top)

The files it writes are ordinary sources in svg/ and are committed; run it
again after changing a shape here instead of editing those files by hand.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'svg')
HEAD = '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
GROUP = '  <g fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round" stroke-linejoin="round">\n'


def write(name, stroked, filled=()):
    body = HEAD + GROUP
    body += ''.join(f'    <path d="{d}"/>\n' for d in stroked)
    body += '  </g>\n'
    body += ''.join(f'  <path d="{d}" fill="#fff"/>\n' for d in filled)
    body += '</svg>\n'
    with open(os.path.join(OUT, name + '.svg'), 'w') as f:
        f.write(body)


def polyline(points):
    head, *rest = points
    return f'M{head[0]:.2f} {head[1]:.2f} ' + ' '.join(f'L{x:.2f} {y:.2f}' for x, y in rest)


def mesh(shape, lines=3, steps=16):
    """The lines of a warp mesh: shape maps (s, t) in [-1, 1]^2 into the box.
    Three lines each way (border and middle) stay apart at 14 pixels."""
    paths = []
    ticks = [-1 + 2 * i / (lines - 1) for i in range(lines)]
    samples = [-1 + 2 * k / steps for k in range(steps + 1)]
    for c in ticks:
        paths.append(polyline([shape(c, t) for t in samples]))
        paths.append(polyline([shape(s, c) for s in samples]))
    return paths


def box(s, t, half_w=21, half_h=21, cx=32, cy=32):
    return cx + s * half_w, cy + t * half_h


def sphere(s, t):
    # The corners stay; every edge and mesh line bows outwards.
    return box(s * (1 + 0.26 * (1 - t * t)), t * (1 + 0.26 * (1 - s * s)), 18.5, 18.5)


def fisheye(s, t):
    # The border stays; the middle of the mesh swells towards it.
    g = (1 - s * s) * (1 - t * t)
    return box(s * (1 + 0.7 * g), t * (1 + 0.7 * g), 22, 22)


def arch(s, t):
    # Top and bottom arch the same way; the columns stay upright.
    x, y = box(s, t, 22, 13, 32, 36)
    return x, y - 12 * (1 - s * s)


def bulge(s, t):
    # Top bows up and bottom down; the columns stay upright.
    x, y = box(s, t, 23, 8, 32, 32)
    return x, y + t * 13 * (1 - s * s)


def flag(s, t):
    # One wave runs through every row.
    x, y = box(s, t, 22, 15, 32, 32)
    return x, y - 8 * math.sin(math.pi * s)


def arc(s, t):
    # The rectangle becomes a segment of a ring.
    theta = math.radians(24) * s
    r = 40 - 15 * t
    return 32 + r * math.sin(theta), 70 - r * math.cos(theta)


def warp(s, t):
    # A free bend of the whole mesh: the generic warp.
    x, y = box(s, t, 19, 19, 30, 30)
    return x + 7 * (1 - t * t) * (1 + s) / 2, y + 7 * (1 - s * s) * (1 + t) / 2


def custom(s, t):
    # Points dragged one by one: an uneven mesh.
    x, y = box(s, t, 21, 21)
    k = math.exp(-((s - 0.33) ** 2 + (t + 0.33) ** 2) * 3)
    return x + 7 * k, y - 7 * k


def handle_at(shape, s, t):
    x, y = shape(s, t)
    return f'M{x:.2f} {y:.2f} m-5 0 a5 5 0 1 0 10 0 a5 5 0 1 0 -10 0 Z'


def petals(n, inner=4.5, outer=25, width=12):
    out = []
    for k in range(n):
        a = -math.pi / 2 + 2 * math.pi * k / n
        ca, sa = math.cos(a), math.sin(a)

        def p(r, w):
            return 32 + r * ca - w * sa, 32 + r * sa + w * ca

        b, e = p(inner, 0), p(outer, 0)
        l, r = p((inner + outer) / 2, width / 2 * 1.6), p((inner + outer) / 2, -width / 2 * 1.6)
        out.append(f'M{b[0]:.2f} {b[1]:.2f} Q{l[0]:.2f} {l[1]:.2f} {e[0]:.2f} {e[1]:.2f} '
                   f'Q{r[0]:.2f} {r[1]:.2f} {b[0]:.2f} {b[1]:.2f} Z')
    return out


if __name__ == '__main__':
    for name, shape in [('warp_sphere', sphere), ('warp_fisheye', fisheye), ('warp_arch', arch),
                        ('warp_bulge', bulge), ('warp_flag', flag), ('warp_arc', arc), ('warp', warp)]:
        write(name, mesh(shape, 4 if shape is fisheye else 3))
    write('warp_custom', mesh(custom), [handle_at(custom, 1 / 3, -1 / 3)])
    write('kalei', [], petals(4))
    write('kalei_six', [], petals(6, width=9))
