#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gif/gif_extension.h"
#include "gif/gif_palette.h"
#include "platform/bitmap.h"

namespace tavlo {

class GifImage;
class Stream;

// One image of a GIF file, with its compressed data kept as it lies in the
// file until its bitmap is first asked for. A frame may take a dozen bytes of
// file and a file may hold any number of them, so a frame holds nothing of
// fixed size beyond its own fields: no bitmap until one is asked for, and no
// copy of the global colour table.
class GifFrame {
  public:
    explicit GifFrame(GifImage* owner) : Owner(owner) {}
    GifFrame(const GifFrame&) = delete;
    GifFrame& operator=(const GifFrame&) = delete;

    // The frame as a 24-bit bitmap, decoded on the first call and kept; null
    // when the frame has no pixels or is too large to hold.
    const Bitmap* FrameBitmap();

    // Reads the image descriptor, the local colour table and the image data
    // after a "," introducer; the global palette stands in for a missing local
    // one and is referred to, not copied, so it must outlive the frame.
    void ReadContents(Stream& stream, const GifPalette& globalPalette);

    // The colour table in use: the frame's local table when it has one, else
    // the owner's global table, read exactly as a copy of it would be.
    const GifPalette& Palette() const;
    // Gives the frame a table of its own, in place of the global one.
    void SetPalette(GifPalette palette);

    GifImage* Owner;
    // The minimum code size byte, then each sub-block with its length byte.
    std::vector<uint8_t> Data;
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t DescriptorFlags = 0;
    uint8_t ColorBits = 0;  // depth of the colour table in use; 0 without one
    // The graphic control and comment extensions that came before this image.
    std::vector<GifExtension> Extensions;
    int32_t Left = 0;
    int32_t Top = 0;
    bool Interlaced = false;
    // Damage of the file or of the data as the window decodes it.
    bool Damaged = false;
    // The file ends inside the image data, which is the file's own damage,
    // whoever decodes the data.
    bool DataBrokenOff = false;
    uint32_t TransparentColor = ColorNone;
    uint16_t Delay = 0;  // milliseconds
    // The same delay as the file gives it, in hundredths of a second.
    uint16_t DelayHundredths = 0;
    bool LocalPalette = false;
    bool Transparent = false;
    int32_t TransparentIndex = -1;
    int32_t Index = 0;
    uint8_t Disposal = 0;

  private:
    void CopyDataBlocks(Stream& stream);
    void ApplyGraphicControls();

    // The global table in use, which belongs to the owner and outlives the
    // frame; null when the frame has a table of its own (or none at all).
    const GifPalette* globalPalette_ = nullptr;
    // Left empty while the global table is in use.
    GifPalette ownPalette_;
    // Null until made, and stays null when it cannot be made.
    std::unique_ptr<Bitmap> bitmap_;
    bool bitmapTried_ = false;
};

}  // namespace tavlo
