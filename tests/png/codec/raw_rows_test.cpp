// The strict reader of a file's own rows, and the comparison of two files'
// pictures at full precision that the automatic mode relies on.
#include "png/codec/raw_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "../corpus_files.h"
#include "../png_file_builder.h"
#include "platform/memory_stream.h"
#include "png/codec/raw_picture.h"
#include "png/codec/same_picture.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::PngFileBuilder;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Runs the strict intact check over the whole file in memory; NoError means every check along the
// way passed.
PngErrorCode Check(const Bytes& file) {
    MemoryReadStream stream(file);
    return CheckIntact(stream);
}

// Compares two files; where the first reads whole, the comparison with it
// at hand must come to the same answer.
PictureMatch Compare(const Bytes& a, const Bytes& b, ClearColour clear = ClearColour::Kept) {
    // Each comparison reads its streams to the end, so every call gets fresh streams over the same
    // bytes.
    MemoryReadStream first(a), second(b);
    const PictureMatch match = ComparePictureFiles(first, second, clear);
    MemoryReadStream whole(a), again(b);
    PngErrorCode error = NoError;
    // When the first file cannot be read whole, for instance because it is damaged, the
    // cross-check is skipped and only the streaming answer is returned.
    if (std::optional<RawPicture> picture = ReadRawPicture(whole, error)) {
        EXPECT_EQ(ComparePictureWithFile(*picture, again, clear), match);
    }
    return match;
}

// Every sample of the picture at the file's depth, in picture order.
std::vector<uint32_t> PictureSamples(const Bytes& file) {
    MemoryReadStream stream(file);
    RawRowReader reader(stream);
    // A file that does not open gives no samples, which then fails against any description that
    // lists some.
    if (reader.Open() != NoError) return {};
    const RawFormat& f = reader.Format();
    // Colour type 2 has three samples a pixel, 4 has two, 6 has four; grey and palette files have
    // one, so a palette picture gives its indexes, not its colours.
    const uint32_t channels = f.ColourType == 2   ? 3
                              : f.ColourType == 4 ? 2
                              : f.ColourType == 6 ? 4
                                                  : 1;
    // Sized for the whole picture, because interlaced passes each fill only some of its pixels.
    std::vector<uint32_t> samples(size_t(f.Width) * f.Height * channels);
    while (const uint8_t* row = reader.NextRow()) {
        const Adam7Pass& pass = reader.Pass();
        // RowWidth is the pixel count of the current row, which in an interlaced file is the row
        // of the current pass, so k runs over that row's samples.
        for (uint32_t k = 0; k < reader.RowWidth() * channels; ++k) {
            // Sample k belongs to pixel k / channels of the pass row, and the pass places its
            // pixels from StartColumn every ColumnStep; with StartColumn 4 and ColumnStep 8, that
            // pass's pixel 2 lands on column 20.
            const uint32_t x = pass.StartColumn + (k / channels) * pass.ColumnStep;
            uint32_t v = 0;
            if (f.BitDepth == 16) {
                // Sixteen-bit samples are two bytes, high byte first.
                v = uint32_t(row[2 * k]) << 8 | row[2 * k + 1];
            } else {
                const uint32_t bit = k * f.BitDepth;
                // Samples under 8 bits are packed from the high bit down: at depth 2, k = 1 gives
                // bit 2, a shift of 8 - 2 - 2 = 4 and mask 3, so byte 0b00011011 yields 1. At
                // depth 8 the shift is 0 and the mask 255.
                v = (row[bit / 8] >> (8 - f.BitDepth - bit % 8)) & ((1u << f.BitDepth) - 1);
            }
            // PictureRow is the row in the full picture, so interlaced and plain files land their
            // samples in the same places.
            samples[(size_t(reader.PictureRow()) * f.Width + x) * channels + k % channels] = v;
        }
    }
    // Damage found after the last row still makes the whole result empty.
    return reader.Finish() == NoError ? samples : std::vector<uint32_t>{};
}

// Our own corpus: each file's description lists its samples.
using testing::kOwnCorpus;
const fs::path kPngSuite = testing::kPublishedPngSuite;

