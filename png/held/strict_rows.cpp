/*
 * Puts the rows of a strict read into the held picture and checks each against what the held
 * picture gives back, and serves the held picture's rows in the format a saved file would use.
 * PlaceStrictRows pulls each row from the reader, places it with PlaceHeldRow, then gathers the
 * same row back out in HeldFormat and compares the two. The placing and the gathering each use
 * their own IdatChunk, because both set RowLength. HeldPictureRows uses the same gathering to give
 * whole rows one at a time.
 */
#include "png/held/strict_rows.h"

#include <new>

#include "png/held/gather.h"
#include "png/held/held_picture.h"
#include "png/held/placement.h"
#include "png/ihdr_chunk.h"
#include "png/png_image.h"

namespace tavlo {

namespace {

// Gathers picture row y, or its pass row, from the held picture into
// destination; the chunk's Width is the picture's.
void GatherHeldRow(IdatChunk& chunk, const IhdrChunk& header, const RawFormat& held,
                   uint8_t interlaceMethod, int pass, uint32_t width, uint32_t y,
                   uint8_t* destination) {
    // The row's length in the held format at this width, which the gather procedures read from the
    // chunk.
    chunk.RowLength = uint32_t(held.Pixels().RowBytes(width));
    const uint8_t* pixelRow = HeldPixelRow(header, y);
    const uint8_t* alphaRow = HeldAlphaRow(header, y);
    if (interlaceMethod == 1) {
        SelectGatherPassRow(held.ColourType, held.BitDepth)(chunk, pass, pixelRow, destination,
                                                            alphaRow);
    } else {
        SelectGatherRow(held.ColourType, held.BitDepth)(chunk, pixelRow, destination, alphaRow);
    }
}

}  // namespace

// The held format is never interlaced, since the held picture keeps whole rows.
RawFormat HeldFormat(const RawFormat& file) {
    RawFormat held = file;
    held.InterlaceMethod = 0;
    held.BitDepth = EncodedBitDepth(file.BitDepth);
    // A 2-bit grey level s is held as the 4-bit level 5 * s, the same share of white.
    if (file.BitDepth == 2 && file.ColourType == 0 && held.Transparency.size() == 2)
        held.Transparency[1] = uint8_t(held.Transparency[1] * 5);
    return held;
}

bool PlaceStrictRows(IdatChunk& chunk, StrictRows& rows) {
    RawRowReader& reader = rows.Reader;
    const RawFormat& file = reader.Format();
    const RawFormat held = HeldFormat(file);
    const IhdrChunk& header = *chunk.Owner->Header();
    // A separate chunk for gathering, so gathering does not overwrite the RowLength that
    // PlaceHeldRow sets on chunk.
    IdatChunk gathering(chunk.Owner);
    gathering.Width = chunk.Width;
    std::vector<uint8_t> gathered;
    try {
        // Sized for a row as wide as the picture; no pass row is wider, so one buffer serves every
        // pass.
        gathered.resize(size_t(held.Pixels().RowBytes(file.Width)));
    } catch (const std::bad_alloc&) {
        // The caller turns this false into SizeExceedsRange.
        return false;
    }
    bool exact = true;
    while (const uint8_t* row = reader.NextRow()) {
        const uint32_t width = reader.RowWidth(), y = reader.PictureRow();
        PlaceHeldRow(chunk, file.InterlaceMethod, reader.PassNumber(), y, row,
                     uint32_t(file.Pixels().RowBytes(width)));
        // After the first mismatch, rows are still placed but no longer checked.
        if (!exact) continue;
        GatherHeldRow(gathering, header, held, file.InterlaceMethod, reader.PassNumber(), width, y,
                      gathered.data());
        exact = SamePassRows(file, row, held, gathered.data(), reader.Pass(), width);
    }
    // A read that stopped at damage leaves Exact false even when every placed row matched.
    rows.Exact = exact && reader.Error() == NoError;
    return true;
}

HeldPictureRows::HeldPictureRows(PngImage& image, const RawFormat& file)
    : header_(*image.Header()), chunk_(&image), format_(HeldFormat(file)) {
    chunk_.Width = file.Width;
    row_.resize(size_t(format_.Pixels().RowBytes(file.Width)));
}

const uint8_t* HeldPictureRows::Row(uint32_t y) {
    // Always whole rows, pass 0, matching the non-interlaced HeldFormat.
    GatherHeldRow(chunk_, header_, format_, 0, 0, format_.Width, y, row_.data());
    return row_.data();
}

}  // namespace tavlo
