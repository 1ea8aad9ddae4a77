// Reductions: each format offered holds exactly the picture, each reduction
// is offered where it is lossless, and none where it would change a pixel.
#include "png/shrink/reductions.h"

#include <gtest/gtest.h>

#include "shrink_test_support.h"

namespace tavlo {
namespace {

using testing::Compare;

bool SameFormat(const RawFormat& a, const RawFormat& b) {
    return a.Width == b.Width && a.Height == b.Height && a.BitDepth == b.BitDepth &&
           a.ColourType == b.ColourType && a.Palette == b.Palette &&
           a.Transparency == b.Transparency;
}
using testing::FileOf;
using testing::MakePicture;

// Every format's picture, made at once.
std::vector<RawPicture> Made(const std::vector<LosslessFormat>& formats) {
    std::vector<RawPicture> pictures;
    for (const LosslessFormat& format : formats) {
        pictures.push_back(*format.Picture());
        EXPECT_TRUE(SameFormat(pictures.back().Format, format.Format()));
    }
    return pictures;
}

struct Expected {
    uint8_t ColourType;
    uint8_t BitDepth;
    size_t TransparencyBytes;
};

struct ReductionCase {
    const char* Name;
    RawPicture Picture;
    Expected First;               // the format with the fewest bits per pixel
    std::vector<uint8_t> Absent;  // colour types that must not be offered
};

// A well-mixed byte for every sample: pictures of far more than 256 colours.
uint32_t Noise(uint32_t x, uint32_t y, uint32_t s) {
    uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ s * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
}

std::vector<ReductionCase> Cases() {
    std::vector<ReductionCase> cases;
    // 16-bit samples that repeat their high byte: 8-bit grey of two levels, 1 bit.
    cases.push_back({"sixteen_bits_grey_two_levels",
                     MakePicture(9, 5, 6, 16,
                                 [](uint32_t x, uint32_t y, uint32_t s) {
                                     return s == 3 ? 65535u : (x + y) % 2 ? 65535u : 0u;
                                 }),
                     {0, 1, 0},
                     {}});
    // A real low byte keeps 16 bits; grey stays grey at 16 bits.
    cases.push_back(
        {"sixteen_bits_needed",
         MakePicture(9, 5, 2, 16, [](uint32_t x, uint32_t, uint32_t) { return x * 1001u; }),
         {0, 16, 0},
         {3}});
    // Three colours: a 2-bit palette.
    cases.push_back({"three_colours",
                     MakePicture(13, 4, 2, 8,
                                 [](uint32_t x, uint32_t, uint32_t s) { return (x % 3) * 40 + s; }),
                     {3, 2, 0},
                     {0}});
    // Many colours, opaque: RGB, and no alpha channel.
    cases.push_back({"opaque_photo",
                     MakePicture(40, 20, 6, 8,
                                 [](uint32_t x, uint32_t y, uint32_t s) {
                                     return s == 3 ? 255u : Noise(x, y, s) & 0xFF;
                                 }),
                     {2, 8, 0},
                     {3, 6}});
    // Binary alpha, the transparent pixels of one colour no opaque pixel has: a key.
    cases.push_back({"binary_alpha_one_colour",
                     MakePicture(40, 20, 6, 8,
                                 [](uint32_t x, uint32_t y, uint32_t s) {
                                     const bool clear = (x + y) % 5 == 0;
                                     if (s == 3) return clear ? 0u : 255u;
                                     return clear ? 7u : (Noise(x, y, s) & 0xFF) | 8;
                                 }),
                     {2, 8, 6},
                     {3, 6}});
    // The key's colour on an opaque pixel too: the alpha channel stays.
    cases.push_back({"key_colour_also_opaque",
                     MakePicture(40, 20, 6, 8,
                                 [](uint32_t x, uint32_t y, uint32_t s) {
                                     if (s == 3) return (x + y) % 5 == 0 ? 0u : 255u;
                                     return x == 1 && y == 0   ? 7u
                                            : (x + y) % 5 == 0 ? 7u
                                                               : (Noise(x, y, s) & 0xFF) | 8;
                                 }),
                     {6, 8, 0},
                     {2, 3}});
    // Transparent pixels of different colours: their colours are part of the picture.
    cases.push_back({"clear_pixels_of_many_colours",
                     MakePicture(40, 20, 6, 8,
                                 [](uint32_t x, uint32_t y, uint32_t s) {
                                     return s == 3 ? ((x + y) % 5 == 0 ? 0u : 255u)
                                                   : Noise(x, y, s) & 0xFF;
                                 }),
                     {6, 8, 0},
                     {2, 3}});
    // Grey levels that are multiples of 17: 4-bit grey.
    cases.push_back(
        {"grey_sixteen_levels",
         MakePicture(40, 3, 0, 8, [](uint32_t x, uint32_t, uint32_t) { return (x % 16) * 17; }),
         {0, 4, 0},
         {2, 6}});
    // One level that is not: 8-bit grey; the palette would need as many bits.
    cases.push_back({"grey_odd_level",
                     MakePicture(40, 3, 0, 8,
                                 [](uint32_t x, uint32_t y, uint32_t) {
                                     return x == 3 && y == 1 ? 1u : (x % 16) * 17;
                                 }),
                     {0, 8, 0},
                     {2, 6}});
    // Translucent grey: grey with alpha, or a palette with tRNS.
    cases.push_back(
        {"translucent_few_colours",
         MakePicture(20, 3, 6, 8,
                     [](uint32_t x, uint32_t, uint32_t s) { return s == 3 ? x * 10 : 100u; }),
         {3, 8, 20},
         {0, 2}});
    return cases;
}

TEST(Reductions, EachFormatHoldsThePictureAndTheSmallestIsOffered) {
    for (const ReductionCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> original = FileOf(c.Picture);
        const std::vector<RawPicture> formats = Made(LosslessFormats(c.Picture, {}));
        ASSERT_FALSE(formats.empty());
        const RawFormat& first = formats.front().Format;
        EXPECT_EQ(first.ColourType, c.First.ColourType);
        EXPECT_EQ(first.BitDepth, c.First.BitDepth);
        EXPECT_EQ(first.Transparency.size(), c.First.TransparencyBytes);
        for (const RawPicture& format : formats) {
            EXPECT_EQ(Compare(original, FileOf(format)), PictureMatch::Same)
                << "colour type " << int(format.Format.ColourType) << " depth "
                << int(format.Format.BitDepth);
            for (uint8_t absent : c.Absent) EXPECT_NE(format.Format.ColourType, absent);
        }
    }
}

TEST(Reductions, PaletteFilesAreReorderedAndShrunkToTheirUsedEntries) {
    RawPicture picture =
        MakePicture(10, 2, 3, 8, [](uint32_t x, uint32_t, uint32_t) { return x % 2 ? 200u : 5u; });
    for (int i = 0; i < 256; ++i)
        picture.Format.Palette.insert(picture.Format.Palette.end(), {uint8_t(i), 0, 0});
    picture.Format.Transparency.assign(10, 128);
    const std::vector<RawPicture> formats = Made(LosslessFormats(picture, {}));
    for (const RawPicture& format : formats)
        EXPECT_EQ(Compare(FileOf(picture), FileOf(format)), PictureMatch::Same);
    EXPECT_EQ(formats.front().Format.BitDepth, 1);
    EXPECT_EQ(formats.front().Format.Palette.size(), 6u);
    EXPECT_EQ(formats.front().Format.Transparency.size(), 1u);
}

TEST(Reductions, ChunksThatBindTheFormatKeepIt) {
    const RawPicture greyInColour =
        MakePicture(8, 2, 2, 8, [](uint32_t x, uint32_t, uint32_t) { return x * 30; });
    const std::vector<RawPicture> bound = Made(LosslessFormats(greyInColour, {false, true}));
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound.front().Rows, greyInColour.Rows);
    // A colour profile: no grey format, but a palette (a colour format) is fine.
    for (const LosslessFormat& format : LosslessFormats(greyInColour, {true, false}))
        EXPECT_NE(format.Format().ColourType, 0);
}

TEST(Reductions, PaletteIndexesPastThePaletteLeaveThePictureAsItIs) {
    RawPicture picture = MakePicture(4, 1, 3, 8, [](uint32_t x, uint32_t, uint32_t) { return x; });
    picture.Format.Palette = {1, 2, 3, 4, 5, 6};
    const std::vector<RawPicture> formats = Made(LosslessFormats(picture, {}));
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats.front().Rows, picture.Rows);
}