std::vector<uint32_t> DescribedSamples(const fs::path& png) {
    // The path is copied because replace_extension changes it in place.
    std::ifstream in(fs::path(png).replace_extension(".txt"));
    std::vector<uint32_t> samples;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        // Every line whose first word is "samples" adds its numbers in order, so a description may
        // spread them over several lines. A description that is missing gives no samples.
        for (uint32_t v; key == "samples" && words >> v;) samples.push_back(v);
    }
    return samples;
}

// Files named as damaged must be refused by the check; every other file must pass and give exactly
// the samples its description lists.
TEST(RawRowReader, GivesEveryCorpusPictureItsSamplesAndRefusesEveryDamagedOne) {
    for (const fs::path& png : testing::PngFilesIn(kOwnCorpus)) {
        const Bytes file = ReadFile(png);
        if (testing::IsDamagedName(png)) {
            EXPECT_NE(Check(file), NoError) << png.filename();
        } else {
            EXPECT_EQ(Check(file), NoError) << png.filename();
            EXPECT_EQ(PictureSamples(file), DescribedSamples(png)) << png.filename();
        }
    }
}

TEST(RawRowReader, AgreesWithPngSuiteOnWhatIsDamaged) {
    for (const fs::path& png : testing::PngFilesIn(kPngSuite)) {
        const Bytes file = ReadFile(png);
        // The refusal must match the naming in both directions: an intact file refused fails, and
        // so does a damaged file accepted.
        EXPECT_EQ(Check(file) != NoError, testing::IsDamagedName(png)) << png.filename();
        if (!testing::IsDamagedName(png)) {
            // Comparing an intact file with itself also checks, through Compare, that the
            // whole-picture comparison agrees with the streaming one.
            EXPECT_EQ(Compare(file, file), PictureMatch::Same) << png.filename();
        }
    }
}

TEST(ComparePictureFiles, MatchesInterlacedAndPlainPngSuitePicturesPixelForPixel) {
    for (const char* kind : {"0g01", "0g02", "0g04", "0g08", "0g16", "2c08", "2c16", "3p01", "3p02",
                             "3p04", "3p08", "4a08", "4a16", "6a08", "6a16"}) {
        const Bytes interlaced = ReadFile(kPngSuite / (std::string("basi") + kind + ".png"));
        const Bytes plain = ReadFile(kPngSuite / (std::string("basn") + kind + ".png"));
        // Both orders are checked, so it does not matter which of the two files is the interlaced
        // one.
        EXPECT_EQ(Compare(interlaced, plain), PictureMatch::Same) << kind;
        EXPECT_EQ(Compare(plain, interlaced), PictureMatch::Same) << kind;
    }
    // Plain files of the same grey picture at 8 and 16 bits are expected to differ.
    EXPECT_EQ(Compare(ReadFile(kPngSuite / "basn0g08.png"), ReadFile(kPngSuite / "basn0g16.png")),
              PictureMatch::Differs);
    // The damaged file comes second, and the answer names it.
    EXPECT_EQ(Compare(ReadFile(kPngSuite / "basn0g01.png"), ReadFile(kPngSuite / "xcsn0g01.png")),
              PictureMatch::SecondDamaged);
}

// A 4 x 2 picture of the given depth and colour type from its filtered rows.
Bytes Picture(uint8_t depth, uint8_t colourType, const Bytes& rows, const Bytes& palette = {},
              const Bytes& transparency = {}) {
    // The rows must already carry their filter bytes. They go into one IDAT, after PLTE and tRNS
    // when those are given.
    PngFileBuilder builder;
    builder.Ihdr(4, 2, depth, colourType);
    if (!palette.empty()) builder.Chunk("PLTE", palette);
    if (!transparency.empty()) builder.Chunk("tRNS", transparency);
    return builder.Idat(rows).Iend().Build();
}

