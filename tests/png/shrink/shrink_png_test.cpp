// Shrinking a PNG file: every picture of both corpora comes out the same at
// full precision at every effort, and each metadata policy keeps its chunks
// in places PNG allows.
#include "png/shrink/shrink_png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "../corpus_files.h"
#include "../png_file_builder.h"
#include "png/shrink/trials.h"
#include "shrink_test_support.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;
using testing::Compare;
using testing::FileOf;
using testing::MakePicture;

// Both corpora, and the benchmark's pictures of real life when
// TAVLO_BENCH_CORPUS names their folder (bench/peers/make-corpus.sh).
std::vector<fs::path> CorpusFiles() {
    const char* bench = std::getenv("TAVLO_BENCH_CORPUS");
    return testing::IntactCorpusFiles({bench ? bench : ""});
}

TEST(ShrinkPngFile, EveryCorpusPictureStaysTheSameAtEveryEffort) {
    const std::vector<fs::path> files = CorpusFiles();
    ASSERT_GT(files.size(), 50u);
    for (const fs::path& path : files) {
        const std::vector<uint8_t> original = testing::ReadFileBytes(path);
        for (int effort : {1, 2, 3}) {
            ShrinkOptions options;
            options.Effort = effort;
            options.KeepInterlace = effort == 3;
            options.Strip = effort == 2 ? MetadataPolicy::None : MetadataPolicy::Safe;
            const ShrunkFile shrunk = ShrinkPngFile(original, options);
            ASSERT_EQ(shrunk.Error, NoError) << path;
            ASSERT_EQ(Compare(original, shrunk.Bytes), PictureMatch::Same)
                << path << " effort " << effort;
        }
    }
}

TEST(ShrinkPngFile, NoEffortWritesALargerFileThanTheOneBelow) {
    for (const fs::path& path : CorpusFiles()) {
        const std::vector<uint8_t> original = testing::ReadFileBytes(path);
        size_t below = SIZE_MAX;
        for (int effort : {1, 2, 3}) {
            ShrinkOptions options;
            options.Effort = effort;
            options.Strip = MetadataPolicy::All;
            const size_t size = ShrinkPngFile(original, options).Bytes.size();
            EXPECT_LE(size, below) << path << " effort " << effort;
            below = size;
        }
    }
}

TEST(ShrinkPngFile, DamagedFilesGiveTheirError) {
    std::vector<uint8_t> file =
        FileOf(MakePicture(5, 5, 0, 8, [](auto x, auto, auto) { return x; }));
    file[30] ^= 1;  // in the header's CRC
    EXPECT_EQ(ShrinkPngFile(file, {}).Error, InvalidCrc);
}

TEST(ShrinkPngFile, ZopfliAndSixteenBitSamplesStayExact) {
    const RawPicture deep = MakePicture(30, 20, 6, 16, [](uint32_t x, uint32_t y, uint32_t s) {
        return (x * 2111u + y * 977u + s * 13u) & 0xFFFF;
    });
    const std::vector<uint8_t> original = FileOf(deep);
    ShrinkOptions options;
    options.Zopfli = true;
    const ShrunkFile shrunk = ShrinkPngFile(original, options);
    EXPECT_EQ(Compare(original, shrunk.Bytes), PictureMatch::Same);
    EXPECT_LT(shrunk.Bytes.size(), original.size());
}

