#!/usr/bin/env python3
"""Draws the program icon (a clipboard with a page of lines) as
scrapbinder.svg and as PNG files of the hicolor sizes, from one list of
shapes, so that the two never differ. Plain Python (zlib only); run it again
after changing a shape:  python3 dist/icons/make_icons.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# (x, y, width, height, corner radius, fill RGBA) on a 64 x 64 canvas,
# painted in order.
SHAPES = [
    (8, 6, 48, 56, 5, (0x6B, 0x42, 0x1E, 255)),    # board edge
    (10, 8, 44, 52, 4, (0xA8, 0x6B, 0x35, 255)),   # board
    (15, 14, 34, 42, 1.5, (0xFF, 0xFF, 0xFF, 255)),  # page
    (20, 22, 24, 3, 1, (0x4A, 0x78, 0xB5, 255)),   # lines of text
    (20, 29, 24, 3, 1, (0x4A, 0x78, 0xB5, 255)),
    (20, 36, 24, 3, 1, (0x4A, 0x78, 0xB5, 255)),
    (20, 43, 16, 3, 1, (0x4A, 0x78, 0xB5, 255)),
    (22, 3, 20, 9, 3, (0x70, 0x74, 0x7A, 255)),    # clip edge
    (23, 4, 18, 7, 2.5, (0xC4, 0xC8, 0xCE, 255)),  # clip
    (29, 1, 6, 5, 2.5, (0x70, 0x74, 0x7A, 255)),   # clip ring
]


def svg():
    rows = ['<?xml version="1.0" encoding="UTF-8"?>',
            '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">']
    for x, y, w, h, r, (cr, cg, cb, ca) in SHAPES:
        rows.append(f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" ry="{r}" '
                    f'fill="#{cr:02x}{cg:02x}{cb:02x}"/>')
    rows.append('</svg>')
    return "\n".join(rows) + "\n"


def inside(px, py, shape):
    x, y, w, h, r, _ = shape
    if px < x or py < y or px > x + w or py > y + h:
        return False
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def render(size, samples=4):
    scale = 64.0 / size
    pixels = bytearray()
    for j in range(size):
        pixels.append(0)  # PNG filter: none
        for i in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(samples):
                for si in range(samples):
                    px = (i + (si + 0.5) / samples) * scale
                    py = (j + (sj + 0.5) / samples) * scale
                    colour = None
                    for shape in SHAPES:
                        if inside(px, py, shape):
                            colour = shape[5]
                    if colour:
                        a = colour[3] / 255.0
                        for k in range(3):
                            acc[k] += colour[k] * a
                        acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [int(round(acc[k] / acc[3])) for k in range(3)]
            else:
                rgb = [0, 0, 0]
            pixels.extend(bytes(rgb + [int(round(alpha * 255))]))
    return pixels


def png(size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(render(size)), 9)) + chunk(b"IEND", b""))


def main():
    with open(os.path.join(HERE, "scrapbinder.svg"), "w") as f:
        f.write(svg())
    for size in SIZES:
        folder = os.path.join(HERE, "hicolor", f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "scrapbinder.png"), "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