TEST(ComparePictureFiles, ComparesColoursAtFullPrecision) {
    // At 2 bits, 0b00011011 holds the levels 0, 1, 2, 3; scaled to 8 bits these are 0, 85, 170,
    // 255. grey4's nibbles 0, 5, 10, 15 scale by 17 to the same levels, and the second row of each
    // runs the other way.
    const Bytes grey2 = Picture(2, 0, {0, 0b00011011, 0, 0b11100100});
    const Bytes grey4 = Picture(4, 0, {0, 0x05, 0xAF, 0, 0xFA, 0x50});
    const Bytes grey8 = Picture(8, 0, {0, 0, 85, 170, 255, 0, 255, 170, 85, 0});
    // Each high byte is repeated in its low byte, for example 85, 85 = 0x5555 = 85 × 257, which is
    // exactly the 8-bit level widened.
    const Bytes grey16Doubled = Picture(16, 0,
                                        {0, 0, 0, 85, 85, 170, 170, 255, 255,  //
                                         0, 255, 255, 170, 170, 85, 85, 0, 0});
    // Only the first sample differs from grey16Doubled: it reads 0x0001, which no 8-bit level
    // widens to.
    const Bytes grey16Fine = Picture(16, 0,
                                     {0, 0, 1, 85, 85, 170, 170, 255, 255,  //
                                      0, 255, 255, 170, 170, 85, 85, 0, 0});
    const Bytes palette = Picture(8, 3, {0, 0, 1, 2, 3, 0, 3, 2, 1, 0},
                                  {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255});
    // The tRNS data {0, 85} is a 16-bit grey key of 85, so that level becomes fully transparent.
    const Bytes keyed = Picture(8, 0, {0, 0, 85, 170, 255, 0, 255, 170, 85, 0}, {}, {0, 85});
    const Bytes paletteAlpha =
        Picture(8, 3, {0, 0, 1, 2, 3, 0, 3, 2, 1, 0},
                {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255}, {255, 0});
    // What libpng shows of a "tRNS" it ignores or takes in part.
    const Bytes threeColours = {0, 0, 0, 85, 85, 85, 170, 170, 170};
    // Three pixels use the third palette entry, so the picture is expected to look the same
    // whether or not its tRNS is taken.
    const Bytes threeRows = {0, 0, 1, 2, 0, 0, 2, 1, 0, 1};
    const Bytes opaqueThree = Picture(8, 3, threeRows, threeColours);
    const Bytes fiveAlphasForThree = Picture(8, 3, threeRows, threeColours, {0, 0, 0, 0, 0});
    // The first tRNS matches paletteAlpha's; the case below expects the picture to be the same as
    // paletteAlpha's.
    const Bytes secondTrns = PngFileBuilder()
                                 .Ihdr(4, 2, 8, 3)
                                 .Chunk("PLTE", {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255})
                                 .Chunk("tRNS", {255, 0})
                                 .Chunk("tRNS", {0})
                                 .Idat({0, 0, 1, 2, 3, 0, 3, 2, 1, 0})
                                 .Iend()
                                 .Build();
    const Bytes grey2Key = Picture(2, 0, {0, 0b00011011, 0, 0b11100100}, {}, {0, 2});
    // The low two bits of 0xF6 are 2, the same key as grey2Key.
    const Bytes grey2HighKey = Picture(2, 0, {0, 0b00011011, 0, 0b11100100}, {}, {0xFF, 0xF6});
    // Key 10 at 4 bits is level 10 × 17 = 170, as key 2 at 2 bits is 2 × 85 = 170.
    const Bytes grey4Key = Picture(4, 0, {0, 0x05, 0xAF, 0, 0xFA, 0x50}, {}, {0, 10});
    // Pairs of grey and alpha where only level 85 has alpha 0, as under keyed's key.
    const Bytes greyAlpha = Picture(8, 4,
                                    {0, 0, 255, 85, 0, 170, 255, 255, 255,  //
                                     0, 255, 255, 170, 255, 85, 0, 0, 255});
    struct Case {
        const char* name;
        // The cases hold references to the pictures above, which outlive the loop.
        const Bytes& a;
        const Bytes& b;
        PictureMatch want;
    };
    const Case cases[] = {
        {"2-bit grey as 4-bit", grey2, grey4, PictureMatch::Same},
        {"2-bit grey as 8-bit", grey2, grey8, PictureMatch::Same},
        {"16-bit whose low bytes repeat the high ones", grey16Doubled, grey8, PictureMatch::Same},
        {"16-bit with one low byte of its own", grey16Fine, grey8, PictureMatch::Differs},
        {"grey levels as palette entries", palette, grey8, PictureMatch::Same},
        {"a tRNS key makes level 85 transparent", keyed, grey8, PictureMatch::Differs},
        {"tRNS entries of a palette", paletteAlpha, palette, PictureMatch::Differs},
        {"the same key as an alpha channel", keyed, greyAlpha, PictureMatch::Same},
        {"five tRNS entries for three colours are ignored", fiveAlphasForThree, opaqueThree,
         PictureMatch::Same},
        {"a second tRNS is ignored", secondTrns, paletteAlpha, PictureMatch::Same},
        {"only a key's bits of the depth count", grey2HighKey, grey2Key, PictureMatch::Same},
        {"a 2-bit key with high bits as a 4-bit key", grey2HighKey, grey4Key, PictureMatch::Same},
    };
    for (const Case& c : cases) EXPECT_EQ(Compare(c.a, c.b), c.want) << c.name;
}

