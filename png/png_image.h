#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "png/chunk.h"
#include "png/codec/filter_set.h"
#include "png/codec/limits.h"
#include "png/codec/png_error.h"
#include "png/codec/signature.h"

namespace tavlo {

class Bitmap;
class Canvas;
class ChunkWalker;
class IhdrChunk;
class Stream;
struct StrictRows;

// A PNG picture: its chunks in file order, the result of the last load, the
// gamma tables, the limits a load keeps to, and the settings the encoder uses
// when it is saved.
class PngImage {
  public:
    PngImage();
    ~PngImage();
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    // Releases every chunk and resets the gamma tables; the settings stay.
    void Clear();

    // The header chunk, or null when the list does not start with "IHDR".
    IhdrChunk* Header() const;
    bool HasHeader() const;
    // The first chunk with exactly this name, or null.
    Chunk* FindChunk(std::string_view name) const;
    // The list index of the first chunk with exactly this name, or -1.
    int IndexOfChunk(std::string_view name) const;
    uint32_t Width() const;
    uint32_t Height() const;
    // Bytes of one unfiltered row of the whole picture, and the filters' left-neighbour distance.
    void RowGeometry(uint32_t& rowBytes, uint32_t& bytesPerPixel) const;
    // 0 opaque, 1 one transparent colour, 2 alpha per pixel or per palette entry.
    int TransparencyKind() const;

    bool LoadFromStream(Stream& stream);
    // Loads the file as LoadFromStream does, except that the held picture
    // takes its rows from a strict reader that has opened the same file,
    // instead of inflating the image data a second time (see StrictRows).
    bool LoadFromStrictRead(Stream& stream, StrictRows& rows);
    // The rows of the strict read while LoadFromStrictRead runs, else null.
    StrictRows* RowsOfStrictRead() const { return strictRows_; }
    void SaveToStream(Stream& stream);
    bool LoadFromFile(const std::string& path);
    void LoadFromResource(std::string_view name);

    // Makes a palette or truecolour picture from a bitmap. ErrorCode is NoError
    // afterwards, or SizeExceedsRange for a picture too large to hold or to save.
    void ConvertFromBitmap(const Bitmap& bitmap);

    // Puts the held pixels down as they are, ignoring transparency.
    void Draw(Canvas& canvas, int x, int y) const;
    // Blends a picture with alpha over what the canvas shows.
    void DrawTransparent(Canvas& canvas, int x, int y, uint32_t colour) const;
    // Whether a colour held through the gamma tables and written back comes
    // out other than it went in: the held picture then cannot keep the file's.
    bool GammaChangesColours() const;

    uint8_t ErrorCode = NoError;
    bool StrictCrc = false;
    tavlo::Limits Limits;
    std::array<uint8_t, 256> GammaTable{};
    std::array<uint8_t, 256> InverseGammaTable{};
    FilterSet Filters = kFilterSub;
    uint8_t CompressionLevel = 7;
    uint32_t IdatBufferSize = 65535;
    uint8_t InterlaceMethod = 0;
    std::vector<std::unique_ptr<Chunk>> Chunks;
    // The data of the first "cHRM" chunk a load passed over, when it stood
    // where readers apply it (before the palette and the image data). The
    // list never holds a "cHRM"; the automatic mode's plan puts it back,
    // because it says what the samples mean.
    std::vector<uint8_t> PassedOverChromaticities;

  private:
    void PassOverChromaticities(ChunkWalker& walker, bool inPlace);

    StrictRows* strictRows_ = nullptr;
};

}  // namespace tavlo
