/*
 * Checks how PngImage reads and writes chunks, using files built in memory by PngFileBuilder. It
 * covers the result and ErrorCode of LoadFromStream for broken headers, lengths and duplicates,
 * and the order in which loaded or created chunks end up in Chunks. It also checks what
 * SaveToStream writes back, and the gamma table and transparency kind derived from ancillary
 * chunks.
 */
#include "png/chunk_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/memory_stream.h"
#include "png/ancillary_chunks.h"
#include "png/png_image.h"
#include "png_file_builder.h"

namespace tavlo {
namespace {

using testing::Bytes;
using testing::kTinyGreyRows;
using testing::PngFileBuilder;
using testing::SplitChunks;

// The boolean and the error code are kept apart because they can disagree: several cases below
// load with true while ErrorCode still names a fault.
struct LoadResult {
    bool result;
    uint8_t error;
};

LoadResult Load(PngImage& image, const Bytes& file) {
    MemoryReadStream stream(file);
    bool result = image.LoadFromStream(stream);
    return {result, image.ErrorCode};
}

// Builds a 1 x 1 8-bit grey file (IHDR, IDAT of kTinyGreyRows, IEND). The callbacks add chunks
// before or after the image data, which is where the error cases differ.
Bytes Tiny(const std::function<void(PngFileBuilder&)>& beforeIdat = {},
           const std::function<void(PngFileBuilder&)>& afterIdat = {}) {
    PngFileBuilder builder;
    builder.Ihdr(1, 1, 8, 0);
    if (beforeIdat) beforeIdat(builder);
    builder.Idat(kTinyGreyRows);
    if (afterIdat) afterIdat(builder);
    builder.Iend();
    return builder.Build();
}

// With no IDAT, these header cases expect the header's own error to be reported, not the
// NoImageData that a valid header of this kind gets below.
Bytes HeaderWith(uint32_t width, uint8_t depth, uint8_t type, uint8_t interlace,
                 uint8_t compression) {
    return PngFileBuilder().Ihdr(width, 1, depth, type, interlace, compression).Iend().Build();
}

TEST(LoadFromStreamTest, ErrorCodesAndResults) {
    Bytes badSignature = Tiny();
    // Index 3 is the 'G' of the signature, and the bit 0x20 flips its case.
    badSignature[3] ^= 0x20;
    Bytes noIend = PngFileBuilder().Ihdr(1, 1, 8, 0).Idat(kTinyGreyRows).Build();
    Bytes hugeLength =
        PngFileBuilder().Ihdr(1, 1, 8, 0).Raw({0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't'}).Build();
    Bytes bigLength =
        PngFileBuilder().Ihdr(1, 1, 8, 0).Raw({0xFF, 0xFF, 0xFF, 0xFF, 'I', 'D', 'A', 'T'}).Build();
    // A header needs 13 data bytes, so 12 is too short.
    Bytes shortIhdr = PngFileBuilder().Chunk("IHDR", Bytes(12, 0)).Iend().Build();

    struct Case {
        const char* what;
        Bytes file;
        bool result;
        uint8_t error;
    };
    // In this table, a fault met before any image data makes the load return false, while faults
    // after it leave true with the error set. The two tRNS cases show this with the same chunk in
    // two places. A second PLTE, gAMA or IHDR counts as UnknownCriticalChunk. The PLTE limit of
    // 768 bytes and the tRNS limit of 256 bytes come from a palette of at most 256 entries.
    const Case cases[] = {
        {"valid", Tiny(), true, NoError},
        {"shorter than a signature", Bytes{0x89, 'P', 'N'}, false, InvalidHeader},
        {"changed signature byte", badSignature, false, InvalidHeader},
        {"first chunk not IHDR", PngFileBuilder().Chunk("cHRM", Bytes(32, 0)).Build(), false,
         IhdrNotFirst},
        {"short header", shortIhdr, false, InvalidIhdr},
        {"width 65536", HeaderWith(65536, 8, 0, 0, 0), false, SizeExceedsRange},
        {"compression 1", HeaderWith(1, 8, 0, 0, 1), false, UnknownCompression},
        {"interlace 2", HeaderWith(1, 8, 0, 2, 0), false, UnknownInterlaceMethod},
        {"truecolour of depth 4", HeaderWith(1, 4, 2, 0, 0), false, InvalidIhdr},
        {"colour type 1", HeaderWith(1, 8, 1, 0, 0), false, InvalidIhdr},
        {"palette of depth 16", HeaderWith(1, 16, 3, 0, 0), false, InvalidIhdr},
        {"palette of 769 bytes", Tiny([](auto& b) { b.Chunk("PLTE", Bytes(769, 0)); }), false,
         InvalidPalette},
        {"palette not a multiple of 3", Tiny([](auto& b) { b.Chunk("PLTE", Bytes(4, 0)); }), false,
         InvalidPalette},
        {"transparency of 257 bytes", Tiny([](auto& b) { b.Chunk("tRNS", Bytes(257, 0)); }), false,
         InvalidPalette},
        {"transparency of 257 bytes after the data",
         Tiny({}, [](auto& b) { b.Chunk("tRNS", Bytes(257, 0)); }), true, InvalidPalette},
        {"second palette",
         Tiny([](auto& b) { b.Chunk("PLTE", Bytes(3, 0)).Chunk("PLTE", Bytes(3, 0)); }), false,
         UnknownCriticalChunk},
        {"second gamma",
         Tiny([](auto& b) { b.Chunk("gAMA", Bytes(4, 0)).Chunk("gAMA", Bytes(4, 0)); }), false,
         UnknownCriticalChunk},
        {"second header", Tiny([](auto& b) { b.Ihdr(1, 1, 8, 0); }), false, UnknownCriticalChunk},
        {"no image data", PngFileBuilder().Ihdr(1, 1, 8, 0).Iend().Build(), false, NoImageData},
        {"ends after the image data", noIend, true, UnexpectedEndOfImage},
        {"length of 2^31 or more", hugeLength, false, UnexpectedEndOfImage},
        {"length beyond the stream", bigLength, true, UnexpectedEndOfImage},
    };
    for (const Case& c : cases) {
        PngImage image;
        LoadResult have = Load(image, c.file);
        EXPECT_EQ(have.result, c.result) << c.what;
        // The error codes are uint8_t, so they are cast to int to make gtest print numbers rather
        // than characters.
        EXPECT_EQ(int(have.error), int(c.error)) << c.what << ": have " << ErrorText(have.error);
    }
}

// A chunk longer than the limit is taken for a damaged length: nothing is
// reserved for it, and the file counts as ending there.
TEST(LoadFromStreamTest, ChunkLongerThanTheLimitEndsTheLoad) {
    struct Case {
        uint32_t limit;
        bool result;
        uint8_t error;
    };
    const Case cases[] = {
        {20, true, NoError},
        {19, true, UnexpectedEndOfImage},   // the text after the image data
        {12, false, UnexpectedEndOfImage},  // the 13 bytes of the header
    };
    // The text is padded to exactly 20 bytes. A limit of 20 fits it, 19 refuses it after the image
    // data (so the load still returns true), and 12 refuses even the 13-byte IHDR before anything
    // is loaded.
    Bytes text = {'T', 'i', 't', 'l', 'e', 0};
    text.resize(20, 'x');
    const Bytes file = Tiny({}, [&](auto& b) { b.Chunk("tEXt", text); });
    for (const Case& c : cases) {
        PngImage image;
        image.Limits.ChunkBytes = c.limit;
        LoadResult have = Load(image, file);
        EXPECT_EQ(have.result, c.result) << "limit " << c.limit;
        EXPECT_EQ(int(have.error), int(c.error))
            << "limit " << c.limit << ": have " << ErrorText(have.error);
    }
}

TEST(LoadFromStreamTest, UnreadableFileIsAnInvalidHeader) {
    PngImage image;
    // An unopenable file gets the same error as a bad signature.
    EXPECT_FALSE(image.LoadFromFile("/nonexistent/picture.png"));
    EXPECT_EQ(image.ErrorCode, InvalidHeader);
}

TEST(LoadFromStreamTest, CrcMismatchFailsOnlyWhenStrict) {
    Bytes file = PngFileBuilder()
                     .Ihdr(1, 1, 8, 0)
                     .Chunk("tEXt", {'k', 0, 'v'}, /*correctCrc=*/false)
                     .Idat(kTinyGreyRows)
                     .Iend()
                     .Build();
    PngImage lenient;
    EXPECT_EQ(Load(lenient, file).error, NoError);
    EXPECT_NE(lenient.FindChunk("tEXt"), nullptr);

    PngImage strict;
    // The wrong CRC is only reported with StrictCrc set; the lenient load above keeps the chunk
    // and reports NoError.
    strict.StrictCrc = true;
    LoadResult have = Load(strict, file);
    EXPECT_FALSE(have.result);
    EXPECT_EQ(have.error, InvalidCrc);
}

// 65535 x 65535 pixels of 16-bit RGBA at 8 bytes each is about 34.4e9 bytes. The header alone must
// refuse it, since the file has no IDAT whose size could be checked.
TEST(LoadFromStreamTest, HugePictureIsRefusedBeforeAllocating) {
    PngImage image;
    Bytes file = PngFileBuilder().Ihdr(65535, 65535, 16, 6).Iend().Build();
    LoadResult have = Load(image, file);
    EXPECT_FALSE(have.result);
    EXPECT_EQ(have.error, SizeExceedsRange);
}

// Chunks is expected in placement order, not file order: the tRNS read before IDAT is listed after
// it.
TEST(ChunkPlacementTest, TypicalFileIsHeldInPlacementOrder) {
    Bytes file = PngFileBuilder()
                     .Ihdr(1, 1, 8, 3)
                     .Chunk("gAMA", {0, 0, 0xB1, 0x8F})
                     .Chunk("PLTE", {1, 2, 3})
                     .Chunk("tRNS", {0})
                     .Idat(kTinyGreyRows)
                     .Chunk("tEXt", {'a', 0, 'b'})
                     .Iend()
                     .Build();
    PngImage image;
    ASSERT_EQ(Load(image, file).error, NoError);
    EXPECT_EQ(testing::ChunkNames(image),
              (std::vector<std::string>{"IHDR", "gAMA", "PLTE", "IDAT", "tRNS", "tEXt", "IEND"}));
}

// cHRM and the tEXt after IEND do not appear in the list, and the IDAT following the first leaves
// only one IDAT entry. The unknown "Abcd" from before the data moves behind IDAT, and both tIME
// chunks are kept.
TEST(ChunkPlacementTest, DroppedSkippedAndKeptChunks) {
    Bytes file = PngFileBuilder()
                     .Ihdr(1, 1, 8, 0)
                     .Chunk("cHRM", Bytes(32, 1))
                     .Chunk("Abcd", {9})
                     .Idat(kTinyGreyRows)
                     .Chunk("IDAT", {1, 2, 3})
                     .Chunk("tIME", Bytes(7, 1))
                     .Chunk("tIME", Bytes(7, 2))
                     .Chunk("gama", {1})
                     .Iend()
                     .Chunk("tEXt", {'x', 0, 'y'})
                     .Build();
    PngImage image;
    ASSERT_EQ(Load(image, file).error, NoError);
    EXPECT_EQ(testing::ChunkNames(image),
              (std::vector<std::string>{"IHDR", "IDAT", "Abcd", "tIME", "tIME", "gama", "IEND"}));
}

// Whatever the order of creation, each chunk lands in its placement slot, and an unknown name goes
// just before IEND. A second chunk of any of the six kinds is refused with nullptr, which leaves
// the seven already created.
TEST(CreateChunkTest, PlacementRulesOnAnEmptyAndAFullList) {
    auto create = [](PngImage& image, const char* name) {
        return CreateChunk(image, reinterpret_cast<const uint8_t*>(name));
    };
    PngImage image;
    ASSERT_NE(create(image, "tRNS"), nullptr);  // nothing else yet: index 0
    ASSERT_NE(create(image, "IHDR"), nullptr);
    ASSERT_NE(create(image, "IEND"), nullptr);
    ASSERT_NE(create(image, "IDAT"), nullptr);
    ASSERT_NE(create(image, "PLTE"), nullptr);
    ASSERT_NE(create(image, "gAMA"), nullptr);
    ASSERT_NE(create(image, "zzzz"), nullptr);
    EXPECT_EQ(testing::ChunkNames(image),
              (std::vector<std::string>{"IHDR", "PLTE", "gAMA", "IDAT", "tRNS", "zzzz", "IEND"}));
    for (const char* refused : {"IHDR", "IEND", "IDAT", "PLTE", "gAMA", "tRNS"}) {
        EXPECT_EQ(create(image, refused), nullptr) << refused;
    }
    EXPECT_EQ(image.Chunks.size(), 7u);
}

// Malformed chunks such as a 3-byte gAMA or an IEND with data come back byte for byte. The tEXt
// chunk {'a', 0} is written back as one zero byte, and the 6-byte tIME as seven zero bytes.
TEST(ChunkRoundTripTest, ChunksAreWrittenBackAsRead) {
    const Bytes unknown = {1, 2, 3, 4, 5};
    const Bytes text = {'T', 'i', 't', 'l', 'e', 0, 'h', 'i'};
    const Bytes time = {0x07, 0xEA, 12, 12, 21, 30, 59};
    const Bytes shortGamma = {0, 1, 2};
    Bytes file = PngFileBuilder()
                     .Ihdr(1, 1, 8, 0)
                     .Chunk("gAMA", shortGamma)
                     .Chunk("tRNS", {0, 7})
                     .Idat(kTinyGreyRows)
                     .Chunk("quUx", unknown)
                     .Chunk("tEXt", text)
                     .Chunk("tEXt", {'a', 0})
                     .Chunk("tIME", time)
                     .Chunk("tIME", Bytes(6, 9))
                     .Chunk("IEND", {0xAB})
                     .Build();
    PngImage image;
    ASSERT_EQ(Load(image, file).error, NoError);
    MemoryStream saved;
    image.SaveToStream(saved);

    std::map<std::string, std::vector<Bytes>> written;
    for (const auto& chunk : SplitChunks(saved.Bytes())) written[chunk.Name].push_back(chunk.Data);
    EXPECT_EQ(written["gAMA"], std::vector<Bytes>{shortGamma});
    EXPECT_EQ(written["tRNS"], std::vector<Bytes>({{0, 7}}));
    EXPECT_EQ(written["quUx"], std::vector<Bytes>{unknown});
    EXPECT_EQ(written["tEXt"], std::vector<Bytes>({text, Bytes{0}}));
    EXPECT_EQ(written["tIME"], std::vector<Bytes>({time, Bytes(7, 0)}));
    EXPECT_EQ(written["IEND"], std::vector<Bytes>({{0xAB}}));
}

// The gAMA value is big-endian, so 0xB18F is 45455 and 0x0186A0 is 100000. Per these cases, 45455
// gives an identity table, and 100000 lifts entry 1 to 21 and entry 254 to 255. A value of 0 and a
// 3-byte chunk both leave the identity table.
TEST(GammaTest, TablesFromTheGammaChunk) {
    struct Case {
        Bytes gamma;
        int index;
        uint8_t want;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0xB1, 0x8F}, 1, 1},                                         // 45455: identity
        {{0x00, 0x00, 0xB1, 0x8F}, 128, 128}, {{0x00, 0x01, 0x86, 0xA0}, 1, 21},  // 100000
        {{0x00, 0x01, 0x86, 0xA0}, 254, 255}, {{0x00, 0x01, 0x86, 0xA0}, 255, 255},
        {{0x00, 0x00, 0x00, 0x00}, 100, 100},  // 0 leaves the tables alone
        {{0x00, 0x01, 0x86}, 100, 100},        // damaged: identity, not gamma 1
    };
    for (const Case& c : cases) {
        PngImage image;
        Load(image, Tiny([&](auto& b) { b.Chunk("gAMA", c.gamma); }));
        EXPECT_EQ(image.GammaTable[c.index], c.want) << "entry " << c.index;
    }
}

