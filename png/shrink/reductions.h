#pragma once

#include <functional>
#include <vector>

#include "png/codec/raw_picture.h"

namespace tavlo {

// What the chunks a file keeps allow its picture's format to become.
struct FormatFreedom {
    // False when a kept chunk is written for this very format (a background
    // colour, a histogram, a chunk unknown to us that is not
    // safe to copy): then the picture keeps its colour type and depth.
    bool ChangeFormat = true;
    // False when an ICC profile is kept: a profile is for grey or for colour
    // pictures, so the picture stays on its side.
    bool CrossGreyAndColour = true;
};

// A picture in one format: the picture a format was made from, when the
// format holds it byte for byte, or one made for the format.
class HeldPicture {
  public:
    explicit HeldPicture(const RawPicture& itself) : itself_(&itself) {}
    explicit HeldPicture(RawPicture&& made) : made_(std::move(made)) {}

    const RawPicture& operator*() const { return itself_ ? *itself_ : made_; }
    const RawPicture* operator->() const { return &**this; }

  private:
    const RawPicture* itself_ = nullptr;
    RawPicture made_;
};

// One format that holds a picture exactly. Its rows are made only when they
// are asked for: a search holds one format's rows at a time instead of a
// copy of a huge picture for each format.
class LosslessFormat {
  public:
    // Hands each row of the picture in the format to take, top to bottom.
    using RowSink = std::function<void(uint32_t y, const uint8_t* row)>;
    using RowMaker = std::function<void(const RowSink& take)>;

    // The picture as it is.
    explicit LosslessFormat(const RawPicture& itself);
    LosslessFormat(RawFormat format, RowMaker rows);

    const RawFormat& Format() const { return format_; }
    // The picture in this format; the original itself, not a copy, when it
    // is already in it.
    HeldPicture Picture() const;
    // Takes the original in place of rows it would make byte for byte.
    void UseWhereSame(const RawPicture& original);

  private:
    RawFormat format_;
    const RawPicture* itself_ = nullptr;
    RowMaker rows_;
};

// The picture in every format that holds every pixel's colour and alpha
// exactly and that freedom allows: 16 bits down to 8, colour to grey, an
// opaque alpha channel dropped, a binary alpha channel turned into a tRNS
// colour key, at most 256 colours into a palette (in a few orders), grey and
// palette depths down to 4, 2 and 1. Fewest bits per pixel first; the
// picture as it is comes alone when nothing else holds it. The formats
// refer to the picture, which must outlive them.
std::vector<LosslessFormat> LosslessFormats(const RawPicture& picture,
                                            const FormatFreedom& freedom);

}  // namespace tavlo