// Image data squeezed far harder than the quickest effort squeezes, behind
// a text chunk: stripping the chunk alone gives a smaller file than
// compressing the picture anew.
TEST(ShrinkPngFile, NoFileComesOutLargerThanItsOwnImageDataWithTheChunksKept) {
    const RawPicture picture = MakePicture(64, 64, 0, 8, [](uint32_t x, uint32_t y, uint32_t) {
        uint32_t h = ((x + y / 8 * 5) % 24) * 0x9E3779B1u;
        return (h ^ h >> 13) % 7 * 37;
    });
    // Every deflater of efforts 1 to 3, and Zopfli's long runs.
    const testing::Bytes squeezed = FinalCompression(
        FilterPicture(picture, 0, FilterStrategy::None), EffortSet("1110"), ZopfliUse::Asked, 1);
    auto build = [&](bool withText) {
        testing::PngFileBuilder builder;
        builder.Ihdr(64, 64, 8, 0);
        if (withText) builder.Chunk("tEXt", {'a', 0, 'b'});
        return builder.Chunk("IDAT", squeezed).Iend().Build();
    };
    ShrinkOptions quickest;
    quickest.Effort = 1;
    quickest.Strip = MetadataPolicy::All;
    const ShrunkFile shrunk = ShrinkPngFile(build(true), quickest);
    EXPECT_LE(shrunk.Bytes.size(), build(false).size());
    EXPECT_EQ(Compare(build(true), shrunk.Bytes), PictureMatch::Same);
}

// 200 pairs of grey and alpha in no order: as palette indexes the image data
// is half as large, but the palette and its transparency outweigh that.
TEST(ShrinkPngFile, FormatsAreRankedByTheirWholeFiles) {
    const RawPicture picture = MakePicture(16, 16, 4, 8, [](uint32_t x, uint32_t y, uint32_t s) {
        uint32_t h = (x * 0x9E3779B1u) ^ (y * 0x85EBCA77u);
        h ^= h >> 15;
        const uint32_t pair = h * 0x2C1B3C6Du % 200;
        return s == 0 ? pair * 73 % 256 : 40 + pair;
    });
    for (int effort : {1, 2, 3}) {
        ShrinkOptions options;
        options.Effort = effort;
        const ShrunkFile shrunk = ShrinkPngFile(FileOf(picture), options);
        ASSERT_EQ(shrunk.Error, NoError);
        EXPECT_EQ(testing::SplitChunks(shrunk.Bytes).front().Data[9], 4) << "effort " << effort;
    }
}

// A palette picture of four colours in no order, large enough that its
// palette pays, with one chunk of each kind around its image data.
std::vector<uint8_t> FileWithMetadata() {
    testing::Bytes rows;
    for (uint32_t y = 0; y < 16; ++y) {
        rows.push_back(0);
        for (uint32_t x = 0; x < 16; ++x) {
            uint32_t h = (x * 0x9E3779B1u) ^ (y * 0x85EBCA77u);
            h ^= h >> 15;
            rows.push_back(uint8_t(h * 0x2C1B3C6Du >> 24) & 0x33);  // two indexes below 4
        }
    }
    return testing::PngFileBuilder()
        .Ihdr(32, 16, 4, 3)
        .Chunk("gAMA", {0, 0, 0xB1, 0x8F})
        .Chunk("iCCP", {'p', 0, 0, 0x78, 0x9C, 3, 0, 0, 0, 0, 1})
        .Chunk("PLTE", {0, 0, 0, 200, 40, 40, 40, 160, 60, 255, 255, 255})
        .Chunk("bKGD", {1})
        .Chunk("pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1})
        .Chunk("prVt", {1, 2, 3})
        .Idat(rows)
        .Chunk("tEXt", {'a', 0, 'b'})
        .Iend()
        .Build();
}

std::vector<std::string> NamesOf(const std::vector<uint8_t>& file) {
    std::vector<std::string> names;
    for (const testing::RawChunk& chunk : testing::SplitChunks(file)) names.push_back(chunk.Name);
    return names;
}

TEST(ShrinkPngFile, EachMetadataPolicyKeepsItsChunks) {
    using Names = std::vector<std::string>;
    const struct {
        MetadataPolicy Policy;
        Names Expected;
    } cases[] = {
        {MetadataPolicy::Safe, {"IHDR", "gAMA", "iCCP", "PLTE", "pHYs", "IDAT", "IEND"}},
        {MetadataPolicy::All, {"IHDR", "PLTE", "IDAT", "IEND"}},
        {MetadataPolicy::None,
         {"IHDR", "gAMA", "iCCP", "PLTE", "bKGD", "pHYs", "prVt", "IDAT", "tEXt", "IEND"}},
    };
    const std::vector<uint8_t> original = FileWithMetadata();
    for (const auto& c : cases) {
        ShrinkOptions options;
        options.Strip = c.Policy;
        const ShrunkFile shrunk = ShrinkPngFile(original, options);
        ASSERT_EQ(shrunk.Error, NoError);
        EXPECT_EQ(NamesOf(shrunk.Bytes), c.Expected);
        EXPECT_EQ(Compare(original, shrunk.Bytes), PictureMatch::Same);
    }
}

// An "eXIf" in little-endian order: orientation 6 (turned a quarter) between
// a camera make and a time.
const testing::Bytes kTurnedExif = {'I',  'I',  42, 0, 8, 0, 0, 0,  // header, directory at 8
                                    3,    0,                        // three entries
                                    0x0F, 0x01, 2,  0, 4, 0, 0, 0, 'C', 'a', 'm', 0,  // make
                                    0x12, 0x01, 3,  0, 1, 0, 0, 0, 6,   0,   0,   0,  // orientation
                                    0x32, 0x01, 2,  0, 4, 0, 0, 0, '2', '0', '2', 0,
                                    0,    0,    0,  0};  // date, no next directory
const testing::Bytes kOnlyTurned = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3,
                                    0,   1,   0,  0, 0, 6, 0, 0, 0, 0, 0,    0,    0};

