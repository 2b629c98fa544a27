#!/usr/bin/env python3
"""Writes the tiny bitmaps that test_resources embeds (run once; the outputs are committed).

res_rgb24.bmp      3 x 2, 24 bits, bottom-up (odd width: each row carries 3 padding bytes)
res_pal8.bmp       5 x 3, 8 bits, a 4-colour palette (biClrUsed 4), bottom-up
res_topdown32.bmp  2 x 2, 32 bits, top-down (negative height)

Pixel (x, y), y counted from the top, has blue 10*x + y, green 100 + y, red 200 + x; the palette
picture's index is (x + y) % 4.
"""
import struct


def rows_24(w, h, bpp):
    out = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            row += bytes([10 * x + y, 100 + y, 200 + x])
            if bpp == 32:
                row.append(0)
        row += b"\0" * ((-len(row)) % 4)
        out.append(bytes(row))
    return out


def bmp(w, h, bpp, rows, palette=b"", colors=0, top_down=False):
    pixels = b"".join(rows if top_down else reversed(rows))
    off = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, -h if top_down else h, 1, bpp, 0, len(pixels),
                       3780, 3780, colors, 0)
    return b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + info + palette + pixels


with open("res_rgb24.bmp", "wb") as f:
    f.write(bmp(3, 2, 24, rows_24(3, 2, 24)))

palette = b"".join(bytes([b, g, r, 0]) for (r, g, b) in
                   [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)])
pal_rows = []
for y in range(3):
    row = bytes((x + y) % 4 for x in range(5))
    pal_rows.append(row + b"\0" * ((-len(row)) % 4))
with open("res_pal8.bmp", "wb") as f:
    f.write(bmp(5, 3, 8, pal_rows, palette, colors=4))

with open("res_topdown32.bmp", "wb") as f:
    f.write(bmp(2, 2, 32, rows_24(2, 2, 32), top_down=True))