// A 4 x 2 picture of 8 or 16 bits from its samples, row by row, unfiltered.
Bytes PictureOfSamples(uint8_t depth, uint8_t colourType, const std::vector<uint32_t>& samples) {
    Bytes rows;
    // The pictures are always two rows high, so half the samples make a row. Depths under 8 are
    // not packed here.
    const size_t perRow = samples.size() / 2;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Each row begins with filter byte 0, None.
        if (i % perRow == 0) rows.push_back(0);
        // At 16 bits the high byte goes first.
        if (depth == 16) rows.push_back(uint8_t(samples[i] >> 8));
        rows.push_back(uint8_t(samples[i]));
    }
    return Picture(depth, colourType, rows);
}

TEST(ComparePictureFiles, FreeClearColourLetsOnlyTheColourUnderAlphaZeroGo) {
    // Opaque, clear, clear, translucent; clear, opaque, clear, nearly clear.
    const std::vector<uint32_t> rgba = {10, 20, 30, 255, 0, 0, 0, 0,   1, 2, 3, 0, 40, 50, 60, 128,
                                        0,  0,  0,  0,   5, 5, 5, 255, 6, 6, 6, 0, 7,  7,  7,  1};
    std::vector<uint32_t> otherClear = rgba;
    // Changes only colour samples of pixels whose alpha is 0; sample 4, for example, becomes 103.
    for (size_t at : {4, 5, 6, 8, 16, 17, 24}) otherClear[at] = 99 + uint32_t(at);
    std::vector<uint32_t> alphaOne = rgba;
    // Sample 19 is the alpha of the clear pixel at 16.
    alphaOne[19] = 1;
    std::vector<uint32_t> translucentColour = rgba;
    // Sample 12 is the red of the pixel under alpha 128; sample 28 below is the red of the pixel
    // under alpha 1.
    translucentColour[12] = 41;
    std::vector<uint32_t> nearlyClearColour = rgba;
    nearlyClearColour[28] = 8;
    const auto wide = [](std::vector<uint32_t> samples) {
        // Multiplying by 257 repeats each byte, 255 becoming 65535, so the widened picture is the
        // 8-bit one at 16 bits.
        for (uint32_t& s : samples) s *= 257;
        return samples;
    };
    std::vector<uint32_t> otherClear16 = wide(rgba);
    // Sample 4 is the red of a pixel with alpha 0; sample 7 below is that pixel's alpha, raised to
    // 1 of 65535.
    otherClear16[4] = 0x1234;
    std::vector<uint32_t> alphaLow16 = wide(rgba);
    alphaLow16[7] = 0x0001;
    const std::vector<uint32_t> greyAlpha = {9, 255, 0, 0, 3, 0, 7, 128, 0, 0, 5, 255, 6, 0, 7, 1};
    std::vector<uint32_t> greyAlphaOther = greyAlpha;
    // Sample 4 is the grey of the third pixel, whose alpha is 0.
    greyAlphaOther[4] = 200;
    const Bytes grey = PictureOfSamples(8, 0, {9, 1, 1, 7, 1, 5, 1, 7});
    const Bytes keyed = Picture(8, 0, {0, 9, 1, 1, 7, 0, 1, 5, 1, 7}, {}, {0, 1});
    // Each pixel of level 1, under keyed's key, gets alpha 0 here with another level; every other
    // pixel keeps its level and is opaque.
    const Bytes keyedAsAlpha = PictureOfSamples(8, 4,
                                                {9, 255, 0, 0, 3, 0, 7, 255,  //
                                                 4, 0, 5, 255, 6, 0, 7, 255});
    const Bytes palette = {0, 0, 0, 10, 10, 10, 20, 20, 20};
    const Bytes indexes = {0, 0, 1, 2, 1, 0, 2, 1, 0, 0};
    // With tRNS {0, 0}, entries 0 and 1 have alpha 0 and entry 2, having no tRNS value, stays
    // opaque.
    const Bytes clearEntries = Picture(8, 3, indexes, palette, {0, 0});
    const Bytes otherClearEntries =
        Picture(8, 3, indexes, {50, 60, 70, 80, 90, 100, 20, 20, 20}, {0, 0});
    const Bytes halfClearEntries = Picture(8, 3, indexes, palette, {0, 1});
    const Bytes clearAsRgba =
        PictureOfSamples(8, 6, {0,  0,  0,  0,   7, 7, 7, 0, 20, 20, 20, 255, 1, 2, 3, 0,  //
                                20, 20, 20, 255, 9, 9, 9, 0, 8,  8,  8,  0,   0, 0, 0, 0});
    struct Case {
        const char* name;
        // Held by value, because most cases build their pictures in place.
        Bytes a, b;
        // The expected answers when clear colour is kept and when it is free.
        PictureMatch kept, free;
    };
    const PictureMatch same = PictureMatch::Same, differs = PictureMatch::Differs;
    const Case cases[] = {
        {"RGBA, colour under alpha 0", PictureOfSamples(8, 6, rgba),
         PictureOfSamples(8, 6, otherClear), differs, same},
        {"RGBA, alpha 0 against 1", PictureOfSamples(8, 6, rgba), PictureOfSamples(8, 6, alphaOne),
         differs, differs},
        {"RGBA, colour under alpha 128", PictureOfSamples(8, 6, rgba),
         PictureOfSamples(8, 6, translucentColour), differs, differs},
        {"RGBA, colour under alpha 1", PictureOfSamples(8, 6, rgba),
         PictureOfSamples(8, 6, nearlyClearColour), differs, differs},
        {"16-bit RGBA, colour under alpha 0", PictureOfSamples(16, 6, wide(rgba)),
         PictureOfSamples(16, 6, otherClear16), differs, same},
        {"16-bit RGBA against 8-bit", PictureOfSamples(16, 6, otherClear16),
         PictureOfSamples(8, 6, rgba), differs, same},
        {"16-bit RGBA, alpha 0 against 1 of 65535", PictureOfSamples(16, 6, wide(rgba)),
         PictureOfSamples(16, 6, alphaLow16), differs, differs},
        {"grey and alpha, level under alpha 0", PictureOfSamples(8, 4, greyAlpha),
         PictureOfSamples(8, 4, greyAlphaOther), differs, same},
        {"a tRNS key as alpha 0 of other levels", keyed, keyedAsAlpha, differs, same},
        {"a tRNS key against no alpha", keyed, grey, differs, differs},
        {"palette entries of alpha 0", clearEntries, otherClearEntries, differs, same},
        {"a palette entry of alpha 1", clearEntries, halfClearEntries, differs, differs},
        {"palette entries of alpha 0 as RGBA", clearEntries, clearAsRgba, differs, same},
    };
    for (const Case& c : cases) {
        // Every case runs in both orders, because neither answer may depend on which file comes
        // first.
        for (const bool swapped : {false, true}) {
            const Bytes& first = swapped ? c.b : c.a;
            const Bytes& second = swapped ? c.a : c.b;
            EXPECT_EQ(Compare(first, second), c.kept) << c.name << (swapped ? ", swapped" : "");
            EXPECT_EQ(Compare(first, second, ClearColour::Free), c.free)
                << c.name << (swapped ? ", swapped" : "");
        }
    }
}

