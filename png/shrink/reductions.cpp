#include "png/shrink/reductions.h"

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>

#include "png/codec/row_decoder.h"
#include "png/codec/samples.h"
#include "png/shrink/pixels.h"

namespace tavlo {

namespace {

constexpr uint8_t kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6;

// How a picture's alpha can be stored.
enum class Alpha { Opaque, Key, Channel };

template <typename T>
struct Traits {
    bool Grey = true;
    Alpha Kind = Alpha::Opaque;
    Rgba<T> Key{};  // the one colour of the transparent pixels, for Alpha::Key
};

// A colour key needs every pixel either opaque or fully transparent, every
// transparent pixel of the one colour, and no opaque pixel of that colour.
template <typename T>
bool KeyHolds(const Pixels<T>& pixels, const Rgba<T>& key) {
    const T top = T(~T(0));
    for (const Rgba<T>& p : pixels.At) {
        const bool keyColour = p.R == key.R && p.G == key.G && p.B == key.B;
        if (p.A == 0 ? !keyColour : (p.A != top || keyColour)) return false;
    }
    return true;
}

template <typename T>
Traits<T> TraitsOf(const Pixels<T>& pixels) {
    const T top = T(~T(0));
    Traits<T> traits;
    bool anyClear = false, anyPartial = false;
    for (const Rgba<T>& p : pixels.At) {
        traits.Grey &= p.R == p.G && p.G == p.B;
        if (p.A == top) continue;
        if (p.A != 0) anyPartial = true;
        if (!anyClear) traits.Key = p;
        anyClear = true;
    }
    if (anyPartial)
        traits.Kind = Alpha::Channel;
    else if (anyClear)
        traits.Kind = KeyHolds(pixels, traits.Key) ? Alpha::Key : Alpha::Channel;
    return traits;
}

template <typename T>
std::vector<uint8_t> KeyBytes(const Rgba<T>& key, bool grey) {
    const std::array<T, 3> samples{key.R, key.G, key.B};
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < (grey ? 1u : 3u); ++i) {
        bytes.push_back(uint8_t(sizeof(T) == 2 ? samples[i] >> 8 : 0));
        bytes.push_back(uint8_t(samples[i]));
    }
    return bytes;
}

template <typename T>
RawPicture Blank(const Pixels<T>& pixels, uint8_t colourType, uint8_t depth) {
    RawPicture picture;
    picture.Format.Width = pixels.Width;
    picture.Format.Height = pixels.Height;
    picture.Format.ColourType = colourType;
    picture.Format.BitDepth = depth;
    picture.Rows.assign(picture.RowBytes() * pixels.Height, 0);
    return picture;
}

// Grey at depth bits; samples are scaled down from the full scale of T.
template <typename T>
RawPicture GreyPicture(const Pixels<T>& pixels, const Traits<T>& traits, uint8_t depth) {
    const bool channel = traits.Kind == Alpha::Channel;
    RawPicture picture = Blank(pixels, channel ? kGreyAlpha : kGrey, depth);
    const uint32_t step = ((1u << (8 * sizeof(T))) - 1) / ((1u << depth) - 1);
    if (traits.Kind == Alpha::Key) {
        picture.Format.Transparency = KeyBytes(Rgba<T>{T(traits.Key.R / step), 0, 0, 0}, true);
    }
    const Rgba<T>* p = pixels.At.data();
    for (uint32_t y = 0; y < pixels.Height; ++y) {
        uint8_t* row = picture.Row(y);
        for (uint32_t x = 0; x < pixels.Width; ++x, ++p) {
            if (channel) {
                PutSample(row, 2 * uint64_t(x), depth, p->R);
                PutSample(row, 2 * uint64_t(x) + 1, depth, p->A);
            } else {
                PutSample(row, x, depth, p->R / step);
            }
        }
    }
    return picture;
}

template <typename T>
RawPicture ColourPicture(const Pixels<T>& pixels, const Traits<T>& traits) {
    const bool channel = traits.Kind == Alpha::Channel;
    const uint8_t depth = uint8_t(8 * sizeof(T));
    RawPicture picture = Blank(pixels, channel ? kRgba : kRgb, depth);
    if (traits.Kind == Alpha::Key) picture.Format.Transparency = KeyBytes(traits.Key, false);
    const uint32_t samples = channel ? 4 : 3;
    const Rgba<T>* p = pixels.At.data();
    for (uint32_t y = 0; y < pixels.Height; ++y) {
        uint8_t* row = picture.Row(y);
        for (uint64_t x = 0; x < pixels.Width; ++x, ++p) {
            PutSample(row, x * samples, depth, p->R);
            PutSample(row, x * samples + 1, depth, p->G);
            PutSample(row, x * samples + 2, depth, p->B);
            if (channel) PutSample(row, x * samples + 3, depth, p->A);
        }
    }
    return picture;
}

// The fewest bits that hold every grey level of an 8-bit grey picture (its
// key included): the levels must all be multiples of 255 / (2^bits - 1).
uint8_t GreyDepth(const Pixels<uint8_t>& pixels, const Traits<uint8_t>& traits) {
    // Grey with an alpha channel exists at 8 and 16 bits only.
    if (traits.Kind == Alpha::Channel) return 8;
    std::array<bool, 256> used{};
    for (const Rgba<uint8_t>& p : pixels.At) used[p.R] = true;
    if (traits.Kind == Alpha::Key) used[traits.Key.R] = true;
    for (uint8_t depth : {1, 2, 4}) {
        const uint32_t step = 255 / ((1u << depth) - 1);
        bool fits = true;
        for (uint32_t level = 0; level < 256 && fits; ++level)
            fits = !used[level] || level % step == 0;
        if (fits) return depth;
    }
    return 8;
}

uint32_t Packed(const Rgba<uint8_t>& p) {
    return uint32_t(p.R) << 24 | uint32_t(p.G) << 16 | uint32_t(p.B) << 8 | p.A;
}

bool IsOpaque(uint32_t colour) {
    return (colour & 0xFF) == 255;
}

// The distinct colours of a picture, up to 256, in the order they first
// appear, with their counts; an open-addressed table of 1024 slots is enough.
class ColourTable {
  public:
    // False once a 257th colour turns up.
    bool Add(uint32_t colour) {
        int& slot = SlotOf(colour);
        if (slot < 0) {
            if (colours_.size() == 256) return false;
            slot = int(colours_.size());
            colours_.push_back(colour);
            counts_.push_back(0);
        }
        ++counts_[size_t(slot)];
        return true;
    }
    int IndexOf(uint32_t colour) { return SlotOf(colour); }
    const std::vector<uint32_t>& Colours() const { return colours_; }
    const std::vector<uint64_t>& Counts() const { return counts_; }

