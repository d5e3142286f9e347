#!/usr/bin/env python3
"""Draws the 16 x 16 window icon (a white Q on a rounded blue square) and
writes it as config/window_icon.cpp: 1,024 bytes, RGBA, not premultiplied,
rows from top to bottom. Run it again only to change the picture."""
import math
import pathlib

SIZE, SAMPLES = 16, 4
BLUE, WHITE = (37, 99, 235), (255, 255, 255)


def in_rounded_square(x, y, radius=3.5):
    cx = min(max(x, radius), SIZE - radius)
    cy = min(max(y, radius), SIZE - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_letter(x, y):
    d = math.hypot(x - 7.6, y - 7.4)
    ring = 2.9 <= d <= 4.7
    # The tail: a stroke from inside the bowl down to the lower right.
    tx, ty = x - 9.0, y - 9.2
    along = (tx + ty) / math.sqrt(2)
    across = abs(tx - ty) / math.sqrt(2)
    tail = -0.5 <= along <= 4.4 and across <= 0.95
    return ring or tail


def pixel(px, py):
    square = letter = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if in_rounded_square(x, y):
                square += 1
                letter += in_letter(x, y)
    if square == 0:
        return (0, 0, 0, 0)
    share = letter / square
    rgb = tuple(round(b + (w - b) * share) for b, w in zip(BLUE, WHITE))
    return rgb + (round(255 * square / SAMPLES ** 2),)


def main():
    data = [c for py in range(SIZE) for px in range(SIZE) for c in pixel(px, py)]
    rows = []
    for i in range(0, len(data), 16):
        rows.append("    " + ", ".join(f"0x{b:02x}" for b in data[i:i + 16]) + ",")
    text = (
        "// Written by tools/window_icon.py: a white Q on a rounded blue square.\n"
        '#include "config/window_icon.h"\n\n'
        "namespace quillmere::config {\n\n"
        "const std::array<unsigned char, 1024> kWindowIconRgba = {\n"
        + "\n".join(rows)
        + "\n};\n\n}  // namespace quillmere::config\n"
    )
    out = pathlib.Path(__file__).resolve().parent.parent / "config" / "window_icon.cpp"
    out.write_text(text)
    # A quick look in the terminal.
    for py in range(SIZE):
        print("".join(" .:#"[min(3, round(3 * (data[(py * SIZE + px) * 4] - BLUE[0]) / (255 - BLUE[0])))]
                      if data[(py * SIZE + px) * 4 + 3] else " " for px in range(SIZE)))


if __name__ == "__main__":
    main()