// A huge picture is held once: the format it is already in hands back the
// picture itself, and only formats that differ make rows of their own.
TEST(Reductions, TheFormatThePictureIsInIsThePictureItself) {
    struct Case {
        const char* Name;
        RawPicture Picture;
    };
    const Case cases[] = {
        {"grey",
         MakePicture(16, 4, 0, 8,
                     [](uint32_t x, uint32_t y, uint32_t) { return (x * 37 + y * 11) & 0xFF; })},
        {"colour", MakePicture(16, 4, 2, 8, Noise)},
        {"sixteen_bits", MakePicture(16, 4, 6, 16, Noise)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<LosslessFormat> formats = LosslessFormats(c.Picture, {});
        size_t itself = 0;
        for (const LosslessFormat& format : formats) {
            const HeldPicture held = format.Picture();
            if (&*held == &c.Picture) ++itself;
        }
        EXPECT_EQ(itself, 1u);
    }
    // Padding bits past the last pixel are not the rows a format makes.
    RawPicture padded =
        MakePicture(3, 2, 0, 1, [](uint32_t x, uint32_t, uint32_t) { return x % 2; });
    padded.Rows[0] |= 1;
    for (const LosslessFormat& format : LosslessFormats(padded, {}))
        EXPECT_NE(&*format.Picture(), &padded);
}

}  // namespace
}  // namespace tavlo
