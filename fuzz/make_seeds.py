#!/usr/bin/env python3
"""Writes the hand-made starting files of the GIF and BMP fuzz targets.

Each file shows the fuzzer one feature of its format (a header variant, a
depth, a compression, an extension), small enough to mutate quickly. Run it
once into an empty folder and merge the result into fuzz/corpus/<target>/
with -merge=1; the committed corpus is what the fuzzers kept from there.

Usage: fuzz/make_seeds.py OUT_DIR
"""

import os
import struct
import sys


# ---------------------------------------------------------------- GIF

def lzw_encode(indices, min_code_size):
    """A plain GIF LZW encoder: variable code width, clear when the table fills."""
    clear = 1 << min_code_size
    end = clear + 1
    out_bits = []

    def emit(code, width):
        for i in range(width):
            out_bits.append((code >> i) & 1)

    def reset():
        return {(i,): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, width = reset()
    emit(clear, width)
    prefix = ()
    for index in indices:
        candidate = prefix + (index,)
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix], width)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table, next_code, width = reset()
        prefix = (index,)
    if prefix:
        emit(table[prefix], width)
    emit(end, width)
    data = bytearray()
    for i in range(0, len(out_bits), 8):
        byte = 0
        for j, bit in enumerate(out_bits[i:i + 8]):
            byte |= bit << j
        data.append(byte)
    return bytes(data)


def sub_blocks(data, block=255):
    out = bytearray()
    for i in range(0, len(data), block):
        piece = data[i:i + block]
        out.append(len(piece))
        out += piece
    out.append(0)
    return bytes(out)


def palette(bits):
    count = 1 << bits
    return bytes(((i * 37) & 255, (i * 91) & 255, (i * 173) & 255)[k] for i in range(count) for k in range(3))


def gif_image(width, height, bits, indices, local_bits=None, interlaced=False, left=0, top=0, block=255):
    flags = 0x40 if interlaced else 0
    table = b""
    if local_bits:
        flags |= 0x80 | (local_bits - 1)
        table = palette(local_bits)
    min_code = max(2, local_bits or bits)
    data = lzw_encode(indices, min_code)
    return b"," + struct.pack("<HHHHB", left, top, width, height, flags) + table + bytes([min_code]) + sub_blocks(data, block)


def gif(width, height, bits, body, version=b"89a", background=0, global_table=True):
    flags = (0x80 | 0x70 | (bits - 1)) if global_table else 0x70
    head = b"GIF" + version + struct.pack("<HHBBB", width, height, flags, background, 0)
    return head + (palette(bits) if global_table else b"") + body + b";"


def graphic_control(transparent_index=None, delay=10, disposal=1):
    flags = (disposal << 2) | (1 if transparent_index is not None else 0)
    return b"!\xf9\x04" + struct.pack("<BHB", flags, delay, transparent_index or 0) + b"\x00"


def netscape(loops):
    return b"!\xff\x0bNETSCAPE2.0\x03\x01" + struct.pack("<H", loops) + b"\x00"


def comment(text):
    return b"!\xfe" + sub_blocks(text)


def plain_text():
    return b"!\x01\x0c" + bytes(12) + sub_blocks(b"hello")