  private:
    int& SlotOf(uint32_t colour) {
        uint32_t at = (colour * 2654435761u) >> 22;
        while (slots_[at] >= 0 && colours_[size_t(slots_[at])] != colour) at = (at + 1) & 1023;
        return slots_[at];
    }

    std::array<int, 1024> slots_ = [] {
        std::array<int, 1024> empty;
        empty.fill(-1);
        return empty;
    }();
    std::vector<uint32_t> colours_;
    std::vector<uint64_t> counts_;
};

uint8_t IndexDepth(size_t entries) {
    return entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8;
}

// The picture as indexes into its colours in the given order (of the table's
// first-appearance indexes); translucent entries come first in every order
// the caller gives, so that the tRNS chunk stays short.
RawPicture PalettePicture(const Pixels<uint8_t>& pixels, ColourTable& table,
                          const std::vector<size_t>& order) {
    const std::vector<uint32_t>& colours = table.Colours();
    const uint8_t depth = IndexDepth(colours.size());
    RawPicture picture = Blank(pixels, kPalette, depth);
    std::vector<uint8_t> indexOf(colours.size());
    size_t lastTranslucent = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const uint32_t c = colours[order[i]];
        indexOf[order[i]] = uint8_t(i);
        picture.Format.Palette.insert(picture.Format.Palette.end(),
                                      {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8)});
        if (!IsOpaque(c)) lastTranslucent = i + 1;
    }
    for (size_t i = 0; i < lastTranslucent; ++i)
        picture.Format.Transparency.push_back(uint8_t(colours[order[i]]));
    const Rgba<uint8_t>* p = pixels.At.data();
    for (uint32_t y = 0; y < pixels.Height; ++y) {
        uint8_t* row = picture.Row(y);
        for (uint32_t x = 0; x < pixels.Width; ++x, ++p)
            PutSample(row, x, depth, indexOf[size_t(table.IndexOf(Packed(*p)))]);
    }
    return picture;
}

