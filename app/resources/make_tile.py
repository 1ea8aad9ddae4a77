"""Writes the 64 x 64 background tile: a 2-bit palette PNG in four greys.

The grain is value noise from a fixed seed, lightly blurred and wrapped at
the edges, so the tile repeats without seams and looks like fine paper.
"""
import random
import struct
import sys
import zlib

SIZE = 64
GREYS = [204, 213, 209, 218]  # palette order as the program expects it
# Palette indices from darkest to lightest, so a brighter grain picks a lighter grey.
BY_BRIGHTNESS = sorted(range(4), key=lambda i: GREYS[i])


def grain():
    rng = random.Random(1987)
    noise = [[rng.random() for _ in range(SIZE)] for _ in range(SIZE)]
    out = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            total = 2 * noise[y][x]
            total += noise[y][(x + 1) % SIZE] + noise[(y + 1) % SIZE][x]
            row.append(total / 4 + rng.random() * 0.35)
        out.append(row)
    return out


def indices(values):
    flat = sorted(v for row in values for v in row)
    cuts = [flat[len(flat) * k // 4] for k in (1, 2, 3)]
    return [[BY_BRIGHTNESS[sum(v >= c for c in cuts)] for v in row] for row in values]


def chunk(name, data):
    body = name + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(rows):
    raw = b""
    for row in rows:
        packed = bytes(
            (row[i] << 6) | (row[i + 1] << 4) | (row[i + 2] << 2) | row[i + 3]
            for i in range(0, SIZE, 4))
        raw += b"\x00" + packed
    palette = b"".join(bytes([g, g, g]) for g in GREYS)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 2, 3, 0, 0, 0))
            + chunk(b"PLTE", palette)
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(png(indices(grain())))
