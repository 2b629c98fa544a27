#!/usr/bin/env python3
"""Writes the seeds of fuzz_raster's panel case (tests/fuzz/corpus/raster/panel_*.bin).

FuzzedDataProvider takes integers from the end of the input, a byte at a time for each 8 bits of
the range, so a seed is the values in the order the target asks for them, each as its bytes,
the whole reversed. The case numbers and ranges are those of FuzzPanelFace in fuzz_raster.cpp.
"""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "raster")


def value(v, lo, hi):
    """The bytes (in the order they are taken) that make ConsumeIntegralInRange(lo, hi) give v."""
    span, n = hi - lo, v - lo
    count = 0
    while count < 8 and (span >> (8 * count)) > 0:
        count += 1
    return [(n >> (8 * (count - 1 - k))) & 0xFF for k in range(count)]


def seed(name, large, w, h, bevel_kind, bevel_value, tile):
    side = 300 if large else 100
    taken = value(6, 0, 7) + value(0 if large else 1, 0, 7) + value(w, 1, side)
    taken += value(h, 1, side) + value(bevel_kind, 0, 3)
    half = min(w, h) // 2
    if bevel_kind == 0:
        taken += value(bevel_value, 0, 8)
    elif bevel_kind == 1:
        taken += value(min(2, max(-2, bevel_value - half)), -2, 2)
    else:
        taken += value(bevel_value, 0, 8 if large else max(w, h) + 4)
    tw, th = tile
    taken += value(tw, 0, 12) + value(th, 0, 12)
    taken += [(x * 37 + 11) & 0xFF for x in range(tw * th * 3)]
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes(reversed(taken)))


os.makedirs(HERE, exist_ok=True)
seed("panel_thin_bands.bin", True, 291, 200, 0, 3, (5, 4))    # four bands and a part
seed("panel_large_bevel.bin", True, 300, 250, 1, 125, (4, 4))  # 40 rings over four bands
seed("panel_half_thin.bin", False, 100, 90, 1, 44, (7, 3))     # just under half: never meet
seed("panel_half_wide.bin", False, 100, 90, 1, 45, (7, 3))     # half: the rings meet
seed("panel_past_sides.bin", False, 90, 50, 2, 94, (0, 0))     # wider than the panel, no tile
