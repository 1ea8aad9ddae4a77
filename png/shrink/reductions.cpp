#include "png/shrink/reductions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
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

// Where a format's rows come from: the picture itself, or its 8-bit copy.
using Source = std::shared_ptr<const RawPicture>;

// Whether test holds for every pixel, row by row; it stops at the first
// that fails.
template <typename T, typename Test>
bool EveryPixel(PixelRows<T>& pixels, Test test) {
    for (uint32_t y = 0; y < pixels.Height(); ++y) {
        const Rgba<T>* row = pixels.Row(y);
        for (uint32_t x = 0; x < pixels.Width(); ++x) {
            if (!test(row[x])) return false;
        }
    }
    return true;
}

// A colour key needs every pixel either opaque or fully transparent, every
// transparent pixel of the one colour, and no opaque pixel of that colour.
template <typename T>
bool KeyHolds(PixelRows<T>& pixels, const Rgba<T>& key) {
    const T top = T(~T(0));
    return EveryPixel(pixels, [&](const Rgba<T>& p) {
        const bool keyColour = p.R == key.R && p.G == key.G && p.B == key.B;
        return p.A == 0 ? keyColour : (p.A == top && !keyColour);
    });
}

template <typename T>
Traits<T> TraitsOf(PixelRows<T>& pixels) {
    const T top = T(~T(0));
    Traits<T> traits;
    bool anyClear = false, anyPartial = false;
    EveryPixel(pixels, [&](const Rgba<T>& p) {
        traits.Grey &= p.R == p.G && p.G == p.B;
        if (p.A == top) return true;
        if (p.A != 0) anyPartial = true;
        if (!anyClear) traits.Key = p;
        anyClear = true;
        return true;
    });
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

RawFormat FormatOf(const RawPicture& source, uint8_t colourType, uint8_t depth) {
    RawFormat format;
    format.Width = source.Format.Width;
    format.Height = source.Format.Height;
    format.ColourType = colourType;
    format.BitDepth = depth;
    return format;
}

// A format whose rows write makes from the source's pixels, a row at a time.
template <typename T, typename Write>
LosslessFormat Made(const Source& source, RawFormat format, Write write) {
    const uint64_t rowBytes = RawPicture{format, {}}.RowBytes();
    return LosslessFormat(std::move(format),
                          [source, rowBytes, write](const LosslessFormat::RowSink& take) {
                              PixelRows<T> pixels(*source);
                              std::vector<uint8_t> row(rowBytes);
                              for (uint32_t y = 0; y < pixels.Height(); ++y) {
                                  std::fill(row.begin(), row.end(), uint8_t(0));
                                  write(pixels.Row(y), pixels.Width(), row.data());
                                  take(y, row.data());
                              }
                          });
}

// Grey at depth bits; samples are scaled down from the full scale of T.
template <typename T>
LosslessFormat GreyFormat(const Source& source, const Traits<T>& traits, uint8_t depth) {
    const bool channel = traits.Kind == Alpha::Channel;
    RawFormat format = FormatOf(*source, channel ? kGreyAlpha : kGrey, depth);
    const uint32_t step = ((1u << (8 * sizeof(T))) - 1) / ((1u << depth) - 1);
    if (traits.Kind == Alpha::Key)
        format.Transparency = KeyBytes(Rgba<T>{T(traits.Key.R / step), 0, 0, 0}, true);
    return Made<T>(source, std::move(format),
                   [channel, depth, step](const Rgba<T>* p, uint32_t width, uint8_t* row) {
                       for (uint32_t x = 0; x < width; ++x, ++p) {
                           if (channel) {
                               PutSample(row, 2 * uint64_t(x), depth, p->R);
                               PutSample(row, 2 * uint64_t(x) + 1, depth, p->A);
                           } else {
                               PutSample(row, x, depth, p->R / step);
                           }
                       }
                   });
}

template <typename T>
LosslessFormat ColourFormat(const Source& source, const Traits<T>& traits) {
    const bool channel = traits.Kind == Alpha::Channel;
    constexpr uint8_t depth = uint8_t(8 * sizeof(T));
    RawFormat format = FormatOf(*source, channel ? kRgba : kRgb, depth);
    if (traits.Kind == Alpha::Key) format.Transparency = KeyBytes(traits.Key, false);
    const uint32_t samples = channel ? 4 : 3;
    return Made<T>(source, std::move(format),
                   [channel, samples](const Rgba<T>* p, uint32_t width, uint8_t* row) {
                       for (uint64_t x = 0; x < width; ++x, ++p) {
                           PutSample(row, x * samples, depth, p->R);
                           PutSample(row, x * samples + 1, depth, p->G);
                           PutSample(row, x * samples + 2, depth, p->B);
                           if (channel) PutSample(row, x * samples + 3, depth, p->A);
                       }
                   });
}

// The fewest bits that hold every grey level of an 8-bit grey picture (its
// key included): the levels must all be multiples of 255 / (2^bits - 1).
uint8_t GreyDepth(PixelRows<uint8_t>& pixels, const Traits<uint8_t>& traits) {
    // Grey with an alpha channel exists at 8 and 16 bits only.
    if (traits.Kind == Alpha::Channel) return 8;
    std::array<bool, 256> used{};
    EveryPixel(pixels, [&](const Rgba<uint8_t>& p) { return used[p.R] = true; });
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
        int& slot = slots_[SlotOf(colour)];
        if (slot < 0) {
            if (colours_.size() == 256) return false;
            slot = int(colours_.size());
            colours_.push_back(colour);
            counts_.push_back(0);
        }
        ++counts_[size_t(slot)];
        return true;
    }
    int IndexOf(uint32_t colour) const { return slots_[SlotOf(colour)]; }
    const std::vector<uint32_t>& Colours() const { return colours_; }
    const std::vector<uint64_t>& Counts() const { return counts_; }

  private:
    uint32_t SlotOf(uint32_t colour) const {
        uint32_t at = (colour * 2654435761u) >> 22;
        while (slots_[at] >= 0 && colours_[size_t(slots_[at])] != colour) at = (at + 1) & 1023;
        return at;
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
LosslessFormat PaletteFormat(const Source& source, const std::shared_ptr<const ColourTable>& table,
                             const std::vector<size_t>& order) {
    const std::vector<uint32_t>& colours = table->Colours();
    const uint8_t depth = IndexDepth(colours.size());
    RawFormat format = FormatOf(*source, kPalette, depth);
    std::vector<uint8_t> indexOf(colours.size());
    size_t lastTranslucent = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const uint32_t c = colours[order[i]];
        indexOf[order[i]] = uint8_t(i);
        format.Palette.insert(format.Palette.end(),
                              {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8)});
        if (!IsOpaque(c)) lastTranslucent = i + 1;
    }
    for (size_t i = 0; i < lastTranslucent; ++i)
        format.Transparency.push_back(uint8_t(colours[order[i]]));
    return Made<uint8_t>(
        source, std::move(format),
        [table, indexOf, depth](const Rgba<uint8_t>* p, uint32_t width, uint8_t* row) {
            for (uint32_t x = 0; x < width; ++x, ++p)
                PutSample(row, x, depth, indexOf[size_t(table->IndexOf(Packed(*p)))]);
        });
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
std::vector<uint32_t> Neighbours(PixelRows<uint8_t>& pixels, const ColourTable& table) {
    const size_t n = table.Colours().size();
    std::vector<uint32_t> together(n * n, 0);
    auto meet = [&](uint8_t a, uint8_t b) {
        if (a == b) return;
        ++together[a * n + b];
        ++together[b * n + a];
    };
    const uint32_t width = pixels.Width();
    std::vector<uint8_t> above(width), here(width);
    for (uint32_t y = 0; y < pixels.Height(); ++y) {
        const Rgba<uint8_t>* row = pixels.Row(y);
        for (uint32_t x = 0; x < width; ++x) here[x] = uint8_t(table.IndexOf(Packed(row[x])));
        for (uint32_t x = 0; x < width; ++x) {
            if (x + 1 < width) meet(here[x], here[x + 1]);
            if (y > 0) meet(above[x], here[x]);
        }
        std::swap(above, here);
    }
    return together;
}

// A walk through the colours, each next one the colour the picture puts most
// often beside the one before (the more popular on a tie): the indexes of
// neighbouring pixels then differ little, which prediction and deflate both
// like. Translucent colours are walked first, so that tRNS ends early.
std::vector<size_t> NeighbourWalk(PixelRows<uint8_t>& pixels, const ColourTable& table) {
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

// The picture's colours, up to 256; nothing past that.
std::shared_ptr<const ColourTable> ColoursOf(PixelRows<uint8_t>& pixels) {
    auto table = std::make_shared<ColourTable>();
    if (!EveryPixel(pixels, [&](const Rgba<uint8_t>& p) { return table->Add(Packed(p)); }))
        return nullptr;
    return table;
}

// A few orders of the palette: deflate finds more repeats where the indexes
// of neighbouring pixels are alike, and no one order is best for every
// picture. A palette file's own order is tried as well.
std::vector<LosslessFormat> PaletteFormats(const Source& source, PixelRows<uint8_t>& pixels,
                                           const std::shared_ptr<const ColourTable>& shared) {
    const ColourTable& table = *shared;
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
    if (source->Format.ColourType == kPalette) {
        std::vector<uint64_t> firstIndex(colours.size(), ~uint64_t(0));
        const RawFormat& f = source->Format;
        for (size_t entry = f.Palette.size() / 3; entry-- > 0;) {
            const uint8_t alpha = entry < f.Transparency.size() ? f.Transparency[entry] : 255;
            const Rgba<uint8_t> c{f.Palette[3 * entry], f.Palette[3 * entry + 1],
                                  f.Palette[3 * entry + 2], alpha};
            const int index = table.IndexOf(Packed(c));
            if (index >= 0) firstIndex[size_t(index)] = entry;
        }
        orders.push_back(OrderBy(table, [&](size_t i) { return firstIndex[i]; }));
    }
    std::vector<LosslessFormat> formats;
    for (const std::vector<size_t>& order : orders)
        formats.push_back(PaletteFormat(source, shared, order));
    return formats;
}

// Grey where the picture is grey; colour samples otherwise, or where a
// colour profile keeps a grey picture in colour.
template <typename T>
std::vector<LosslessFormat> DirectFormats(const Source& source, const Traits<T>& traits,
                                          uint8_t greyDepth, const FormatFreedom& freedom) {
    std::vector<LosslessFormat> formats;
    if (traits.Grey) formats.push_back(GreyFormat(source, traits, greyDepth));
    if (!traits.Grey || !freedom.CrossGreyAndColour)
        formats.push_back(ColourFormat(source, traits));
    return formats;
}

bool IsGrey(const RawFormat& f) {
    return f.ColourType == kGrey || f.ColourType == kGreyAlpha;
}

std::vector<LosslessFormat> FormatsOf8(const Source& source, const FormatFreedom& freedom) {
    PixelRows<uint8_t> pixels(*source);
    const Traits<uint8_t> traits = TraitsOf(pixels);
    const uint8_t greyDepth = traits.Grey ? GreyDepth(pixels, traits) : 8;
    std::vector<LosslessFormat> formats = DirectFormats(source, traits, greyDepth, freedom);
    // A palette of grey levels only pays when the levels need more bits as
    // grey than as indexes.
    const uint64_t greyBits = traits.Grey ? BitsPerPixel(formats.front().Format()) : 64;
    const std::shared_ptr<const ColourTable> table = ColoursOf(pixels);
    if (table && IndexDepth(table->Colours().size()) < greyBits) {
        for (LosslessFormat& f : PaletteFormats(source, pixels, table))
            formats.push_back(std::move(f));
    }
    return formats;
}

std::vector<LosslessFormat> Formats(const Source& source, const FormatFreedom& freedom) {
    if (source->Format.BitDepth == 16) {
        PixelRows<uint16_t> pixels(*source);
        return DirectFormats(source, TraitsOf(pixels), 16, freedom);
    }
    if (!EveryPixelHasItsColour(*source)) return {};
    return FormatsOf8(source, freedom);
}

bool SameLayout(const RawFormat& a, const RawFormat& b) {
    return a.Width == b.Width && a.Height == b.Height && a.BitDepth == b.BitDepth &&
           a.ColourType == b.ColourType && a.Palette == b.Palette &&
           a.Transparency == b.Transparency;
}

}  // namespace

LosslessFormat::LosslessFormat(const RawPicture& itself)
    : format_(itself.Format), itself_(&itself) {}

LosslessFormat::LosslessFormat(RawFormat format, RowMaker rows)
    : format_(std::move(format)), rows_(std::move(rows)) {}

HeldPicture LosslessFormat::Picture() const {
    if (itself_) return HeldPicture(*itself_);
    RawPicture made{format_, {}};
    const uint64_t rowBytes = made.RowBytes();
    made.Rows.resize(rowBytes * format_.Height);
    rows_([&](uint32_t y, const uint8_t* row) { std::memcpy(made.Row(y), row, rowBytes); });
    return HeldPicture(std::move(made));
}

void LosslessFormat::UseWhereSame(const RawPicture& original) {
    if (itself_ || !SameLayout(format_, original.Format)) return;
    const uint64_t rowBytes = original.RowBytes();
    bool same = true;
    rows_([&](uint32_t y, const uint8_t* row) {
        same = same && std::memcmp(row, original.Row(y), rowBytes) == 0;
    });
    if (!same) return;
    itself_ = &original;
    rows_ = {};
}

std::vector<LosslessFormat> LosslessFormats(const RawPicture& picture,
                                            const FormatFreedom& freedom) {
    if (!freedom.ChangeFormat) return {LosslessFormat(picture)};
    std::optional<RawPicture> eight = EightBitsIfExact(picture);
    // The formats made from the picture itself refer to it without owning it.
    const Source source =
        eight ? std::make_shared<const RawPicture>(std::move(*eight)) : Source(Source(), &picture);
    std::vector<LosslessFormat> formats = Formats(source, freedom);
    if (!freedom.CrossGreyAndColour) {
        std::erase_if(formats, [&](const LosslessFormat& f) {
            return IsGrey(f.Format()) != IsGrey(picture.Format);
        });
    }
    std::stable_sort(formats.begin(), formats.end(),
                     [](const LosslessFormat& a, const LosslessFormat& b) {
                         return BitsPerPixel(a.Format()) < BitsPerPixel(b.Format());
                     });
    if (formats.empty()) formats.emplace_back(picture);
    for (LosslessFormat& f : formats) f.UseWhereSame(picture);
    return formats;
}

}  // namespace tavlo
