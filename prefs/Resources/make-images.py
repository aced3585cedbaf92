#!/usr/bin/env python3
"""Draws the settings bundle's images and writes them as RGBA PNG files.

    python3 make-images.py [OUTPUT-FOLDER]     # default: this script's folder

share.png      29x29  the share button's glyph: a tray with an arrow out of it
twitter.png    29x29  the follow row's icon: a bird
nimb0fern.png  256x256 the spinning background logo: a fern in a ring

Standard library only. The output is the same on every run.
"""

import math
import os
import struct
import sys
import zlib

SUBSAMPLES = 4  # per axis: edges are anti-aliased by coverage


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, top row first."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def over(dst, src):
    """Composites straight-alpha src over dst; both (r, g, b, a) in 0..1."""
    sa, da = src[3], dst[3]
    a = sa + da * (1 - sa)
    if a == 0:
        return (0.0, 0.0, 0.0, 0.0)
    return tuple((src[i] * sa + dst[i] * da * (1 - sa)) / a for i in range(3)) + (a,)


def render(size, layers):
    """layers: (shape, (r, g, b)) in painting order, in pixel units."""
    step = 1.0 / SUBSAMPLES
    offsets = [(i + 0.5) * step for i in range(SUBSAMPLES)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            colour = (0.0, 0.0, 0.0, 0.0)
            for shape, rgb in layers:
                if not shape.touches(px, py):
                    continue
                hits = sum(shape.inside(px + ox, py + oy) for oy in offsets for ox in offsets)
                if hits:
                    colour = over(colour, tuple(c / 255 for c in rgb) + (hits / SUBSAMPLES ** 2,))
            row.append(tuple(round(c * 255) for c in colour))
        rows.append(row)
    return rows


class Shape:
    """A test of whether a point lies inside, and a box around all such points."""

    def __init__(self, inside, box):
        self.inside = inside
        self.box = box  # (left, top, right, bottom)

    def touches(self, px, py):
        """Whether the pixel at (px, py) may overlap the shape."""
        left, top, right, bottom = self.box
        return px + 1 >= left and px <= right and py + 1 >= top and py <= bottom


def segment(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    r = width / 2

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        cx, cy = x0 + t * dx - x, y0 + t * dy - y
        return cx * cx + cy * cy <= r * r
    return Shape(inside, (min(x0, x1) - r, min(y0, y1) - r, max(x0, x1) + r, max(y0, y1) + r))


def polyline(points, width):
    return union(*(segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)))


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return Shape(inside, (min(xs), min(ys), max(xs), max(ys)))


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * c + dy * s, -dx * s + dy * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1
    r = max(rx, ry)
    return Shape(inside, (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, outer, inner):
    return Shape(lambda x, y: inner ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= outer ** 2,
                 (cx - outer, cy - outer, cx + outer, cy + outer))


def union(*shapes):
    def inside(x, y):
        return any(shape.inside(x, y) for shape in shapes
                   if shape.box[0] <= x <= shape.box[2] and shape.box[1] <= y <= shape.box[3])
    boxes = [shape.box for shape in shapes]
    return Shape(inside, (min(b[0] for b in boxes), min(b[1] for b in boxes),
                          max(b[2] for b in boxes), max(b[3] for b in boxes)))


def minus(shape, hole):
    return Shape(lambda x, y: shape.inside(x, y) and not hole.inside(x, y), shape.box)


# The three images.

TINT = (0, 122, 255)        # the system's button blue
BIRD = (29, 161, 242)
FERN = (46, 139, 87)


def share_glyph():
    tray = polyline([(9.5, 11.5), (6, 11.5), (6, 25), (23, 25), (23, 11.5), (19.5, 11.5)], 2)
    shaft = segment(14.5, 4, 14.5, 18, 2)
    head = polyline([(9.5, 8.5), (14.5, 3.5), (19.5, 8.5)], 2)
    return render(29, [(union(tray, shaft, head), TINT)])


def bird_glyph():
    body = ellipse(13, 17, 8.5, 6, math.radians(-15))
    head = ellipse(20, 10, 4.2, 4.2)
    beak = polygon([(23, 8.5), (27.5, 8.5), (23.5, 11.5)])
    tail = polygon([(6.5, 17), (1.5, 12), (2.5, 20.5)])
    wing = polyline([(7.5, 15), (11, 18.5), (17.5, 16)], 1.3)  # carved out of the body
    eye = ellipse(21, 9, 0.9, 0.9)
    return render(29, [(minus(minus(union(body, head, beak, tail), wing), eye), BIRD)])


def fern_logo():
    """A fern frond: a curving stem with paired leaflets that shrink towards the tip."""
    size = 256
    cx = size / 2
    shapes = []

    def stem_point(t):  # t from 0 (base) to 1 (tip)
        return cx + 30 * math.sin(t * 2.6) - 15 * t, 220 - 180 * t

    stem = [stem_point(i / 24) for i in range(25)]
    shapes.append(polyline(stem, 5))
    pairs = 10
    for k in range(pairs):
        t = 0.06 + 0.86 * k / pairs
        x, y = stem_point(t)
        nx, ny = stem_point(t + 0.01)
        heading = math.atan2(ny - y, nx - x)
        length = 50 * (1 - t) + 10
        for side in (-1, 1):
            angle = heading + side * math.radians(60)
            lx, ly = x + math.cos(angle) * length / 2, y + math.sin(angle) * length / 2
            shapes.append(ellipse(lx, ly, length / 2, max(2.5, length / 10), angle))
    shapes.append(ellipse(*stem_point(1.0), 5, 8))
    return render(size, [(ring(cx, cx, 124, 114), FERN), (union(*shapes), FERN)])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, pixels in (("share.png", share_glyph()), ("twitter.png", bird_glyph()),
                         ("nimb0fern.png", fern_logo())):
        write_png(os.path.join(folder, name), len(pixels[0]), len(pixels), pixels)


if __name__ == "__main__":
    main()
