#include "png/shrink/clear_colour.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace tavlo {

namespace {

constexpr uint8_t kPalette = 3, kGreyAlpha = 4, kRgba = 6;

enum class Fill { Black, Neighbour };

// Where a pixel's colour samples end and its alpha sample begins, in bytes.
struct PixelLayout {
    size_t ColourBytes;
    size_t PixelBytes;
};

PixelLayout LayoutOf(const RawFormat& f) {
    const size_t sampleBytes = f.BitDepth / 8u;
    const size_t colours = f.ColourType == kRgba ? 3 : 1;
    return {colours * sampleBytes, (colours + 1) * sampleBytes};
}

bool IsClear(const uint8_t* pixel, const PixelLayout& layout) {
    return std::all_of(pixel + layout.ColourBytes, pixel + layout.PixelBytes,
                       [](uint8_t b) { return b == 0; });
}

// The colour that a clear pixel at (x, y) takes; its neighbours before it
// have theirs already.
const uint8_t* FillColour(const RawPicture& picture, uint32_t x, uint32_t y,
                          const PixelLayout& layout, Fill fill) {
    static const uint8_t kBlack[8] = {};
    if (fill == Fill::Black || (x == 0 && y == 0)) return kBlack;
    if (x > 0) return picture.Row(y) + (x - 1) * layout.PixelBytes;
    return picture.Row(y - 1);
}

// Nothing when no pixel is clear.
std::optional<RawPicture> FilledChannel(const RawPicture& picture, Fill fill) {
    const PixelLayout layout = LayoutOf(picture.Format);
    RawPicture filled = picture;
    bool anyClear = false;
    for (uint32_t y = 0; y < picture.Format.Height; ++y) {
        uint8_t* row = filled.Row(y);
        for (uint32_t x = 0; x < picture.Format.Width; ++x) {
            uint8_t* pixel = row + size_t(x) * layout.PixelBytes;
            if (!IsClear(pixel, layout)) continue;
            anyClear = true;
            std::memcpy(pixel, FillColour(filled, x, y, layout, fill), layout.ColourBytes);
        }
    }
    if (!anyClear) return std::nullopt;
    return filled;
}

std::optional<RawPicture> BlackClearEntries(const RawPicture& picture) {
    RawPicture filled = picture;
    RawFormat& f = filled.Format;
    bool anyClear = false;
    for (size_t entry = 0; entry < f.Transparency.size() && 3 * entry + 3 <= f.Palette.size();
         ++entry) {
        if (f.Transparency[entry] != 0) continue;
        anyClear = true;
        std::fill_n(f.Palette.begin() + ptrdiff_t(3 * entry), 3, uint8_t(0));
    }
    if (!anyClear) return std::nullopt;
    return filled;
}

}  // namespace

std::vector<RawPicture> ClearColourChoices(const RawPicture& picture) {
    const uint8_t type = picture.Format.ColourType;
    if (type == kPalette) {
        std::optional<RawPicture> black = BlackClearEntries(picture);
        if (!black) return {};
        return {std::move(*black)};
    }
    if (type != kGreyAlpha && type != kRgba) return {};
    std::optional<RawPicture> black = FilledChannel(picture, Fill::Black);
    if (!black) return {};
    std::vector<RawPicture> choices;
    choices.push_back(std::move(*black));
    RawPicture neighbour = *FilledChannel(picture, Fill::Neighbour);
    if (neighbour.Rows != choices.front().Rows) choices.push_back(std::move(neighbour));
    return choices;
}

}  // namespace tavlo
