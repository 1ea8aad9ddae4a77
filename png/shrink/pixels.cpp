#include "png/shrink/pixels.h"

#include <algorithm>

#include "png/codec/row_decoder.h"
#include "png/codec/samples.h"

namespace tavlo {

namespace {

constexpr uint8_t kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4;

bool RepeatsHighBytes(const uint8_t* bytes, uint64_t count) {
    for (uint64_t i = 0; i + 1 < count; i += 2) {
        if (bytes[i] != bytes[i + 1]) return false;
    }
    return true;
}

std::vector<uint8_t> HighBytes(const uint8_t* bytes, uint64_t count) {
    std::vector<uint8_t> high(count / 2);
    for (uint64_t i = 0; i < high.size(); ++i) high[i] = bytes[2 * i];
    return high;
}

// Scales a sample of depth bits to the full scale of T.
template <typename T>
T FullScale(uint32_t value, uint8_t depth) {
    const uint32_t top = (1u << (8 * sizeof(T))) - 1;
    return T(value * (top / ((1u << depth) - 1)));
}

// The colour a tRNS chunk makes transparent; a value beyond the depth
// matches no pixel, so it is no key at all.
template <typename T>
std::optional<Rgba<T>> KeyOf(const RawFormat& f) {
    const T top = T(~T(0));
    const std::vector<uint8_t>& t = f.Transparency;
    const uint32_t max = (1u << f.BitDepth) - 1;
    const size_t samples = f.ColourType == kGrey ? 1 : f.ColourType == kRgb ? 3 : 0;
    if (samples == 0 || t.size() < 2 * samples) return std::nullopt;
    uint32_t values[3] = {};
    for (size_t i = 0; i < samples; ++i) {
        values[i] = uint32_t(t[2 * i]) << 8 | t[2 * i + 1];
        if (values[i] > max) return std::nullopt;
    }
    if (samples == 1) values[1] = values[2] = values[0];
    return Rgba<T>{FullScale<T>(values[0], f.BitDepth), FullScale<T>(values[1], f.BitDepth),
                   FullScale<T>(values[2], f.BitDepth), top};
}

template <typename T>
Rgba<T> PixelAt(const RawFormat& f, const uint8_t* row, uint32_t x) {
    const uint8_t d = f.BitDepth;
    const T top = T(~T(0));
    const uint32_t samples = SamplesPerPixel(f.ColourType);
    auto at = [&](uint32_t s) {
        return FullScale<T>(SampleAt(row, uint64_t(x) * samples + s, d), d);
    };
    switch (f.ColourType) {
        case kGrey: {
            const T g = at(0);
            return {g, g, g, top};
        }
        case kRgb: return {at(0), at(1), at(2), top};
        case kGreyAlpha: {
            const T g = at(0);
            return {g, g, g, at(1)};
        }
        default: return {at(0), at(1), at(2), at(3)};
    }
}

}  // namespace

std::optional<RawPicture> EightBitsIfExact(const RawPicture& picture) {
    const RawFormat& f = picture.Format;
    if (f.BitDepth != 16 || !RepeatsHighBytes(picture.Rows.data(), picture.Rows.size()) ||
        !RepeatsHighBytes(f.Transparency.data(), f.Transparency.size())) {
        return std::nullopt;
    }
    RawPicture eight{f, HighBytes(picture.Rows.data(), picture.Rows.size())};
    eight.Format.BitDepth = 8;
    // A tRNS key keeps its two bytes per sample, now holding 8-bit values.
    for (size_t i = 0; i + 1 < eight.Format.Transparency.size(); i += 2)
        eight.Format.Transparency[i] = 0;
    return eight;
}

bool EveryPixelHasItsColour(const RawPicture& picture) {
    const RawFormat& f = picture.Format;
    if (f.ColourType != kPalette) return true;
    const size_t entries = f.Palette.size() / 3;
    for (uint32_t y = 0; y < f.Height; ++y) {
        const uint8_t* row = picture.Row(y);
        for (uint32_t x = 0; x < f.Width; ++x) {
            if (SampleAt(row, x, f.BitDepth) >= entries) return false;
        }
    }
    return true;
}

template <typename T>
PixelRows<T>::PixelRows(const RawPicture& picture)
    : picture_(picture), key_(KeyOf<T>(picture.Format)), row_(picture.Format.Width) {
    const RawFormat& f = picture.Format;
    if (f.ColourType != kPalette) return;
    palette_.assign(size_t(1) << f.BitDepth, Rgba<T>{0, 0, 0, T(~T(0))});
    for (size_t i = 0; i < std::min(palette_.size(), f.Palette.size() / 3); ++i) {
        const uint8_t alpha = i < f.Transparency.size() ? f.Transparency[i] : 255;
        palette_[i] = {T(f.Palette[3 * i] * (T(~T(0)) / 255)),
                       T(f.Palette[3 * i + 1] * (T(~T(0)) / 255)),
                       T(f.Palette[3 * i + 2] * (T(~T(0)) / 255)), T(alpha * (T(~T(0)) / 255))};
    }
}

template <typename T>
const Rgba<T>* PixelRows<T>::Row(uint32_t y) {
    const RawFormat& f = picture_.Format;
    const uint8_t* row = picture_.Row(y);
    for (uint32_t x = 0; x < f.Width; ++x) {
        if (!palette_.empty()) {
            row_[x] = palette_[SampleAt(row, x, f.BitDepth)];
            continue;
        }
        row_[x] = PixelAt<T>(f, row, x);
        if (key_ && row_[x] == *key_) row_[x].A = 0;
    }
    return row_.data();
}

template class PixelRows<uint8_t>;
template class PixelRows<uint16_t>;

}  // namespace tavlo