// Readers turn a picture by its first "eXIf" alone, and only by one before the
// image data: stripping keeps that orientation and never moves a later one
// into force.
TEST(ShrinkPngFile, TheOrientationOutlivesStripping) {
    using Exifs = std::vector<testing::Bytes>;
    const testing::Bytes rows = {0, 0x01, 0x23, 0, 0x32, 0x10};
    const auto fileWith = [&](const Exifs& before, const Exifs& after) {
        testing::PngFileBuilder file;
        file.Ihdr(4, 2, 4, 3).Chunk("PLTE", {0, 0, 0, 80, 80, 80, 160, 160, 160, 255, 255, 255});
        for (const testing::Bytes& exif : before) file.Chunk("eXIf", exif);
        file.Idat(rows);
        for (const testing::Bytes& exif : after) file.Chunk("eXIf", exif);
        return file.Iend().Build();
    };
    testing::Bytes upright = kTurnedExif;
    upright[8 + 2 + 12 + 8] = 1;
    const struct {
        const char* Name;
        Exifs Before, After;
        MetadataPolicy Policy;
        Exifs KeptBefore, KeptAfter;
    } cases[] = {
        {"safe", {kTurnedExif}, {}, MetadataPolicy::Safe, {kOnlyTurned}, {}},
        {"all", {kTurnedExif}, {}, MetadataPolicy::All, {kOnlyTurned}, {}},
        {"none", {kTurnedExif}, {kTurnedExif}, MetadataPolicy::None, {kTurnedExif}, {kTurnedExif}},
        {"normal orientation", {upright}, {}, MetadataPolicy::Safe, {}, {}},
        {"no TIFF structure", {{1, 2, 3}}, {}, MetadataPolicy::Safe, {}, {}},
        {"after the image data", {}, {kTurnedExif}, MetadataPolicy::Safe, {}, {}},
        {"after the image data, all", {}, {kTurnedExif}, MetadataPolicy::All, {}, {}},
        {"before and after", {kTurnedExif}, {kTurnedExif}, MetadataPolicy::Safe, {kOnlyTurned}, {}},
        {"a second one", {upright, kTurnedExif}, {}, MetadataPolicy::Safe, {}, {}},
    };
    for (const auto& c : cases) {
        ShrinkOptions options;
        options.Strip = c.Policy;
        const std::vector<uint8_t> original = fileWith(c.Before, c.After);
        const ShrunkFile shrunk = ShrinkPngFile(original, options);
        ASSERT_EQ(shrunk.Error, NoError) << c.Name;
        EXPECT_EQ(Compare(original, shrunk.Bytes), PictureMatch::Same) << c.Name;
        Exifs keptBefore, keptAfter;
        bool imageDataSeen = false;
        for (const testing::RawChunk& chunk : testing::SplitChunks(shrunk.Bytes)) {
            imageDataSeen |= chunk.Name == "IDAT";
            if (chunk.Name == "eXIf")
                (imageDataSeen ? keptAfter : keptBefore).push_back(chunk.Data);
        }
        EXPECT_EQ(keptBefore, c.KeptBefore) << c.Name;
        EXPECT_EQ(keptAfter, c.KeptAfter) << c.Name;
    }
}

