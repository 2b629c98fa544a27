#!/usr/bin/env python3
"""Writes the BMP fuzz seeds into bmp/ (run once from this folder; the outputs are committed).

One small, valid file for each header variant and depth the reader accepts, so that the fuzzer
starts from every branch: core header (12 bytes) with a 3-byte palette, 1, 4 and 8 bits with a
palette, 24 bits bottom-up and top-down, 32 bits BI_RGB, BI_BITFIELDS after a 40-byte header and
inside a 108-byte one, and an empty (0 x 0) bitmap. The test data files in tests/data are copied
next to them by hand.
"""
import os
import struct

BI_RGB, BI_BITFIELDS = 0, 3
MASKS = struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF)


def pad(row):
    return row + b"\0" * ((-len(row)) % 4)


def pixel_rows(w, h, bits):
    rows = []
    for y in range(h):
        if bits >= 8:
            n = w * (bits // 8)
            row = bytes((x * 37 + y * 11 + 5) % 256 for x in range(n))
        else:
            per = 8 // bits
            row = bytearray((w + per - 1) // per)
            for x in range(w):
                v = (x + y) % (1 << bits)
                row[x // per] |= v << (8 - bits * (x % per + 1))
            row = bytes(row)
        rows.append(pad(row))
    return rows


def info_header(size, w, h, bits, compression, colors, pixel_bytes):
    head = struct.pack("<IiiHHIIiiII", size, w, h, 1, bits, compression, pixel_bytes, 3780, 3780,
                       colors, 0)
    return head + b"\0" * (size - len(head))


def bmp(w, h, bits, header=40, top_down=False, compression=BI_RGB, colors=0):
    rows = pixel_rows(w, h, bits)
    pixels = b"".join(rows if top_down else reversed(rows))
    palette = b""
    if bits <= 8:
        count = colors or (1 << bits)
        entry = 3 if header == 12 else 4
        palette = b"".join(bytes([i * 40 % 256, 255 - i, i * 7 % 256, 0][:entry])
                           for i in range(count))
    if header == 12:
        info = struct.pack("<IHHHH", 12, w, h, 1, bits)
    else:
        info = info_header(header, w, -h if top_down else h, bits, compression, colors,
                           len(pixels))
        if compression == BI_BITFIELDS:
            if header == 40:
                info += MASKS
            else:
                info = info[:40] + MASKS + info[52:]
    off = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + info + palette + pixels


SEEDS = {
    "core_pal8.bmp": bmp(3, 2, 8, header=12, colors=0),
    "pal1.bmp": bmp(9, 2, 1),
    "pal4.bmp": bmp(5, 3, 4, colors=6),
    "pal8_v5.bmp": bmp(4, 2, 8, header=124, colors=16),
    "rgb24_topdown.bmp": bmp(3, 3, 24, top_down=True),
    "rgb32.bmp": bmp(2, 2, 32),
    "bitfields32.bmp": bmp(3, 2, 32, compression=BI_BITFIELDS),
    "bitfields32_v4.bmp": bmp(2, 3, 32, header=108, compression=BI_BITFIELDS, top_down=True),
    "empty.bmp": bmp(0, 0, 24),
}

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bmp")
for name, data in SEEDS.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
