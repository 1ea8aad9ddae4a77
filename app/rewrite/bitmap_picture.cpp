#include "app/rewrite/bitmap_picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/bitmap.h"
#include "png/codec/deflater.h"

namespace tavlo {

namespace {

constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kColourTypeRgba = 6;

// An ICC profile begins with a header of 128 bytes, which names the colour
// space of the data at byte 16.
constexpr size_t kProfileHeaderSize = 128;
constexpr size_t kDataColourSpaceAt = 16;
// The name an "iCCP" chunk gives its profile, followed by the zero that ends
// it and the compression method (0, zlib).
constexpr char kProfileName[] = "ICC profile";

class KeptCompressed : public CompressedSink {
  public:
    void Take(const uint8_t* bytes, size_t count) override {
        Bytes.insert(Bytes.end(), bytes, bytes + count);
    }
    std::vector<uint8_t> Bytes;
};

// The data of an "iCCP" chunk of the profile; empty when zlib refused.
std::vector<uint8_t> ProfileChunkData(const std::vector<uint8_t>& profile) {
    KeptCompressed compressed;
    compressed.Bytes.assign(kProfileName, kProfileName + sizeof(kProfileName));
    compressed.Bytes.push_back(0);
    ZlibDeflater deflater(compressed, 9);
    deflater.FeedWhole(profile.data(), profile.size());
    if (!deflater.Started()) return {};
    return std::move(compressed.Bytes);
}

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

// Each pixel's alpha, row by row; empty when the bitmap carries no alpha
// or every pixel's alpha is 0.
std::vector<uint8_t> AlphaOf(const Bitmap& bitmap) {
    const uint16_t bits = bitmap.BitsPerPixel();
    const uint32_t mask = bitmap.Masks().Alpha;
    if (mask == 0 || (bits != 16 && bits != 32)) return {};
    const uint32_t width = uint32_t(bitmap.Width());
    const uint32_t height = uint32_t(bitmap.Height() < 0 ? -bitmap.Height() : bitmap.Height());
    std::vector<uint8_t> alpha(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        RowToAlpha(bitmap.Row(int32_t(y)), int32_t(width), bits, mask, &alpha[size_t(y) * width]);
    const bool used = std::any_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a != 0; });
    return used ? alpha : std::vector<uint8_t>{};
}

}  // namespace

std::optional<RawPicture> PictureOfBitmap(const Bitmap& bitmap) {
    std::optional<RawPicture> picture = EmptyPicture(bitmap, kColourTypeRgb);
    if (picture) CopyColours(bitmap, *picture, [](uint32_t, uint32_t) { return uint8_t(255); });
    return picture;
}

std::optional<RawPicture> PictureOfBmp(Bitmap bitmap) {
    const std::vector<uint8_t> alpha = AlphaOf(bitmap);
    if (!bitmap.ConvertTo24Bits()) return std::nullopt;
    if (alpha.empty()) return PictureOfBitmap(bitmap);
    std::optional<RawPicture> picture = EmptyPicture(bitmap, kColourTypeRgba);
    if (!picture) return std::nullopt;
    const size_t width = picture->Format.Width;
    CopyColours(bitmap, *picture,
                [&](uint32_t x, uint32_t y) { return alpha[size_t(y) * width + x]; });
    return picture;
}

std::vector<FileChunk> ColorChunksOf(const Bitmap& bitmap) {
    const std::vector<uint8_t>& profile = bitmap.ColorProfile();
    if (profile.size() < kProfileHeaderSize ||
        std::memcmp(profile.data() + kDataColourSpaceAt, "RGB ", 4) != 0)
        return {};
    FileChunk chunk;
    std::memcpy(chunk.Name.data(), "iCCP", 4);
    chunk.Data = ProfileChunkData(profile);
    if (chunk.Data.empty()) return {};
    return {std::move(chunk)};
}

}  // namespace tavlo
