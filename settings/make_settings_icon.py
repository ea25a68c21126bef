#!/usr/bin/env python3
"""Draws the settings tool's icon (settings.png): three sliders on a blue tile."""
import struct
import sys
import zlib

SIZE = 48
TILE = (40, 90, 160, 255)
EDGE = (20, 50, 100, 255)
TRACK = (225, 232, 240, 255)
KNOB = (250, 190, 40, 255)
CLEAR = (0, 0, 0, 0)
SLIDERS = ((13, 30), (24, 14), (35, 24))  # (row, knob column)


def inside_rounded_square(x, y, margin, radius):
    low, high = margin + radius, SIZE - 1 - margin - radius
    dx = max(low - x, 0, x - high)
    dy = max(low - y, 0, y - high)
    return dx * dx + dy * dy <= radius * radius


def pixel(x, y):
    if not inside_rounded_square(x, y, 1, 8):
        return CLEAR
    if not inside_rounded_square(x, y, 3, 6):
        return EDGE
    for row, knob in SLIDERS:
        if abs(x - knob) <= 3 and abs(y - row) <= 4:
            return KNOB
        if 9 <= x <= SIZE - 10 and abs(y - row) <= 1:
            return TRACK
    return TILE


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png():
    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "settings.png", "wb") as out:
        out.write(png())