// In these cases, kind 0 means no tRNS for grey or palette pictures. Kind 1 covers a grey or
// truecolour key, and a palette alpha with one 0 among otherwise 255 entries. Other palette
// alphas, including all 255, and colour types 4 and 6 give kind 2.
TEST(TransparencyTest, KindAndSingleTransparent) {
    struct Case {
        uint8_t colourType;
        Bytes trns;  // empty: no chunk
        int kind;
    };
    const Case cases[] = {
        {0, {}, 0},
        {0, {0, 5}, 1},
        {2, {0, 1, 0, 2, 0, 3}, 1},
        {3, {}, 0},
        {3, {0, 255, 255}, 1},
        {3, {0, 128}, 2},
        {3, {255, 255}, 2},
        {4, {}, 2},
        {6, {}, 2},
    };
    for (const Case& c : cases) {
        PngFileBuilder builder;
        builder.Ihdr(1, 1, 8, c.colourType);
        // The 9-byte palette holds three entries, one per byte of the longest tRNS case.
        if (c.colourType == 3) builder.Chunk("PLTE", Bytes(9, 0));
        if (!c.trns.empty()) builder.Chunk("tRNS", c.trns);
        // With no IDAT the load ends with NoImageData. TransparencyKind is still read, so the
        // header and tRNS must already be taken in by then.
        builder.Iend();
        PngImage image;
        Load(image, builder.Build());
        EXPECT_EQ(image.TransparencyKind(), c.kind) << "type " << int(c.colourType);
    }
}

}  // namespace
}  // namespace tavlo