TEST(RawRowReader, CallsDamageWhatTheWindowForgives) {
    const Bytes rows = {1, 10, 20, 30, 40, 2, 1, 1, 1, 1};
    const Bytes good = Picture(8, 0, rows);
    ASSERT_EQ(Check(good), NoError);

    // 8 bytes of signature, 25 of IHDR (length, type, 13 bytes of data, CRC) and IDAT's length and
    // type put the IDAT data at byte 41. This relies on the builder writing the rows as one IDAT
    // right after IHDR.
    const size_t idatData = 8 + 25 + 8;
    Bytes flippedData = good;  // the CRC no longer matches either
    flippedData[idatData + 4] ^= 0x10;
    Bytes flippedCrc = good;
    // The data's end is the start of the CRC; this flips a bit in its second byte.
    flippedCrc[idatData + PngFileBuilder::Deflate(rows).size() + 1] ^= 0x10;

    Bytes compressed = PngFileBuilder::Deflate(rows);
    // The zlib stream ends in its Adler-32 checksum, so its last byte is the checksum's low byte.
    compressed[compressed.size() - 1] ^= 0x01;  // the checksum at the end, CRC made to match
    const Bytes badChecksum =
        PngFileBuilder().Ihdr(4, 2, 8, 0).Chunk("IDAT", compressed).Iend().Build();

    Bytes cutStream = PngFileBuilder::Deflate(rows);
    cutStream.resize(cutStream.size() - 4);  // every row there, the end of the stream missing
    const Bytes unfinished =
        PngFileBuilder().Ihdr(4, 2, 8, 0).Chunk("IDAT", cutStream).Iend().Build();

    Bytes longer = rows;
    // A filter byte and four more bytes make a third row of a two-row picture.
    longer.insert(longer.end(), {0, 1, 2, 3, 4});  // a row more than the header says
    Bytes noEnd = good;
    // An IEND chunk has no data, so its length, type and CRC are exactly the last 12 bytes.
    noEnd.resize(noEnd.size() - 12);
    Bytes filterMethod = good;
    // Byte 11 of the IHDR data, after width, height, depth, colour type and compression method, is
    // the filter method.
    filterMethod[8 + 8 + 11] = 1;
    // The changed IHDR data is rebuilt into a new chunk so that its CRC matches, and only the
    // header itself is wrong.
    const Bytes filterMethodFile =
        PngFileBuilder()
            .Chunk("IHDR", Bytes(filterMethod.begin() + 16, filterMethod.begin() + 29))
            .Idat(rows)
            .Iend()
            .Build();
    struct Case {
        const char* name;
        Bytes file;
        PngErrorCode want;
    };
    const Case cases[] = {
        {"a flipped bit in the compressed data", flippedData, ZlibError},
        {"a flipped bit in the CRC of the image data", flippedCrc, InvalidCrc},
        {"a wrong checksum of the compressed data", badChecksum, ZlibError},
        {"compressed data without its end", unfinished, UnexpectedEndOfImage},
        {"more rows than the header says", Picture(8, 0, longer), ZlibError},
        {"no IEND", noEnd, UnexpectedEndOfImage},
        {"height 0", PngFileBuilder().Ihdr(4, 0, 8, 0).Idat(rows).Iend().Build(), InvalidIhdr},
        {"filter method 1", filterMethodFile, InvalidIhdr},
        {"a stale CRC on an ancillary chunk",
         PngFileBuilder()
             .Ihdr(4, 2, 8, 0)
             .Chunk("tEXt", {'a', 0, 'b'}, false)
             .Idat(rows)
             .Iend()
             .Build(),
         InvalidCrc},
        {"a palette picture without a palette", Picture(8, 3, rows), InvalidPalette},
    };
    // Compared as numbers, so a failure prints both codes.
    for (const Case& c : cases) EXPECT_EQ(int(Check(c.file)), int(c.want)) << c.name;
}

}  // namespace
}  // namespace tavlo
