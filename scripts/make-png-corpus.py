#!/usr/bin/env python3
"""Writes the PNG conformance corpus under tests/data/pngsuite.

Every picture is made here from scratch with the Python standard library
only: its own row filters, its own Adam7 pass walk, zlib for the compressed
stream. Beside each NAME.png goes NAME.txt with what a reader must make of
it:

    width W / height H / colour T / depth D / interlace I
    error E        the error code the load must end with (0: none)
    samples ...    every sample in PNG order (row by row, pixel by pixel,
                   channel by channel) at the file's own bit depth; only for
                   files that load without error

Names follow the classic PngSuite pattern: a series prefix, n or i for
sequential or interlaced, the colour type and the bit depth (basn0g01 is a
basic sequential 1-bit grey picture, basi3p02 an interlaced 2-bit palette
one). Files starting with x are damaged.

Usage: scripts/make-png-corpus.py [OUTPUT_DIR]
"""

import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
LETTER = {0: "g", 2: "c", 3: "p", 4: "a", 6: "a"}

# Adam7 passes as (start row, start column, row step, column step).
ADAM7 = [(0, 0, 8, 8), (0, 4, 8, 8), (4, 0, 8, 4), (0, 2, 4, 4),
         (2, 0, 4, 2), (0, 1, 2, 2), (1, 0, 2, 1)]

# Error codes of the PNG unit.
NO_ERROR = 0
INVALID_IHDR = 2
SIZE_EXCEEDS_RANGE = 3
UNKNOWN_COMPRESSION = 4
UNKNOWN_INTERLACE = 5
INVALID_PALETTE = 6
ZLIB_ERROR = 8
INVALID_HEADER = 9
UNEXPECTED_END = 10
IHDR_NOT_FIRST = 11
UNKNOWN_CRITICAL = 12
NO_IMAGE_DATA = 13


def chunk(name, data):
    body = name + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def ihdr(width, height, depth, colour, interlace=0, compression=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour,
                                      compression, 0, interlace))


class Picture:
    """Samples of a picture, sample[y][x] a tuple of channel values."""

    def __init__(self, width, height, colour, depth, seed=0):
        self.width, self.height = width, height
        self.colour, self.depth = colour, depth
        limit = 1 << depth
        if colour == 3:
            limit = min(limit, palette_size(depth))
        self.samples = [[tuple(sample_value(x, y, c, seed, limit)
                               for c in range(CHANNELS[colour]))
                         for x in range(width)] for y in range(height)]

    def flat_samples(self):
        return [v for row in self.samples for pixel in row for v in pixel]


def palette_size(depth):
    return min(1 << depth, 256)


