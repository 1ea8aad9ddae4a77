#include "png/codec/same_picture.h"

#include <cstring>
#include <memory>

#include "platform/stream.h"
#include "png/codec/raw_picture.h"
#include "png/codec/raw_rows.h"
#include "png/codec/row_walk.h"
#include "png/codec/samples.h"

namespace tavlo {

namespace {

// A pixel as 16-bit red, green, blue and alpha.
struct Rgba16 {
    uint16_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
    bool operator==(const Rgba16&) const = default;
};

uint16_t ToFullScale(uint32_t sample, uint8_t depth) {
    return uint16_t(sample * (65535u / ((1u << depth) - 1)));
}

uint32_t TransparencyKey(const RawFormat& f, int sample) {
    return uint32_t(f.Transparency[size_t(sample) * 2]) << 8 |
           f.Transparency[size_t(sample) * 2 + 1];
}

// The colour and alpha of pixel x of a stored row; false for a palette index
// without an entry, whose colour no reader agrees on.
bool PixelAt(const RawFormat& f, const uint8_t* row, uint32_t x, Rgba16& pixel) {
    const uint8_t d = f.BitDepth;
    const bool keyed = !f.Transparency.empty();
    switch (f.ColourType) {
        case 0: {
            const uint32_t grey = SampleAt(row, x, d);
            const uint16_t level = ToFullScale(grey, d);
            pixel = {level, level, level,
                     keyed && grey == TransparencyKey(f, 0) ? uint16_t(0) : uint16_t(65535)};
            return true;
        }
        case 2: {
            const uint32_t r = SampleAt(row, uint64_t(x) * 3, d),
                           g = SampleAt(row, uint64_t(x) * 3 + 1, d),
                           b = SampleAt(row, uint64_t(x) * 3 + 2, d);
            const bool clear = keyed && r == TransparencyKey(f, 0) && g == TransparencyKey(f, 1) &&
                               b == TransparencyKey(f, 2);
            pixel = {ToFullScale(r, d), ToFullScale(g, d), ToFullScale(b, d),
                     clear ? uint16_t(0) : uint16_t(65535)};
            return true;
        }
        case 3: {
            const uint32_t index = SampleAt(row, x, d);
            if (size_t(index) * 3 + 3 > f.Palette.size()) return false;
            const uint8_t* entry = f.Palette.data() + size_t(index) * 3;
            const uint8_t alpha = index < f.Transparency.size() ? f.Transparency[index] : 255;
            pixel = {ToFullScale(entry[0], 8), ToFullScale(entry[1], 8), ToFullScale(entry[2], 8),
                     ToFullScale(alpha, 8)};
            return true;
        }
        case 4: {
            const uint16_t level = ToFullScale(SampleAt(row, uint64_t(x) * 2, d), d);
            pixel = {level, level, level, ToFullScale(SampleAt(row, uint64_t(x) * 2 + 1, d), d)};
            return true;
        }
        default: {
            const uint64_t at = uint64_t(x) * 4;
            pixel = {ToFullScale(SampleAt(row, at, d), d), ToFullScale(SampleAt(row, at + 1, d), d),
                     ToFullScale(SampleAt(row, at + 2, d), d),
                     ToFullScale(SampleAt(row, at + 3, d), d)};
            return true;
        }
    }
}

bool SamePixel(const Rgba16& a, const Rgba16& b, ClearColour clear) {
    if (clear == ClearColour::Free && a.Alpha == 0) return b.Alpha == 0;
    return a == b;
}

// Pass pixel k of `a`'s row against picture column StartColumn + k * ColumnStep of `b`'s row.
bool SameRow(const RawFormat& a, const uint8_t* rowA, const Adam7Pass& passA, uint32_t widthA,
             const RawFormat& b, const uint8_t* rowB, const Adam7Pass& passB, ClearColour clear) {
    for (uint32_t k = 0; k < widthA; ++k) {
        const uint32_t column = passA.StartColumn + k * passA.ColumnStep;
        const uint32_t indexB = (column - passB.StartColumn) / passB.ColumnStep;
        Rgba16 pixelA, pixelB;
        if (!PixelAt(a, rowA, k, pixelA) || !PixelAt(b, rowB, indexB, pixelB) ||
            !SamePixel(pixelA, pixelB, clear)) {
            return false;
        }
    }
    return true;
}

class Comparison {
  public:
    Comparison(Stream& first, Stream& second, ClearColour clear)
        : first_(first), second_(second), clear_(clear) {}

