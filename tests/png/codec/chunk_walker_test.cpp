// The one walk over a file's chunks, strict and forgiving, and the chunks it
// hands back.
#include "png/codec/chunk_walker.h"

#include <gtest/gtest.h>

#include "../png_file_builder.h"
#include "platform/memory_stream.h"
#include "png/codec/raw_picture.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::PngFileBuilder;

// The data of a tEXt chunk: keyword "a", the zero separator, then text "b". That is three bytes,
// so the whole chunk is 4 (length) + 4 (name) + 3 + 4 (CRC) = 15 bytes.
const Bytes kText = {'a', 0, 'b'};

// What a walker makes of the chunk after the signature.
struct FirstChunk {
    // Each field is only set once the step before it has succeeded. A case that stops early keeps
    // fits false and data NoError, so such cases list only the head.
    PngErrorCode head = NoError;
    bool fits = false;
    PngErrorCode data = NoError;
};

// Reads the signature, then the first chunk's header, then asks whether its data fits in the
// stream, then reads that data. It returns at the first step that fails. Every file starts with
// the builder's signature, so the signature read is expected to succeed in every case.
FirstChunk WalkFirstChunk(const Bytes& file, Leniency leniency, bool checkCrc) {
    MemoryReadStream stream(file);
    ChunkWalker walker(stream, leniency, Limits{}, checkCrc);
    FirstChunk first;
    EXPECT_EQ(walker.ReadSignature(), NoError);
    first.head = walker.NextChunk();
    if (first.head != NoError) return first;
    first.fits = walker.DataFits();
    if (!first.fits) return first;
    std::vector<uint8_t> data;
    first.data = walker.ReadData(data);
    return first;
}

TEST(ChunkWalker, LeniencyDecidesWhatADamagedChunkIs) {
    // The false argument makes the builder write a CRC that does not match the chunk.
    const Bytes staleCrc = PngFileBuilder().Chunk("tEXt", kText, false).Build();
    Bytes runsPastTheEnd = PngFileBuilder().Chunk("tEXt", kText).Build();
    // Cutting 5 bytes from the 15-byte tEXt chunk drops its 4-byte CRC and the last data byte. The
    // length field still says 3, but only 2 data bytes are left.
    runsPastTheEnd.resize(runsPastTheEnd.size() - 5);
    Bytes lengthCut = PngFileBuilder().Build();
    // A file with no chunks plus two zero bytes holds only half of a four-byte length field, so no
    // chunk header can be read at all.
    lengthCut.insert(lengthCut.end(), {0, 0});
    constexpr Leniency kStrict = Leniency::Strict, kForgiving = Leniency::Forgiving;
    struct Case {
        const char* name;
        Bytes file;
        Leniency leniency;
        bool checkCrc;
        FirstChunk want;
    };
    // Strict mode reports a stale CRC even when checkCrc is false; forgiving mode reports it only
    // when asked. A chunk that runs past the end fails at the header in strict mode, while
    // forgiving mode accepts the header and then reports that the data does not fit. A cut length
    // fails under both.
    const Case cases[] = {
        {"stale CRC, strict", staleCrc, kStrict, false, {NoError, true, InvalidCrc}},
        {"stale CRC, forgiving", staleCrc, kForgiving, false, {NoError, true, NoError}},
        {"stale CRC, forgiving but asked", staleCrc, kForgiving, true, {NoError, true, InvalidCrc}},
        {"past the end, strict", runsPastTheEnd, kStrict, true, {UnexpectedEndOfImage}},
        {"past the end, forgiving", runsPastTheEnd, kForgiving, true, {NoError, false}},
        {"length cut short, strict", lengthCut, kStrict, true, {UnexpectedEndOfImage}},
        {"length cut short, forgiving", lengthCut, kForgiving, true, {UnexpectedEndOfImage}},
    };
    for (const Case& c : cases) {
        const FirstChunk got = WalkFirstChunk(c.file, c.leniency, c.checkCrc);
        EXPECT_EQ(got.head, c.want.head) << c.name;
        EXPECT_EQ(got.fits, c.want.fits) << c.name;
        EXPECT_EQ(got.data, c.want.data) << c.name;
    }
}