std::vector<size_t> OrderBy(const ColourTable& table, const std::function<uint64_t(size_t)>& key) {
    std::vector<size_t> order(table.Colours().size());
    std::iota(order.begin(), order.end(), 0);
    // Translucent entries first, then the key.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const bool opaqueA = IsOpaque(table.Colours()[a]);
        const bool opaqueB = IsOpaque(table.Colours()[b]);
        if (opaqueA != opaqueB) return !opaqueA;
        return key(a) < key(b);
    });
    return order;
}

// How often the picture puts each two colours side by side, across and down.
std::vector<uint32_t> Neighbours(const Pixels<uint8_t>& pixels, ColourTable& table) {
    const size_t n = table.Colours().size();
    std::vector<uint8_t> index(pixels.At.size());
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = uint8_t(table.IndexOf(Packed(pixels.At[i])));
    std::vector<uint32_t> together(n * n, 0);
    auto meet = [&](size_t a, size_t b) {
        if (index[a] == index[b]) return;
        ++together[index[a] * n + index[b]];
        ++together[index[b] * n + index[a]];
    };
    const size_t width = pixels.Width;
    for (size_t i = 0; i < index.size(); ++i) {
        if (i % width + 1 < width) meet(i, i + 1);
        if (i + width < index.size()) meet(i, i + width);
    }
    return together;
}

// A walk through the colours, each next one the colour the picture puts most
// often beside the one before (the more popular on a tie): the indexes of
// neighbouring pixels then differ little, which prediction and deflate both
// like. Translucent colours are walked first, so that tRNS ends early.
std::vector<size_t> NeighbourWalk(const Pixels<uint8_t>& pixels, ColourTable& table) {
    const std::vector<uint32_t> together = Neighbours(pixels, table);
    const std::vector<uint32_t>& colours = table.Colours();
    const std::vector<uint64_t>& counts = table.Counts();
    const size_t n = colours.size();
    std::vector<bool> placed(n, false);
    std::vector<size_t> order;
    for (const bool opaque : {false, true}) {
        while (true) {
            size_t next = n;
            for (size_t c = 0; c < n; ++c) {
                if (placed[c] || IsOpaque(colours[c]) != opaque) continue;
                if (next == n) {
                    next = c;
                    continue;
                }
                const uint32_t nearC = order.empty() ? 0 : together[order.back() * n + c];
                const uint32_t nearNext = order.empty() ? 0 : together[order.back() * n + next];
                if (nearC > nearNext || (nearC == nearNext && counts[c] > counts[next])) next = c;
            }
            if (next == n) break;
            placed[next] = true;
            order.push_back(next);
        }
    }
    return order;
}