def sample_value(x, y, c, seed, limit):
    # A gradient with a little noise in it: filters and zlib get both smooth
    # runs and surprises, and 16-bit samples get low bytes that must be dropped.
    smooth = (x * 7 + y * 5 + c * 11 + seed * 3) * (limit // 16 or 1)
    noise = ((x * 131 + y * 71 + c * 29 + seed * 17) ^ (x * y * 13)) % 7
    return (smooth + noise * (limit // 8 or 1)) % limit


def pack_row(pixels, depth):
    """PNG bytes of one row: big-endian samples, sub-byte ones packed from the top bit."""
    values = [v for pixel in pixels for v in pixel]
    if depth == 16:
        return b"".join(struct.pack(">H", v) for v in values)
    if depth == 8:
        return bytes(values)
    out, bits, current = bytearray(), 0, 0
    for v in values:
        current = (current << depth) | v
        bits += depth
        if bits == 8:
            out.append(current)
            bits, current = 0, 0
    if bits:
        out.append(current << (8 - bits))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, raw, prev, bpp):
    out = bytearray(len(raw))
    for i, x in enumerate(raw):
        a = raw[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        prediction = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out[i] = (x - prediction) & 0xFF
    return bytes([kind]) + bytes(out)


def bytes_per_pixel(picture):
    return max(1, CHANNELS[picture.colour] * picture.depth // 8)


def filtered_rows(rows, bpp, filters, counter):
    """Filters each row with the next filter type of the cycle."""
    out = bytearray()
    prev = bytes(len(rows[0])) if rows else b""
    for raw in rows:
        out += filter_row(filters[counter[0] % len(filters)], raw, prev, bpp)
        counter[0] += 1
        prev = raw
    return out


def image_data(picture, interlace, filters):
    bpp = bytes_per_pixel(picture)
    counter = [0]
    if not interlace:
        rows = [pack_row(r, picture.depth) for r in picture.samples]
        return bytes(filtered_rows(rows, bpp, filters, counter))
    out = bytearray()
    for start_row, start_col, row_step, col_step in ADAM7:
        if start_col >= picture.width:
            continue
        rows = [pack_row(picture.samples[y][start_col::col_step], picture.depth)
                for y in range(start_row, picture.height, row_step)]
        out += filtered_rows(rows, bpp, filters, counter)
    return bytes(out)


def palette_chunk(depth):
    entries = palette_size(depth)
    return chunk(b"PLTE", bytes(v for i in range(entries)
                                for v in ((i * 37) % 256, (i * 91) % 256, (255 - i) % 256)))


class Entry:
    def __init__(self, name, picture, interlace, data, error=NO_ERROR):
        self.name, self.picture, self.interlace = name, picture, interlace
        self.data, self.error = data, error


def build(picture, interlace=0, filters=(0, 1, 2, 3, 4), idat_pieces=1, extra=b"",
          empty_idats=False, level=9):
    """The bytes of a well-formed file: IHDR, extra chunks, PLTE, IDATs, IEND."""
    compressed = zlib.compress(image_data(picture, interlace, filters), level)
    out = SIGNATURE + ihdr(picture.width, picture.height, picture.depth, picture.colour, interlace)
    out += extra
    if picture.colour == 3:
        out += palette_chunk(picture.depth)
    out += idat_chunks(compressed, idat_pieces, empty_idats)
    return out + chunk(b"IEND", b"")


def idat_chunks(compressed, pieces, empty_between):
    if pieces == 0:  # one byte per chunk
        parts = [compressed[i:i + 1] for i in range(len(compressed))]
    else:
        size = -(-len(compressed) // pieces)
        parts = [compressed[i:i + size] for i in range(0, len(compressed), size)]
    out = b""
    for part in parts:
        if empty_between:
            out += chunk(b"IDAT", b"")
        out += chunk(b"IDAT", part)
    if empty_between:
        out += chunk(b"IDAT", b"")
    return out


def series_name(prefix, interlace, colour, depth):
    return "%s%s%d%s%02d" % (prefix, "i" if interlace else "n", colour, LETTER[colour], depth)


COMBINATIONS = [(0, 1), (0, 2), (0, 4), (0, 8), (0, 16), (2, 8), (2, 16), (3, 1), (3, 2),
                (3, 4), (3, 8), (4, 8), (4, 16), (6, 8), (6, 16)]


def basic_entries():
    for interlace in (0, 1):
        for colour, depth in COMBINATIONS:
            picture = Picture(32, 32, colour, depth)
            yield Entry(series_name("bas", interlace, colour, depth), picture, interlace,
                        build(picture, interlace))


def size_entries():
    # Square sizes that leave Adam7 passes empty, and narrow or low pictures.
    shapes = [(1, 1), (2, 2), (3, 3), (4, 4), (5, 5), (6, 6), (7, 7), (8, 8), (9, 9), (13, 13)]
    kinds = [(0, 1), (3, 2), (0, 4), (2, 8), (4, 16), (6, 8), (3, 1), (0, 16), (6, 16), (0, 2)]
    for (width, height), (colour, depth) in zip(shapes, kinds):
        for interlace in (0, 1):
            picture = Picture(width, height, colour, depth, seed=width)
            yield Entry(series_name("s%02d" % width, interlace, colour, depth), picture,
                        interlace, build(picture, interlace))
    for width, height, colour, depth, prefix in [(3, 2, 0, 1, "w32"), (7, 1, 2, 16, "w71"),
                                                 (1, 7, 4, 8, "h17"), (2, 9, 3, 4, "h29"),
                                                 (33, 3, 0, 2, "w33"), (17, 5, 6, 8, "w17")]:
        for interlace in (0, 1):
            picture = Picture(width, height, colour, depth, seed=width + height)
            yield Entry(series_name(prefix, interlace, colour, depth), picture, interlace,
                        build(picture, interlace))


def filter_entries():
    for colour, depth in [(0, 8), (2, 8), (6, 16), (0, 1)]:
        for kind in range(5):
            picture = Picture(16, 16, colour, depth, seed=kind)
            yield Entry("f%02dn%d%s%02d" % (kind, colour, LETTER[colour], depth), picture, 0,
                        build(picture, 0, filters=(kind,)))
    picture = Picture(16, 16, 0, 4, seed=9)
    yield Entry("f99n0g04", picture, 0, build(picture, 0, filters=(4, 0, 3, 1, 2)))
    picture = Picture(16, 16, 2, 8, seed=9)
    yield Entry("f99i2c08", picture, 1, build(picture, 1, filters=(3, 4, 2, 1, 0)))


def chunking_entries():
    for pieces, label in [(1, "oi1"), (2, "oi2"), (4, "oi4"), (0, "oi9")]:
        for colour, depth in [(0, 16), (2, 16)]:
            picture = Picture(16, 16, colour, depth, seed=pieces)
            yield Entry(series_name(label, 0, colour, depth), picture, 0,
                        build(picture, 0, idat_pieces=pieces))
    for interlace in (0, 1):
        picture = Picture(16, 16, 2, 8, seed=5)
        yield Entry(series_name("ozz", interlace, 2, 8), picture, interlace,
                    build(picture, interlace, idat_pieces=3, empty_idats=True))


def ancillary_entries():
    for gamma, colour, depth in [(100000, 2, 8), (250000, 2, 16), (50000, 0, 8), (45455, 6, 8)]:
        picture = Picture(16, 16, colour, depth, seed=gamma % 7)
        gama = chunk(b"gAMA", struct.pack(">I", gamma))
        yield Entry(series_name("g%02d" % (gamma // 10000), 0, colour, depth), picture, 0,
                    build(picture, 0, extra=gama))
    picture = Picture(32, 32, 3, 8, seed=3)
    trns = chunk(b"tRNS", bytes(range(0, 256, 4)))
    yield Entry("tbbn3p08", picture, 0, build(picture, 0, extra=trns))
    picture = Picture(32, 32, 2, 8, seed=4)
    yield Entry("tbrn2c08", picture, 0,
                build(picture, 0, extra=chunk(b"tRNS", struct.pack(">HHH", 1, 2, 3))))


def damaged(name, data, error, picture=None):
    """A damaged file; picture (the samples it still decodes to) only when it loads."""
    return Entry(name, picture or Picture(0, 0, 0, 8), 0, data, error)


def replace_ihdr(data, **fields):
    width, height, depth, colour, compression, filter_method, interlace = struct.unpack(
        ">IIBBBBB", data[16:29])
    values = dict(width=width, height=height, depth=depth, colour=colour,
                  compression=compression, interlace=interlace)
    values.update(fields)
    return (data[:8] + ihdr(values["width"], values["height"], values["depth"],
                            values["colour"], values["interlace"], values["compression"])
            + data[33:])


def damaged_entries():
    picture = Picture(32, 32, 0, 1)
    good = build(picture)
    for index, label in [(0, "xs1"), (1, "xs2"), (4, "xs4"), (7, "xs7")]:
        broken = bytearray(good)
        broken[index] ^= 0x20
        yield damaged(label + "n0g01", bytes(broken), INVALID_HEADER)
    grey4 = build(Picture(32, 32, 0, 4))
    yield damaged("xcrn0g04", grey4.replace(b"\r\n", b"\r\r\n", 1), INVALID_HEADER)
    yield damaged("xlfn0g04", grey4.replace(b"\n", b"\r\n", 1), INVALID_HEADER)

    grey8 = Picture(32, 32, 0, 8)
    good8 = build(grey8)
    # A wrong CRC is accepted: the application never asks for strict checking.
    bad_ihdr_crc = bytearray(good8)
    bad_ihdr_crc[29] ^= 0xFF
    yield damaged("xhdn0g08", bytes(bad_ihdr_crc), NO_ERROR, grey8)
    bad_idat_crc = bytearray(good)
    bad_idat_crc[-13] ^= 0xFF
    yield damaged("xcsn0g01", bytes(bad_idat_crc), NO_ERROR, picture)

    rgb = build(Picture(32, 32, 2, 8))
    yield damaged("xc1n0g08", replace_ihdr(good8, colour=1), INVALID_IHDR)
    yield damaged("xc9n2c08", replace_ihdr(rgb, colour=9), INVALID_IHDR)
    yield damaged("xd0n2c08", replace_ihdr(rgb, depth=0), INVALID_IHDR)
    yield damaged("xd3n2c08", replace_ihdr(rgb, depth=3), INVALID_IHDR)
    yield damaged("xd9n2c08", replace_ihdr(rgb, depth=99), INVALID_IHDR)
    yield damaged("xi2n0g08", replace_ihdr(good8, interlace=2), UNKNOWN_INTERLACE)
    yield damaged("xcmn0g08", replace_ihdr(good8, compression=1), UNKNOWN_COMPRESSION)
    yield damaged("xszn0g08", replace_ihdr(good8, width=65536), SIZE_EXCEEDS_RANGE)

    header8 = SIGNATURE + ihdr(32, 32, 8, 0)
    yield damaged("xdtn0g08", header8 + chunk(b"IEND", b""), NO_IMAGE_DATA)
    rows8 = image_data(grey8, 0, (0, 1, 2, 3, 4))
    compressed8 = zlib.compress(rows8, 9)
    yield damaged("xmin0g08", SIGNATURE + chunk(b"IDAT", compressed8) + ihdr(32, 32, 8, 0)
                  + chunk(b"IEND", b""), IHDR_NOT_FIRST)
    # Cut off in the middle of the image data.
    yield damaged("xtrn0g08", header8 + chunk(b"IDAT", compressed8)[:len(compressed8) // 2],
                  UNEXPECTED_END)
    # Not a zlib stream at all.
    garbage = bytes((i * 73 + 41) % 256 for i in range(200))
    yield damaged("xzgn0g08", header8 + chunk(b"IDAT", garbage) + chunk(b"IEND", b""), ZLIB_ERROR)
    # A complete zlib stream of half the rows, followed by more bytes in the same chunk.
    half = zlib.compress(rows8[:len(rows8) // 2], 9)
    yield damaged("xzsn0g08", header8 + chunk(b"IDAT", half + garbage) + chunk(b"IEND", b""),
                  ZLIB_ERROR)
    # The image data ends, and "IEND" comes, before the picture is complete:
    # the decoder stops at "IEND" and the file ends behind its CRC.
    yield damaged("xien0g08", header8 + chunk(b"IDAT", half) + chunk(b"IEND", b""),
                  UNEXPECTED_END)
    # A zlib stream that asks for a preset dictionary.
    dictionary = zlib.compressobj(9, zlib.DEFLATED, 15, 8, zlib.Z_DEFAULT_STRATEGY, b"grey")
    preset = dictionary.compress(rows8) + dictionary.flush()
    yield damaged("xpdn0g08", header8 + chunk(b"IDAT", preset) + chunk(b"IEND", b""), ZLIB_ERROR)
    # A length far beyond the file: the data that is there still decodes.
    long_idat = bytearray(chunk(b"IDAT", compressed8))
    long_idat[0:4] = struct.pack(">I", 0x7FFFFFF0)
    yield damaged("xlnn0g08", header8 + bytes(long_idat) + chunk(b"IEND", b""), UNEXPECTED_END)

    palette = Picture(32, 32, 3, 4)
    good_palette = build(palette)
    plte = palette_chunk(4)
    short_plte = chunk(b"PLTE", plte[8:-5])
    yield damaged("xpln3p04", good_palette.replace(plte, short_plte), INVALID_PALETTE)
    yield damaged("x2pn3p04", good_palette.replace(plte, plte + plte), UNKNOWN_CRITICAL)


def write_entry(directory, entry):
    with open(os.path.join(directory, entry.name + ".png"), "wb") as f:
        f.write(entry.data)
    p = entry.picture
    lines = ["width %d" % p.width, "height %d" % p.height, "colour %d" % p.colour,
             "depth %d" % p.depth, "interlace %d" % entry.interlace, "error %d" % entry.error]
    if entry.error == NO_ERROR:
        lines.append("samples " + " ".join(str(v) for v in p.flat_samples()))
    with open(os.path.join(directory, entry.name + ".txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tests", "data",
                                                                     "pngsuite")
    os.makedirs(directory, exist_ok=True)
    entries = [*basic_entries(), *size_entries(), *filter_entries(), *chunking_entries(),
               *ancillary_entries(), *damaged_entries()]
    names = [e.name for e in entries]
    assert len(names) == len(set(names)), "duplicate names"
    for entry in entries:
        write_entry(directory, entry)
    print("%d files in %s" % (len(entries), directory))


if __name__ == "__main__":
    main()
