#!/usr/bin/env python3
"""Draws the program's icon (a white Markdown mark on a blue rounded square)
at each size of the executable's icon group and writes the PNGs and the .ico
that the resource script embeds. Standard library only.

Usage: python3 tools/icons/make_icons.py [output folder, default icons/]
"""
import math
import os
import struct
import sys
import zlib

# The icon group's order: the first image is the one the shell picks for ",0".
SIZES = [32, 16, 24, 48, 64, 256]
SAMPLES = 4  # per axis, for smooth edges

TOP = (59, 130, 246)
BOTTOM = (29, 78, 216)
STROKE = 0.085
M_LINE = [(0.20, 0.70), (0.20, 0.31), (0.36, 0.50), (0.52, 0.31), (0.52, 0.70)]
ARROW_STEM = [(0.71, 0.31), (0.71, 0.56)]
ARROW_HEAD = [(0.60, 0.52), (0.82, 0.52), (0.71, 0.70)]


def in_rounded_square(x, y, margin=0.06, radius=0.2):
    lo, hi = margin + radius, 1 - margin - radius
    dx = max(lo - x, 0, x - hi)
    dy = max(lo - y, 0, y - hi)
    return dx * dx + dy * dy <= radius * radius and margin <= x <= 1 - margin and margin <= y <= 1 - margin


def near_polyline(x, y, points, width):
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
        if math.hypot(x - ax - t * vx, y - ay - t * vy) <= width / 2:
            return True
    return False


def in_triangle(x, y, tri):
    (x1, y1), (x2, y2), (x3, y3) = tri
    d1 = (x - x2) * (y1 - y2) - (x1 - x2) * (y - y2)
    d2 = (x - x3) * (y2 - y3) - (x2 - x3) * (y - y3)
    d3 = (x - x1) * (y3 - y1) - (x3 - x1) * (y - y1)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def pixel(px, py, size):
    """Straight-alpha RGBA of one pixel, averaged over its samples."""
    r = g = b = a = 0.0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / size
            y = (py + (sy + 0.5) / SAMPLES) / size
            if not in_rounded_square(x, y):
                continue
            if near_polyline(x, y, M_LINE, STROKE) or near_polyline(x, y, ARROW_STEM, STROKE) or in_triangle(x, y, ARROW_HEAD):
                colour = (255, 255, 255)
            else:
                colour = tuple(t + (bt - t) * y for t, bt in zip(TOP, BOTTOM))
            r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
    if a == 0:
        return (0, 0, 0, 0)
    return (round(r / a), round(g / a), round(b / a), round(255 * a / (SAMPLES * SAMPLES)))


def png(size):
    rows = bytearray()
    for py in range(size):
        rows.append(0)  # no filter
        for px in range(size):
            rows.extend(pixel(px, py, size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "icons")
    os.makedirs(folder, exist_ok=True)
    images = []
    for size in SIZES:
        data = png(size)
        with open(os.path.join(folder, f"{size}x{size}.png"), "wb") as f:
            f.write(data)
        images.append((size, data))
    with open(os.path.join(folder, "icon.ico"), "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
