#pragma once

// Small picture files made in code, and a scratch folder, for the tests of
// the smallest-files mode.

#include "app/scratch_folder.h"
#include "gif/gif_test_support.h"
#include "platform/memory_stream.h"
#include "png/codec/raw_picture.h"

namespace tavlo::test {

// A 32 x 32 RGB gradient stored without compression (level 0, filter None):
// any real encoder makes it smaller.
inline RawPicture Gradient() {
    RawPicture picture;
    picture.Format = {32, 32, 8, 2, 0, {}, {}};
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            picture.Rows.insert(picture.Rows.end(), {uint8_t(x * 8), uint8_t(y * 8), 100});
        }
    }
    return picture;
}

inline Bytes PngOf(const RawPicture& picture, int level) {
    MemoryStream out;
    WriteRawPicture(picture, RawEncoding{kFilterNone, level}, out);
    return out.Bytes();
}

inline Bytes StoredPng() {
    return PngOf(Gradient(), 0);
}

// The stored PNG with a wrong CRC on its header chunk.
inline Bytes DamagedPng() {
    Bytes bytes = StoredPng();
    bytes[8 + 4 + 4 + 13] ^= 0x55;
    return bytes;
}

// The gradient as a 24-bit bottom-up BMP file.
inline Bytes GradientBmp() {
    const RawPicture picture = Gradient();
    const uint32_t width = picture.Format.Width, height = picture.Format.Height;
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + stride * height;
    Bytes bmp{'B', 'M'};
    const auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp.push_back(uint8_t(v >> (8 * i)));
    };
    const auto le16 = [&](uint16_t v) { bmp.insert(bmp.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    le32(size), le32(0), le32(54);
    le32(40), le32(width), le32(height), le16(1), le16(24), le32(0), le32(stride * height);
    le32(2835), le32(2835), le32(0), le32(0);
    for (uint32_t y = height; y-- > 0;) {
        const uint8_t* row = picture.Row(y);
        for (uint32_t x = 0; x < width; ++x) {
            bmp.insert(bmp.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        }
        bmp.resize(bmp.size() + stride - width * 3);
    }
    return bmp;
}

// A 2 x 2 GIF of global colours 0, 1, 2, 3, where colour 1 is transparent
// when transparent is set.
inline Bytes SmallGif(bool transparent) {
    GifBuilder gif;
    gif.Screen("89a", 2, 2, 2);
    if (transparent) gif.GraphicControl(0x01, 0, 1);
    gif.Image(2, 2, LiteralData({0, 1, 2, 3})).Raw({';'});
    return gif.Bytes();
}

}  // namespace tavlo::test
