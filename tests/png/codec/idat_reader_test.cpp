// The one reader of compressed image data, strict and forgiving.
#include "png/codec/idat_reader.h"

#include <gtest/gtest.h>

#include "../png_file_builder.h"
#include "platform/memory_stream.h"
#include "png/codec/chunk_walker.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::PngFileBuilder;

// A filter byte and 15 grey bytes: the one row of the 15 x 1, 8-bit grey picture that FileOf
// declares.
const Bytes kRows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The header, then the compressed rows cut into the given image data chunks,
// then what follows.
Bytes FileOf(const std::vector<Bytes>& idats, const Bytes& after) {
    PngFileBuilder builder;
    builder.Ihdr(15, 1, 8, 0);
    for (const Bytes& data : idats) builder.Chunk("IDAT", data);
    return builder.Raw(after).Build();
}

// What Fill returned, the first failure, and what ExpectEnd said (strict).
struct Outcome {
    int32_t filled;
    PngErrorCode error;
    PngErrorCode end;
};

// Walks the signature and the header chunk, then reads the IDAT data into rows with the given
// leniency. A strict reader is asked about the stream's end only when Fill returned rows.
Outcome Read(const Bytes& file, Leniency leniency, Bytes& rows) {
    MemoryReadStream stream(file);
    ChunkWalker walker(stream, leniency, Limits{});
    EXPECT_EQ(walker.ReadSignature(), NoError);
    EXPECT_EQ(walker.NextChunk(), NoError);
    EXPECT_EQ(walker.SkipChunk(), NoError);
    // A strict walker does not enter a chunk that runs past the end.
    if (!walker.NextChunkIs("IDAT")) return {-1, UnexpectedEndOfImage, NoError};
    IdatReader reader(walker);
    EXPECT_TRUE(reader.Reserve());
    EXPECT_TRUE(reader.StartInflating());
    // 0xEE marks any byte that Fill never wrote.
    rows.assign(kRows.size(), 0xEE);
    const int32_t filled = reader.Fill(rows.data(), uint32_t(kRows.size()));
    const bool atEnd = leniency == Leniency::Strict && filled > 0;
    const PngErrorCode end = atEnd ? reader.ExpectEnd() : NoError;
    return {filled, reader.Error(), end};
}

TEST(IdatReader, StrictAndForgivingReadTheSameIntactDataAndDifferOnDamage) {
    const Bytes z = PngFileBuilder::Deflate(kRows);
    // head is the first 5 compressed bytes, so the stream can be split across chunks part way
    // through.
    const Bytes head(z.begin(), z.begin() + 5), tail(z.begin() + 5, z.end());
    const Bytes iend = PngFileBuilder().Iend().Build();
    // Drops the 8-byte signature, leaving the IEND chunk alone.
    const Bytes iendChunk(iend.begin() + 8, iend.end());
    // Stored, so that a cut gives exactly the bytes before it.
    Bytes cutChunk = FileOf({PngFileBuilder::Deflate(kRows, 0)}, {});
    // Cutting 14 bytes removes the chunk's CRC, the 4-byte Adler-32 checksum and the last 6 of the
    // 16 stored row bytes, so 10 remain for the forgiving reader to return.
    cutChunk.resize(cutChunk.size() - 4 - 6 - 4);
    // Only the first 8 of the 16 row bytes, so the stream ends early.
    const Bytes fewerRows = PngFileBuilder::Deflate(Bytes(kRows.begin(), kRows.begin() + 8));
    Bytes moreRows = kRows;
    moreRows.push_back(99);
    // One byte more than the rows, so data remains after Fill is done.
    const Bytes runsOn = PngFileBuilder::Deflate(moreRows);
    const int32_t all = int32_t(kRows.size());
    struct Case {
        const char* name;
        Bytes file;
        Outcome strict, forgiving;
    };
    // Strict fails every damaged file. Forgiving returns what the cut stored stream holds and
    // accepts a stream that runs on, but still fails when compressed data is missing.
    const Case cases[] = {
        {"in one chunk", FileOf({z}, iendChunk), {all, NoError, NoError}, {all, NoError, NoError}},
        {"in two chunks with an empty one between",
         FileOf({head, {}, tail}, iendChunk),
         {all, NoError, NoError},
         {all, NoError, NoError}},
        {"the file ends inside a chunk",
         cutChunk,
         {-1, UnexpectedEndOfImage, NoError},
         {10, NoError, NoError}},
        {"the file ends after a chunk",
         FileOf({head}, {}),
         {-1, UnexpectedEndOfImage, NoError},
         {-1, MissingMultipleIdat, NoError}},
        {"another chunk inside the data",
         FileOf({head}, iendChunk),
         {-1, UnexpectedEndOfImage, NoError},
         {-1, MissingMultipleIdat, NoError}},
        {"the stream ends before the rows",
         FileOf({fewerRows}, iendChunk),
         {-1, UnexpectedEndOfImage, NoError},
         {-1, MissingMultipleIdat, NoError}},
        {"the stream runs on after the rows",
         FileOf({runsOn}, iendChunk),
         {all, ZlibError, ZlibError},
         {all, NoError, NoError}},
    };
    for (const Case& c : cases) {
        for (const Leniency leniency : {Leniency::Strict, Leniency::Forgiving}) {
            const Outcome& want = leniency == Leniency::Strict ? c.strict : c.forgiving;
            Bytes rows;
            const Outcome got = Read(c.file, leniency, rows);
            const char* mode = leniency == Leniency::Strict ? "strict" : "forgiving";
            EXPECT_EQ(got.filled, want.filled) << c.name << ", " << mode;
            EXPECT_EQ(got.error, want.error) << c.name << ", " << mode;
            EXPECT_EQ(got.end, want.end) << c.name << ", " << mode;
            // Row bytes are compared only when the whole row came back.
            if (got.filled == all) {
                EXPECT_EQ(rows, kRows) << c.name << ", " << mode;
            }
        }
    }
}

}  // namespace
}  // namespace tavlo