    PictureMatch Run() {
        if (!first_.SetPosition(0)) return PictureMatch::FirstDamaged;
        a_ = std::make_unique<RawRowReader>(first_);
        if (a_->Open() != NoError) return PictureMatch::FirstDamaged;
        if (!Restart()) return PictureMatch::SecondDamaged;
        const RawFormat& fa = a_->Format();
        const RawFormat& fb = b_->Format();
        if (fa.Width != fb.Width || fa.Height != fb.Height) return PictureMatch::Differs;
        // Matching rows come in the same order when both store the picture alike.
        const bool lockstep = fa.InterlaceMethod == fb.InterlaceMethod;
        if (!lockstep && fb.InterlaceMethod == 1) return Swapped();
        int pass = -1;
        while (const uint8_t* rowA = a_->NextRow()) {
            if (!lockstep && a_->PassNumber() != pass) {
                pass = a_->PassNumber();
                if (pass > 0 && !Restart()) return PictureMatch::SecondDamaged;
            }
            const uint8_t* rowB = RowOfB(a_->PictureRow());
            if (!rowB) return PictureMatch::SecondDamaged;
            if (!SameRow(fa, rowA, a_->Pass(), a_->RowWidth(), b_->Format(), rowB, b_->Pass(),
                         clear_)) {
                return PictureMatch::Differs;
            }
        }
        if (a_->Finish() != NoError) return PictureMatch::FirstDamaged;
        if (b_->Finish() != NoError) return PictureMatch::SecondDamaged;
        return PictureMatch::Same;
    }

  private:
    PictureMatch Swapped() {
        switch (Comparison(second_, first_, clear_).Run()) {
            case PictureMatch::FirstDamaged: return PictureMatch::SecondDamaged;
            case PictureMatch::SecondDamaged: return PictureMatch::FirstDamaged;
            case PictureMatch::Same: return PictureMatch::Same;
            default: return PictureMatch::Differs;
        }
    }

    bool Restart() {
        b_.reset();
        if (!second_.SetPosition(0)) return false;
        b_ = std::make_unique<RawRowReader>(second_);
        return b_->Open() == NoError;
    }

    // Reads b on to the row of the picture; b is not interlaced or walks
    // in step with a.
    const uint8_t* RowOfB(uint32_t pictureRow) {
        for (;;) {
            const uint8_t* row = b_->NextRow();
            if (!row || b_->PictureRow() == pictureRow) return row;
        }
    }

    Stream& first_;
    Stream& second_;
    ClearColour clear_;
    std::unique_ptr<RawRowReader> a_;
    std::unique_ptr<RawRowReader> b_;
};

}  // namespace

PictureMatch ComparePictureFiles(Stream& first, Stream& second, ClearColour clear) {
    return Comparison(first, second, clear).Run();
}

PictureMatch ComparePictureWithFile(PictureRows& first, Stream& second, ClearColour clear) {
    if (!second.SetPosition(0)) return PictureMatch::SecondDamaged;
    RawRowReader reader(second);
    if (reader.Open() != NoError) return PictureMatch::SecondDamaged;
    const RawFormat& a = first.Format();
    const RawFormat& b = reader.Format();
    if (a.Width != b.Width || a.Height != b.Height) return PictureMatch::Differs;
    // Equal pixels are equal whichever side is asked first: the file's pass
    // leads, and the picture at hand is read at the pass's columns.
    while (const uint8_t* rowB = reader.NextRow()) {
        if (!SameRow(b, rowB, reader.Pass(), reader.RowWidth(), a, first.Row(reader.PictureRow()),
                     kWholePicture, clear)) {
            return PictureMatch::Differs;
        }
    }
    if (reader.Finish() != NoError) return PictureMatch::SecondDamaged;
    return PictureMatch::Same;
}

namespace {

class RowsOfPicture : public PictureRows {
  public:
    explicit RowsOfPicture(const RawPicture& picture) : picture_(picture) {}
    const RawFormat& Format() const override { return picture_.Format; }
    const uint8_t* Row(uint32_t y) override { return picture_.Row(y); }

  private:
    const RawPicture& picture_;
};

}  // namespace

PictureMatch ComparePictureWithFile(const RawPicture& first, Stream& second, ClearColour clear) {
    RowsOfPicture rows(first);
    return ComparePictureWithFile(rows, second, clear);
}

bool SamePassRows(const RawFormat& a, const uint8_t* rowA, const RawFormat& b, const uint8_t* rowB,
                  const Adam7Pass& pass, uint32_t width) {
    // Rows stored alike are alike when their bytes are; padding bits alone
    // may differ, which the pixels then settle.
    const bool storedAlike = a.ColourType == b.ColourType && a.BitDepth == b.BitDepth &&
                             a.Palette == b.Palette && a.Transparency == b.Transparency;
    if (storedAlike && std::memcmp(rowA, rowB, size_t(a.Pixels().RowBytes(width))) == 0)
        return true;
    return SameRow(a, rowA, pass, width, b, rowB, pass, ClearColour::Kept);
}

bool SamePictures(const RawPicture& first, const RawPicture& second) {
    const RawFormat& a = first.Format;
    const RawFormat& b = second.Format;
    if (a.Width != b.Width || a.Height != b.Height) return false;
    for (uint32_t y = 0; y < a.Height; ++y) {
        if (!SameRow(a, first.Row(y), kWholePicture, a.Width, b, second.Row(y), kWholePicture,
                     ClearColour::Kept))
            return false;
    }
    return true;
}

}  // namespace tavlo
