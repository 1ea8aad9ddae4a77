#!/usr/bin/env python3
"""Writes a picture that is small on disk and huge when held: 16384 x 16384
8-bit grey, stripes and flat rows, a few megabytes of PNG.

Usage: make_big_grey.py OUT.png"""
import struct
import sys
import zlib


def chunk(name, data):
    return struct.pack(">I", len(data)) + name + data + struct.pack(">I", zlib.crc32(name + data))


side = 16384
deflate = zlib.compressobj(9)
stripes = b"\0" + bytes((x // 64) % 256 for x in range(side))
flat = b"\2" + bytes(side)
data = b"".join(deflate.compress(stripes if y % 2 else flat) for y in range(side)) + deflate.flush()
header = struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0)
idat = b"".join(chunk(b"IDAT", data[i:i + 65536]) for i in range(0, len(data), 65536))
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + idat + chunk(b"IEND", b""))