// The cHRM chunk is 12 + 32 = 44 bytes. Cutting 10 drops the CRC and 6 data bytes, leaving 26 of
// the 32. Forgiving skipping stops at the end of the stream instead of failing, and only the next
// header read reports the end.
TEST(ChunkWalker, ForgivingSkipOfAChunkThatRunsPastTheEndStopsAtTheEnd) {
    Bytes file = PngFileBuilder().Chunk("cHRM", Bytes(32, 1)).Build();
    file.resize(file.size() - 10);
    MemoryReadStream stream(file);
    ChunkWalker walker(stream, Leniency::Forgiving, Limits{}, true);
    ASSERT_EQ(walker.ReadSignature(), NoError);
    ASSERT_EQ(walker.NextChunk(), NoError);
    EXPECT_EQ(walker.NameText(), "cHRM");
    EXPECT_EQ(walker.SkipChunk(), NoError);
    EXPECT_EQ(stream.Position(), file.size());
    EXPECT_EQ(walker.NextChunk(), UnexpectedEndOfImage);
}

// The first IDAT holds two bytes, the second none, then IEND follows. ReadPiece is asked for 8
// bytes and returns the 2 the chunk holds. NextChunkIs enters a chunk only when its name matches.
// The same holds under both leniencies.
TEST(ChunkWalker, EntersOnlyTheChunkItWasToldToExpect) {
    const Bytes file =
        PngFileBuilder().Chunk("IDAT", {1, 2}).Chunk("IDAT", {}).Chunk("IEND", {}).Build();
    for (const Leniency leniency : {Leniency::Strict, Leniency::Forgiving}) {
        MemoryReadStream stream(file);
        ChunkWalker walker(stream, leniency, Limits{});
        ASSERT_EQ(walker.ReadSignature(), NoError);
        ASSERT_EQ(walker.NextChunk(), NoError);
        uint8_t data[2];
        EXPECT_EQ(walker.ReadPiece(data, 8), 2u);
        EXPECT_EQ(walker.EndChunk(), NoError);
        EXPECT_TRUE(walker.NextChunkIs("IDAT"));
        EXPECT_EQ(walker.EndChunk(), NoError);
        // The next chunk is "IEND": not entered, the walker stays where it was.
        EXPECT_FALSE(walker.NextChunkIs("IDAT"));
        // After the refused IEND, the walker still reports the empty second IDAT with nothing left
        // to read.
        EXPECT_TRUE(walker.Is("IDAT"));
        EXPECT_EQ(walker.DataLeft(), 0u);
    }
}

// Reads a whole picture strictly, collecting every chunk in file order. Each chunk comes back with
// its full data, except image data chunks, which come back empty.
TEST(ChunkWalker, StrictReaderHandsBackEveryChunkWithTheDataItReadWhole) {
    // Two 2-pixel grey rows, each led by filter byte 0.
    const Bytes rows = {0, 10, 20, 0, 30, 40};
    const Bytes compressed = PngFileBuilder::Deflate(rows);
    // The compressed stream is split at its midpoint, so the rows are inflated across two IDAT
    // chunks.
    const Bytes half(compressed.begin(), compressed.begin() + long(compressed.size() / 2));
    const Bytes rest(compressed.begin() + long(compressed.size() / 2), compressed.end());
    const Bytes file = PngFileBuilder()
                           .Ihdr(2, 2, 8, 0)
                           .Chunk("tEXt", kText)
                           .Chunk("IDAT", half)
                           .Chunk("IDAT", rest)
                           .Chunk("tIME", {7, 1, 2, 3, 4, 5, 6})
                           .Iend()
                           .Build();
    MemoryReadStream stream(file);
    PngErrorCode error = NoError;
    std::vector<FileChunk> chunks;
    // The error code is printed only if the read returns false.
    ASSERT_TRUE(ReadRawPicture(stream, error, Limits{}, &chunks)) << int(error);
    const std::vector<std::pair<std::string, Bytes>> want = {
        {"IHDR", Bytes{0, 0, 0, 2, 0, 0, 0, 2, 8, 0, 0, 0, 0}},
        {"tEXt", kText},
        {"IDAT", {}},
        {"IDAT", {}},
        {"tIME", {7, 1, 2, 3, 4, 5, 6}},
        {"IEND", {}},
    };
    ASSERT_EQ(chunks.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // The name is held as a byte sequence, so it is turned into a string to compare.
        EXPECT_EQ(std::string(chunks[i].Name.begin(), chunks[i].Name.end()), want[i].first);
        EXPECT_EQ(chunks[i].Data, want[i].second) << want[i].first;
    }
}

}  // namespace
}  // namespace tavlo