// A few orders of the palette: deflate finds more repeats where the indexes
// of neighbouring pixels are alike, and no one order is best for every
// picture. A palette file's own order is tried as well.
std::vector<RawPicture> PalettePictures(const Pixels<uint8_t>& pixels, const RawPicture& original) {
    ColourTable table;
    for (const Rgba<uint8_t>& p : pixels.At) {
        if (!table.Add(Packed(p))) return {};
    }
    const std::vector<uint32_t>& colours = table.Colours();
    const std::vector<uint64_t>& counts = table.Counts();
    std::vector<std::vector<size_t>> orders;
    orders.push_back(OrderBy(table, [&](size_t i) { return ~counts[i]; }));
    orders.push_back(OrderBy(table, [&](size_t i) {
        const uint32_t c = colours[i];
        return uint64_t(299 * (c >> 24) + 587 * ((c >> 16) & 0xFF) + 114 * ((c >> 8) & 0xFF));
    }));
    orders.push_back(OrderBy(table, [](size_t i) { return uint64_t(i); }));
    orders.push_back(NeighbourWalk(pixels, table));
    if (original.Format.ColourType == kPalette) {
        std::vector<uint64_t> firstIndex(colours.size(), ~uint64_t(0));
        const RawFormat& f = original.Format;
        for (size_t entry = f.Palette.size() / 3; entry-- > 0;) {
            const uint8_t alpha = entry < f.Transparency.size() ? f.Transparency[entry] : 255;
            const Rgba<uint8_t> c{f.Palette[3 * entry], f.Palette[3 * entry + 1],
                                  f.Palette[3 * entry + 2], alpha};
            const int index = table.IndexOf(Packed(c));
            if (index >= 0) firstIndex[size_t(index)] = entry;
        }
        orders.push_back(OrderBy(table, [&](size_t i) { return firstIndex[i]; }));
    }
    std::vector<RawPicture> pictures;
    for (const std::vector<size_t>& order : orders)
        pictures.push_back(PalettePicture(pixels, table, order));
    return pictures;
}

// Grey where the picture is grey; colour samples otherwise, or where a
// colour profile keeps a grey picture in colour.
template <typename T>
std::vector<RawPicture> DirectPictures(const Pixels<T>& pixels, const Traits<T>& traits,
                                       uint8_t greyDepth, const FormatFreedom& freedom) {
    std::vector<RawPicture> pictures;
    if (traits.Grey) pictures.push_back(GreyPicture(pixels, traits, greyDepth));
    if (!traits.Grey || !freedom.CrossGreyAndColour)
        pictures.push_back(ColourPicture(pixels, traits));
    return pictures;
}

bool IsGrey(const RawFormat& f) {
    return f.ColourType == kGrey || f.ColourType == kGreyAlpha;
}

uint64_t BitsPerPixelOf(const RawPicture& p) {
    return BitsPerPixel(p.Format);
}

std::vector<RawPicture> FormatsOf8(const RawPicture& picture, const Pixels<uint8_t>& pixels,
                                   const FormatFreedom& freedom) {
    const Traits<uint8_t> traits = TraitsOf(pixels);
    const uint8_t greyDepth = traits.Grey ? GreyDepth(pixels, traits) : 8;
    std::vector<RawPicture> pictures = DirectPictures(pixels, traits, greyDepth, freedom);
    // A palette of grey levels only pays when the levels need more bits as
    // grey than as indexes.
    const uint64_t greyBits = traits.Grey ? BitsPerPixelOf(pictures.front()) : 64;
    std::vector<RawPicture> palettes = PalettePictures(pixels, picture);
    if (!palettes.empty() && BitsPerPixelOf(palettes.front()) < greyBits) {
        for (RawPicture& p : palettes) pictures.push_back(std::move(p));
    }
    return pictures;
}

}  // namespace

std::vector<RawPicture> LosslessFormats(const RawPicture& picture, const FormatFreedom& freedom) {
    if (!freedom.ChangeFormat) return {picture};
    std::vector<RawPicture> formats;
    const std::optional<RawPicture> eight = EightBitsIfExact(picture);
    const RawPicture& source = eight ? *eight : picture;
    if (source.Format.BitDepth == 16) {
        const Pixels<uint16_t> pixels = PixelsOf16(source);
        formats = DirectPictures(pixels, TraitsOf(pixels), 16, freedom);
    } else if (const std::optional<Pixels<uint8_t>> pixels = PixelsOf8(source)) {
        formats = FormatsOf8(source, *pixels, freedom);
    } else {
        return {picture};
    }
    if (!freedom.CrossGreyAndColour) {
        std::erase_if(formats, [&](const RawPicture& p) {
            return IsGrey(p.Format) != IsGrey(picture.Format);
        });
    }
    std::stable_sort(formats.begin(), formats.end(), [](const RawPicture& a, const RawPicture& b) {
        return BitsPerPixelOf(a) < BitsPerPixelOf(b);
    });
    if (formats.empty()) formats.push_back(picture);
    return formats;
}

}  // namespace tavlo
