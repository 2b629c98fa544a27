#!/usr/bin/env python3
"""Writes the example's own pictures as 24-bit BMP files (run it here to remake them):
Tiles.bmp, the panel's texture; GoRGB.bmp and GoAlpha.bmp, the colour and the coverage of a round
green button with a white arrow (255 in the coverage shows the colour, 0 leaves what lies beneath)."""
import math
import struct


def write_bmp(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b), y from the top."""
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + bytes(stride - len(row)))
    bits = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(bits), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    with open(name, "wb") as f:
        f.write(header + info + bits)


def tiles(x, y):
    # Square tiles of 16 pixels with a light joint, slightly warmer towards their centre.
    tx, ty = x % 16, y % 16
    if tx == 0 or ty == 0:
        return (236, 232, 222)
    d = abs(tx - 8) + abs(ty - 8)
    return (196 - d, 180 - d, 158 - d)


W, H, R = 64, 28, 13


def inside(x, y):
    """Coverage (0..1) of the pixel (x, y) by a rounded bar of radius R, sampled 4 x 4."""
    hits = 0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            cx = min(max(px, R + 1), W - R - 1)
            if math.hypot(px - cx, py - H / 2) <= R:
                hits += 1
    return hits / 16


def arrow(x, y):
    """Whether (x, y) lies in the white arrow in the middle of the button."""
    return 27 <= x <= 38 and abs(y + 0.5 - H / 2) <= (38 - x) * 0.55


def go_rgb(x, y):
    if arrow(x, y):
        return (255, 255, 255)
    light = 1 - y / H
    return (int(40 + 60 * light), int(140 + 100 * light), int(60 + 50 * light))


def go_alpha(x, y):
    a = int(round(255 * inside(x, y)))
    return (a, a, a)


write_bmp("Tiles.bmp", 48, 48, tiles)
write_bmp("GoRGB.bmp", W, H, go_rgb)
write_bmp("GoAlpha.bmp", W, H, go_alpha)