// Where libpng ignores a "tRNS" or takes only part of it, the file written
// shows the picture as libpng does.
TEST(ShrinkPngFile, TransparencyAsLibpngShowsIt) {
    const testing::Bytes palette = {0, 0, 0, 80, 80, 80, 160, 160, 160};
    const std::vector<uint8_t> fiveForThree = testing::PngFileBuilder()
                                                  .Ihdr(4, 2, 8, 3)
                                                  .Chunk("PLTE", palette)
                                                  .Chunk("tRNS", {0, 0, 0, 0, 0})
                                                  .Idat({0, 0, 1, 2, 0, 0, 2, 1, 0, 1})
                                                  .Iend()
                                                  .Build();
    const ShrunkFile opaque = ShrinkPngFile(fiveForThree, {});
    ASSERT_EQ(opaque.Error, NoError);
    for (const std::string& name : NamesOf(opaque.Bytes)) EXPECT_NE(name, "tRNS");

    const auto keyed = [](const testing::Bytes& key) {
        return testing::PngFileBuilder()
            .Ihdr(4, 2, 2, 0)
            .Chunk("tRNS", key)
            .Idat({0, 0b00011011, 0, 0b11100100})
            .Iend()
            .Build();
    };
    const ShrunkFile shrunk = ShrinkPngFile(keyed({0xFF, 0xF6}), {});
    ASSERT_EQ(shrunk.Error, NoError);
    EXPECT_EQ(Compare(keyed({0, 2}), shrunk.Bytes), PictureMatch::Same);
}

TEST(ShrinkPngFile, BytesPastTheEndAreNoChunksToKeep) {
    std::vector<uint8_t> original = FileWithMetadata();
    const testing::Bytes junk =
        testing::PngFileBuilder().Chunk("IHDR", {1}).Chunk("tEXt", {}).Build();
    original.insert(original.end(), junk.begin() + 8, junk.end());
    ShrinkOptions options;
    options.Strip = MetadataPolicy::None;
    const ShrunkFile shrunk = ShrinkPngFile(original, options);
    ASSERT_EQ(shrunk.Error, NoError);
    EXPECT_EQ(Compare(original, shrunk.Bytes), PictureMatch::Same);
    EXPECT_EQ(NamesOf(shrunk.Bytes).back(), "IEND");
    EXPECT_EQ(NamesOf(shrunk.Bytes).size(), 10u);
}

TEST(ShrinkPngFile, ABackgroundChunkKeepsThePictureInItsFormat) {
    ShrinkOptions options;
    options.Strip = MetadataPolicy::None;
    const ShrunkFile kept = ShrinkPngFile(FileWithMetadata(), options);
    const testing::RawChunk header = testing::SplitChunks(kept.Bytes).front();
    EXPECT_EQ(header.Data[8], 4);  // the palette's four entries would fit two bits
    options.Strip = MetadataPolicy::Safe;
    const ShrunkFile reduced = ShrinkPngFile(FileWithMetadata(), options);
    EXPECT_EQ(testing::SplitChunks(reduced.Bytes).front().Data[8], 2);
}

