#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "png/codec/limits.h"
#include "png/codec/png_error.h"

namespace tavlo {

class Stream;

// The name text of 4 name bytes: up to the first zero byte.
std::string_view ChunkNameOf(const uint8_t name[4]);

// How a reader takes the faults of a file.
enum class Leniency : uint8_t {
    // Every fault is damage: a wrong CRC on any chunk, a chunk that runs past
    // the end of the file, image data that ends early or runs on.
    Strict,
    // Reads what is there, as a viewer does: a chunk cut short gives what it
    // holds, the image data may end early, a chunk passed over is not read,
    // and CRCs count only when the caller asks for them.
    Forgiving,
};

// A chunk as the file holds it, handed back by the walker to whoever wants
// the file's chunks without reading its bytes again. Data is what was read
// whole: image data, which the IDAT reader takes in pieces, stays empty.
struct FileChunk {
    std::array<uint8_t, 4> Name{};
    std::vector<uint8_t> Data;
};

// Walks the chunks of a PNG file in a stream, one at a time: the length and
// name, the data whole or in pieces, the CRC. What a damaged chunk means
// depends on the leniency; the caller decides what comes next.
class ChunkWalker {
  public:
    // checkCrc counts only for a forgiving walker: a strict one always checks.
    ChunkWalker(Stream& stream, Leniency leniency, const Limits& limits, bool checkCrc = true);

    // Every chunk entered from now on is added to chunks, with its data once read whole.
    void HandBackChunks(std::vector<FileChunk>* chunks) { handedBack_ = chunks; }

    // The eight signature bytes; InvalidHeader when they are not PNG's.
    PngErrorCode ReadSignature();
    // Reads the next chunk's length and name and enters it: UnexpectedEndOfImage
    // when the file ends first, or (strict) the data could not be there.
    PngErrorCode NextChunk();
    // Enters the next chunk only when it has this name; false when the file
    // ends first or the next chunk is another one, which is then not entered.
    bool NextChunkIs(const char* name);

    bool IsStrict() const { return leniency_ == Leniency::Strict; }
    const uint8_t* Name() const { return name_; }
    std::string_view NameText() const;
    bool Is(const char* name) const;
    uint32_t Length() const { return length_; }
    uint32_t DataLeft() const { return left_; }

    // The chunk's whole data can be read: within the limits and the stream.
    bool DataFits() const;
    // Reads the rest of the chunk's data (into holds DataLeft() bytes) and its CRC.
    PngErrorCode ReadData(uint8_t* into);
    PngErrorCode ReadData(std::vector<uint8_t>& into);
    // Reads up to count bytes of the data left; fewer when the file ends.
    size_t ReadPiece(uint8_t* into, size_t count);
    // Reads the stored CRC after the data and compares it with the data read.
    PngErrorCode EndChunk();
    // Passes over the rest of the chunk and its CRC: strict, reading and
    // checking it; forgiving, moving past it unread (to the end of the file
    // when it runs past it).
    PngErrorCode SkipChunk();

  private:
    PngErrorCode ReadHead(uint32_t& length, uint8_t name[4]);
    void Enter(uint32_t length, const uint8_t name[4]);
    void HandBackData(const uint8_t* data);

    Stream& stream_;
    Leniency leniency_;
    Limits limits_;
    bool checkCrc_;
    std::vector<FileChunk>* handedBack_ = nullptr;
    uint8_t name_[4] = {};
    uint32_t length_ = 0;
    uint32_t left_ = 0;
    uint32_t crc_ = 0;
};

}  // namespace tavlo
