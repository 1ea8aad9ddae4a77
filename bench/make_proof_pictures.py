#!/usr/bin/env python3
"""Writes the pictures that show what reading a picture and proving its new
file cost beside the search itself:
  photo.gif       1600 x 1250 (2 MP), 256 colours, a still GIF
  interlaced.png  1600 x 1250 RGB, Adam7 interlaced
  noise16.png     1200 x 1200 RGB, 16 bits a sample of noise, whose low
                  bytes matter (the automatic mode must refuse it)

Usage: make_proof_pictures.py FOLDER"""
import os
import random
import struct
import sys
import zlib

WIDTH, HEIGHT = 1600, 1250


def chunk(name, data):
    return struct.pack(">I", len(data)) + name + data + struct.pack(">I", zlib.crc32(name + data))


def png(width, height, depth, colour_type, interlace, raw_rows):
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw_rows, 6)) + chunk(b"IEND", b""))


def photo_pixel(x, y, noise):
    """A smooth picture with a little grain, as a photo has."""
    return ((x * 255 // WIDTH + noise) % 256, (y * 255 // HEIGHT + noise) % 256,
            ((x + y) * 128 // (WIDTH + HEIGHT) + 64 + noise) % 256)


def photo(rng):
    return [[photo_pixel(x, y, rng.randrange(4)) for x in range(WIDTH)] for y in range(HEIGHT)]


def adam7_rows(pixels):
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
              (0, 1, 1, 2)]
    out = bytearray()
    for x0, y0, dx, dy in passes:
        if x0 >= WIDTH:
            continue
        for y in range(y0, HEIGHT, dy):
            out.append(0)
            for x in range(x0, WIDTH, dx):
                out.extend(pixels[y][x])
    return bytes(out)


def gif(pixels):
    """A GIF of 3-3-2 colours whose LZW codes are all literals, 9 bits each:
    a clear code before the dictionary would need 10."""
    palette = bytes(c for i in range(256) for c in ((i >> 5) * 36, ((i >> 2) & 7) * 36,
                                                    (i & 3) * 85))
    indexes = [(r >> 5) << 5 | (g >> 5) << 2 | b >> 6 for row in pixels for r, g, b in row]
    codes, bits, value, filled = [], 0, 0, 0
    for i, index in enumerate(indexes):
        if i % 250 == 0:
            codes.append(256)
        codes.append(index)
    codes.append(257)
    data = bytearray()
    for code in codes:
        value |= code << filled
        filled += 9
        while filled >= 8:
            data.append(value & 0xFF)
            value >>= 8
            filled -= 8
    if filled:
        data.append(value)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    screen = struct.pack("<HHBBB", WIDTH, HEIGHT, 0xF7, 0, 0)
    image = b"," + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0) + b"\x08" + blocks + b"\0"
    return b"GIF89a" + screen + palette + image + b";"


def noise16(rng):
    side = 1200
    rows = b"".join(b"\0" + rng.randbytes(side * 6) for _ in range(side))
    return png(side, side, 16, 2, 0, rows)


def main():
    folder = sys.argv[1]
    rng = random.Random(1)
    pixels = photo(rng)
    with open(os.path.join(folder, "photo.gif"), "wb") as out:
        out.write(gif(pixels))
    with open(os.path.join(folder, "interlaced.png"), "wb") as out:
        out.write(png(WIDTH, HEIGHT, 8, 2, 1, adam7_rows(pixels)))
    with open(os.path.join(folder, "noise16.png"), "wb") as out:
        out.write(noise16(rng))


main()