def gif_seeds():
    ramp = lambda w, h, n: [(x + y) % n for y in range(h) for x in range(w)]
    seeds = {
        "one_bit.gif": gif(3, 2, 1, gif_image(3, 2, 1, [1, 0, 1, 0, 1, 1])),
        "four_bit_87a.gif": gif(9, 5, 4, gif_image(9, 5, 4, ramp(9, 5, 16)), version=b"87a"),
        "eight_bit_runs.gif": gif(40, 30, 8, gif_image(40, 30, 8, [(y // 3) * 7 % 256 for y in range(30) for _ in range(40)])),
        "interlaced.gif": gif(7, 11, 3, gif_image(7, 11, 3, ramp(7, 11, 8), interlaced=True)),
        "local_table.gif": gif(6, 4, 2, gif_image(6, 4, 2, ramp(6, 4, 32), local_bits=5)),
        "no_tables.gif": gif(4, 4, 1, gif_image(4, 4, 2, ramp(4, 4, 4)), global_table=False),
        "extensions.gif": gif(5, 5, 2, netscape(3) + comment(b"made for fuzzing") + graphic_control(2, 25, 2)
                              + gif_image(5, 5, 2, ramp(5, 5, 4))
                              + graphic_control(None) + plain_text() + gif_image(5, 5, 2, ramp(5, 5, 3), left=1, top=1)),
        "two_frames_small_blocks.gif": gif(8, 8, 4, gif_image(8, 8, 4, ramp(8, 8, 16), block=7)
                                           + b"\x00\x00" + gif_image(4, 4, 4, ramp(4, 4, 5), block=3)),
        "table_full.gif": gif(128, 96, 8, gif_image(128, 96, 8, [(x * y + x) % 256 for y in range(96) for x in range(128)])),
        "trailing_comment_only.gif": gif(2, 2, 1, comment(b"only a comment")),
    }
    return seeds


# ---------------------------------------------------------------- BMP

def bmp(info, table, pixels):
    offset = 14 + len(info) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + table + pixels


def info_header(width, height, bpp, compression=0, size=40, colors_used=0, masks=None):
    header = struct.pack("<IiiHHIIiiII", size, width, height, 1, bpp, compression, 0, 2835, 2835, colors_used, 0)
    extra = b""
    masks = tuple(masks or ()) + (0,) * (4 - len(masks or ()))
    if size >= 52:
        extra += struct.pack("<III", *masks[:3])
    if size >= 56:
        extra += struct.pack("<I", masks[3])
    extra += bytes(size - 40 - len(extra))
    return header + extra


def os2v2_header(width, height, bpp, compression=0, short=False):
    """The OS/2 2.x header: the info fields and fields of its own (64 bytes), or
    only up to the depth (16 bytes)."""
    if short:
        return struct.pack("<IiiHH", 16, width, height, 1, bpp)
    return struct.pack("<IiiHHIIiiII", 64, width, height, 1, bpp, compression, 0, 2835, 2835, 0, 0) + bytes(24)


def core_header(width, height, bpp):
    return struct.pack("<IHHHH", 12, width, height, 1, bpp)


def quad_table(count):
    return bytes(v for i in range(count) for v in ((i * 53) & 255, (i * 29) & 255, (i * 197) & 255, 0))


def rows(width, height, bpp, pixel):
    stride = ((width * bpp + 31) // 32) * 4
    out = bytearray()
    for y in range(height):
        row = bytearray(stride)
        bits = 0
        acc = 0
        at = 0
        for x in range(width):
            value = pixel(x, y)
            if bpp >= 8:
                row[at:at + bpp // 8] = value.to_bytes(bpp // 8, "little")
                at += bpp // 8
            else:
                acc = (acc << bpp) | value
                bits += bpp
                if bits == 8:
                    row[at] = acc
                    at += 1
                    acc = bits = 0
        if bits:
            row[at] = acc << (8 - bits)
        out += row
    return bytes(out)


def bmp_seeds():
    w, h = 7, 5
    seeds = {}
    for bpp in (1, 4, 8):
        n = 1 << bpp
        seeds[f"indexed_{bpp}.bmp"] = bmp(info_header(w, h, bpp), quad_table(n), rows(w, h, bpp, lambda x, y: (x + 3 * y) % n))
    seeds["indexed_8_short_table.bmp"] = bmp(info_header(w, h, 8, colors_used=6), quad_table(6), rows(w, h, 8, lambda x, y: (x * y) % 6))
    seeds["core_4.bmp"] = bmp(core_header(w, h, 4), quad_table(16)[: 16 * 3], rows(w, h, 4, lambda x, y: x ^ y))
    seeds["rgb_16.bmp"] = bmp(info_header(w, h, 16), b"", rows(w, h, 16, lambda x, y: (x * 1234 + y * 77) & 0x7FFF))
    seeds["bitfields_565.bmp"] = bmp(info_header(w, h, 16, compression=3), struct.pack("<III", 0xF800, 0x07E0, 0x001F),
                                     rows(w, h, 16, lambda x, y: (x * 4321 + y) & 0xFFFF))
    seeds["rgb_24_top_down.bmp"] = bmp(info_header(w, -h, 24), b"", rows(w, h, 24, lambda x, y: (x * 40) | (y * 50) << 8 | 0x800000))
    seeds["rgb_32.bmp"] = bmp(info_header(w, h, 32), b"", rows(w, h, 32, lambda x, y: x * 0x010203 + y * 0x302010))
    seeds["v4_bitfields_32.bmp"] = bmp(info_header(w, h, 32, compression=3, size=108, masks=(0xFF0000, 0xFF00, 0xFF)), b"",
                                       rows(w, h, 32, lambda x, y: x * 0x112233 + y))
    seeds["v5_8.bmp"] = bmp(info_header(w, h, 8, size=124), quad_table(256), rows(w, h, 8, lambda x, y: x * 30 + y))
    seeds["masks52_16.bmp"] = bmp(info_header(w, h, 16, compression=3, size=52, masks=(0x7C00, 0x03E0, 0x001F)), b"",
                                  rows(w, h, 16, lambda x, y: x * 999 + y * 3))
    # Run lengths: runs, absolute mode with padding, end of line, a delta and end of bitmap.
    rle8 = bytes([3, 5, 0, 3, 1, 2, 3, 0, 1, 9, 0, 0,  # row 0: run, absolute (odd, padded), run
                  7, 4, 0, 0,  # row 1
                  0, 2, 2, 1, 2, 8, 0, 0,  # delta right 2 and up 1, then a run
                  0, 1])
    seeds["rle8.bmp"] = bmp(info_header(w, h, 8, compression=1), quad_table(256), rle8)
    rle4 = bytes([5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 2, 0xAB, 0, 0, 7, 0xCD, 0, 1])
    seeds["rle4.bmp"] = bmp(info_header(w, h, 4, compression=2), quad_table(16), rle4)
    # Every row run-length coded at its padded width of 8, as ImageMagick writes it.
    padded = bytes([3, 1, 5, 2, 0, 0] * h + [0, 1])
    seeds["rle8_padded_rows.bmp"] = bmp(info_header(w, h, 8, compression=1), quad_table(256), padded)
    seeds["os2v2_8.bmp"] = bmp(os2v2_header(w, h, 8), quad_table(256), rows(w, h, 8, lambda x, y: x * 9 + y))
    seeds["os2v2_short_4.bmp"] = bmp(os2v2_header(w, h, 4, short=True), quad_table(16), rows(w, h, 4, lambda x, y: x ^ y))
    seeds["indexed_8_long_table.bmp"] = bmp(info_header(w, h, 8, colors_used=300), quad_table(300),
                                            rows(w, h, 8, lambda x, y: x * 31 + y))
    # Alpha bit fields: four masks after the info header or in the 56-byte one;
    # then masks that overlap, reach past the pixel or are cut short.
    argb = (0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    seeds["alpha_bitfields_1555.bmp"] = bmp(info_header(w, h, 16, compression=6),
                                            struct.pack("<IIII", 0x7C00, 0x03E0, 0x001F, 0x8000),
                                            rows(w, h, 16, lambda x, y: (x * 4321 + y * 99) & 0xFFFF))
    seeds["alpha_bitfields_8888.bmp"] = bmp(info_header(w, h, 32, compression=6), struct.pack("<IIII", *argb),
                                            rows(w, h, 32, lambda x, y: (x * 0x21436587 + y * 0x10203) & 0xFFFFFFFF))
    seeds["masks56_alpha_bitfields_32.bmp"] = bmp(info_header(w, h, 32, compression=6, size=56, masks=argb), b"",
                                                  rows(w, h, 32, lambda x, y: (x * 0x40000000 & 0xFFFFFFFF) | y * 0x30201))
    seeds["alpha_bitfields_alpha_over_red.bmp"] = bmp(info_header(w, h, 32, compression=6),
                                                      struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFFFF0000),
                                                      rows(w, h, 32, lambda x, y: (x * 0x31020304 + y) & 0xFFFFFFFF))
    seeds["alpha_bitfields_past_the_pixel_16.bmp"] = bmp(info_header(w, h, 16, compression=6),
                                                         struct.pack("<IIII", 0x7C00, 0x03E0, 0x001F, 0x18000),
                                                         rows(w, h, 16, lambda x, y: (x * 777 + y) & 0xFFFF))
    seeds["alpha_bitfields_masks_cut_short.bmp"] = seeds["alpha_bitfields_1555.bmp"][: 14 + 40 + 12]
    return seeds


def gif_lzw_seeds():
    """The image data of each GIF seed's first frame, behind the small header the
    decoder target reads: width - 1, height - 1, depth and interlace flag."""
    seeds = {}
    cases = [(3, 2, 1, False), (9, 5, 4, False), (40, 30, 8, False), (7, 11, 3, True), (6, 4, 5, False)]
    for width, height, bits, interlaced in cases:
        indices = [(x * 7 + y * 3) % (1 << bits) for y in range(height) for x in range(width)]
        data = bytes([max(2, bits)]) + sub_blocks(lzw_encode(indices, max(2, bits)), 31)
        header = bytes([(width - 1) & 63, (height - 1) & 63, bits | (0x80 if interlaced else 0)])
        seeds[f"frame_{width}x{height}_{bits}{'_interlaced' if interlaced else ''}"] = header + data
    runs = [0] * (64 * 64)
    seeds["table_full_64x64"] = bytes([63, 63, 2]) + bytes([2]) + sub_blocks(lzw_encode(runs, 2))
    return seeds


def main():
    out = sys.argv[1]
    for target, seeds in (("gif", gif_seeds()), ("gif_lzw", gif_lzw_seeds()), ("bmp", bmp_seeds())):
        os.makedirs(os.path.join(out, target), exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(out, target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
