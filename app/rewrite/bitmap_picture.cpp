#include "app/rewrite/bitmap_picture.h"

#include "gif/frame_bitmap.h"
#include "gif/gif_frame.h"
#include "platform/bitmap.h"

namespace tavlo {

namespace {

constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kColourTypeRgba = 6;

std::optional<RawPicture> EmptyPicture(const Bitmap& bitmap, uint8_t colourType) {
    const uint16_t bitsPerPixel = colourType == kColourTypeRgba ? 32 : 24;
    if (bitmap.Empty() || bitmap.BitsPerPixel() != 24 || bitmap.Width() <= 0 ||
        bitmap.Height() == 0 || !BitmapSizeAllowed(bitmap.Width(), bitmap.Height(), bitsPerPixel)) {
        return std::nullopt;
    }
    RawPicture picture;
    picture.Format.Width = uint32_t(bitmap.Width());
    picture.Format.Height = uint32_t(bitmap.Height() < 0 ? -bitmap.Height() : bitmap.Height());
    picture.Format.BitDepth = 8;
    picture.Format.ColourType = colourType;
    picture.Rows.resize(picture.RowBytes() * picture.Format.Height);
    return picture;
}

// The bitmap's blue, green, red bytes as red, green, blue, with an alpha
// byte from alphaOf(x, y) for RGBA.
template <typename AlphaOf>
void CopyColours(const Bitmap& bitmap, RawPicture& picture, const AlphaOf& alphaOf) {
    const bool withAlpha = picture.Format.ColourType == kColourTypeRgba;
    for (uint32_t y = 0; y < picture.Format.Height; ++y) {
        const uint8_t* from = bitmap.Row(int32_t(y));
        uint8_t* to = picture.Row(y);
        for (uint32_t x = 0; x < picture.Format.Width; ++x, from += 3) {
            *to++ = from[2];
            *to++ = from[1];
            *to++ = from[0];
            if (withAlpha) *to++ = alphaOf(x, y);
        }
    }
}

// The colour index of a pixel of an indexed bitmap (1, 4 or 8 bits per
// pixel, the leftmost pixel in the highest bits).
uint8_t IndexAt(const Bitmap& indexed, uint32_t x, uint32_t y) {
    const uint32_t bits = indexed.BitsPerPixel();
    const uint8_t byte = indexed.Row(int32_t(y))[x * bits / 8];
    const uint32_t shift = 8 - bits - x * bits % 8;
    return uint8_t((byte >> shift) & ((1u << bits) - 1));
}

bool HasTransparentIndex(const GifFrame& frame) {
    return frame.TransparentIndex >= 0 && frame.TransparentColor != ColorNone;
}

}  // namespace

std::optional<RawPicture> PictureOfBitmap(const Bitmap& bitmap) {
    std::optional<RawPicture> picture = EmptyPicture(bitmap, kColourTypeRgb);
    if (picture) CopyColours(bitmap, *picture, [](uint32_t, uint32_t) { return uint8_t(255); });
    return picture;
}

std::optional<RawPicture> PictureOfGifFrame(GifFrame& frame) {
    const Bitmap* colours = frame.FrameBitmap();
    if (!colours) return std::nullopt;
    if (!HasTransparentIndex(frame)) return PictureOfBitmap(*colours);
    // The 24-bit bitmap no longer tells which pixels had the transparent
    // index; the indexed one, decoded from the same data, does.
    Bitmap indexed;
    bool damaged = false;
    if (!MakeIndexedFrameBitmap(frame, indexed, damaged)) return std::nullopt;
    std::optional<RawPicture> picture = EmptyPicture(*colours, kColourTypeRgba);
    if (!picture) return std::nullopt;
    const uint8_t transparent = uint8_t(frame.TransparentIndex);
    CopyColours(*colours, *picture, [&](uint32_t x, uint32_t y) {
        return uint8_t(IndexAt(indexed, x, y) == transparent ? 0 : 255);
    });
    return picture;
}

}  // namespace tavlo