TEST(ShrinkPngFile, SignificantBitsFollowTheNewFormat) {
    // Two grey levels stored as 16-bit colour: 8-bit grey, whose one channel
    // has 8 bits and so no more significant ones.
    const testing::Bytes rows = {0, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
                                 0, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    const std::vector<uint8_t> original = testing::PngFileBuilder()
                                              .Ihdr(1, 2, 16, 2)
                                              .Chunk("sBIT", {12, 12, 12})
                                              .Idat(rows)
                                              .Iend()
                                              .Build();
    const ShrunkFile shrunk = ShrinkPngFile(original, {});
    ASSERT_EQ(Compare(original, shrunk.Bytes), PictureMatch::Same);
    const std::vector<testing::RawChunk> chunks = testing::SplitChunks(shrunk.Bytes);
    EXPECT_EQ(chunks[0].Data[9], 0);  // grey
    ASSERT_EQ(chunks[1].Name, "sBIT");
    EXPECT_EQ(chunks[1].Data, (testing::Bytes{8}));
}

// A picture whose every third pixel is fully transparent, of a colour of its
// own (one of two clear entries of a palette), and the rest black or white.
std::vector<uint8_t> ClearPixelsOfManyColours(uint8_t colourType, uint8_t depth) {
    const uint32_t top = (1u << depth) - 1;
    const uint32_t alphaSample = colourType == 6 ? 3 : 1;
    const auto sample = [&](uint32_t x, uint32_t y, uint32_t s) -> uint32_t {
        const bool clear = (x + 2 * y) % 3 == 0;
        const uint32_t noise = (x * 37 + y * 101 + s * 53) % 251;
        if (colourType == 3) return clear ? noise % 2 : 2 + x / 8;
        if (s == alphaSample) return clear ? 0 : top;
        // A 16-bit colour that 8 bits cannot hold keeps the picture at 16 bits.
        if (clear) return depth == 16 ? noise * 257 + 1 : noise;
        return x / 8 * top;
    };
    RawPicture picture = MakePicture(16, 16, colourType, depth, sample);
    if (colourType == 3) {
        picture.Format.Palette = {1, 2, 3, 4, 5, 6, 0, 0, 0, 255, 255, 255};
        picture.Format.Transparency = {0, 0};
    }
    return FileOf(picture);
}

TEST(ShrinkPngFile, FreeClearColourMakesClearPixelsCheaperAndOnlyThem) {
    for (const auto& [colourType, depth] :
         std::vector<std::pair<uint8_t, uint8_t>>{{6, 8}, {6, 16}, {4, 16}, {3, 8}}) {
        const std::vector<uint8_t> original = ClearPixelsOfManyColours(colourType, depth);
        ShrinkOptions options;
        const ShrunkFile kept = ShrinkPngFile(original, options);
        options.FreeClearColour = true;
        const ShrunkFile free = ShrinkPngFile(original, options);
        ASSERT_EQ(free.Error, NoError);
        EXPECT_LT(free.Bytes.size(), kept.Bytes.size()) << int(colourType) << "/" << int(depth);
        EXPECT_EQ(Compare(original, kept.Bytes), PictureMatch::Same);
        EXPECT_EQ(Compare(original, free.Bytes), PictureMatch::Differs);
        MemoryReadStream a(original), b(free.Bytes);
        EXPECT_EQ(ComparePictureFiles(a, b, ClearColour::Free), PictureMatch::Same);
    }
    // A kept background names an entry of alpha 0, whose colour it shows.
    const std::vector<uint8_t> background = testing::PngFileBuilder()
                                                .Ihdr(4, 2, 8, 3)
                                                .Chunk("PLTE", {1, 2, 3, 4, 5, 6, 0, 0, 0})
                                                .Chunk("tRNS", {0, 0})
                                                .Chunk("bKGD", {1})
                                                .Idat({0, 0, 1, 2, 1, 0, 2, 1, 0, 0})
                                                .Iend()
                                                .Build();
    ShrinkOptions options;
    options.FreeClearColour = true;
    options.Strip = MetadataPolicy::None;
    EXPECT_EQ(Compare(background, ShrinkPngFile(background, options).Bytes), PictureMatch::Same);
}

}  // namespace
}  // namespace tavlo
