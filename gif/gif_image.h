#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/gif_extension.h"
#include "gif/gif_frame.h"
#include "gif/gif_palette.h"

namespace tavlo {

class Bitmap;
class Stream;

// A loaded GIF file: the logical screen, the global colour table, its images
// as frames in file order, the comments and the looping setting. Frames are
// not composed onto the screen; each one stands alone.
class GifImage {
  public:
    GifImage() = default;
    GifImage(const GifImage&) = delete;
    GifImage& operator=(const GifImage&) = delete;

    // True when the stream held a GIF header (or nothing at all); false, with
    // the image cleared, when the header was wrong. Damage found further on
    // keeps the frames read so far and sets Damaged.
    bool LoadFromStream(Stream& stream);
    // False, with no frames, when the file cannot be opened.
    bool LoadFromFile(const std::string& path);
    void Clear();

    int32_t FrameCount() const { return int32_t(Frames.size()); }
    // Null for an index outside the frames.
    GifFrame* Frame(int32_t index) const;
    // The current frame's bitmap (frame 0's when the index is outside the
    // frames); null without frames or when that bitmap cannot be made.
    const Bitmap* CurrentBitmap();

    std::vector<std::string> Comments;
    uint8_t AspectRatio = 0;
    uint8_t GlobalColorBits = 0;
    uint8_t ColorResolution = 0;
    GifPalette GlobalPalette;
    uint8_t Version = 0;  // 1 for "87a", 2 for "89a"
    std::vector<std::unique_ptr<GifFrame>> Frames;
    int32_t CurrentFrame = -1;
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    uint32_t BackgroundColor = ColorNone;
    int32_t BackgroundIndex = 0;
    bool Looping = false;
    // The window's count, which stops at 30000.
    uint16_t LoopCount = 1;
    // The count as the file writes it, for whoever plays the file as browsers do.
    uint16_t LoopCountAsWritten = 1;
    bool Transparent = true;
    // Damage of the file, or of the first frame's data as the window decodes it.
    bool Damaged = false;
    // A block the file's structure has no place for ended the reading.
    bool BlocksDamaged = false;

  private:
    bool Parse(Stream& stream);
    bool ReadHeader(Stream& stream);
    void ReadScreen(Stream& stream);
    void RunBlockLoop(Stream& stream, uint8_t introducer);
    std::vector<GifExtension> ReadExtensionRun(Stream& stream, uint8_t& introducer);
    void ReadImage(Stream& stream, std::vector<GifExtension> pending, uint8_t& introducer);
    void CollectComments(const std::vector<GifExtension>& pending);
};

}  // namespace tavlo
