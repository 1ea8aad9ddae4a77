// What the smallest-files mode makes of GIF and BMP files: PNG files of the
// whole picture, proven against it.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "app/batch/batch_test_files.h"
#include "app/rewrite/rewrite_file.h"
#include "platform/memory_stream.h"
#include "png/codec/animation_reader.h"
#include "png/codec/raw_picture.h"
#include "png/codec/same_picture.h"

namespace tavlo {
namespace {

using namespace test;

using Pixel = std::array<uint8_t, 4>;

RawPicture Rgba(uint32_t width, uint32_t height, const std::vector<Pixel>& pixels) {
    RawPicture picture;
    picture.Format = {width, height, 8, 6, 0, {}, {}};
    for (const Pixel& pixel : pixels)
        picture.Rows.insert(picture.Rows.end(), pixel.begin(), pixel.end());
    return picture;
}

bool ShowsPicture(const fs::path& png, const RawPicture& want) {
    const Bytes written = ReadFile(png);
    const Bytes wanted = PngOf(want, 9);
    MemoryReadStream a(written), b(wanted);
    return ComparePictureFiles(a, b) == PictureMatch::Same;
}

// Bytes after the end make a small file larger than any PNG file of its picture.
Bytes Padded(Bytes bytes) {
    bytes.resize(bytes.size() + 300);
    return bytes;
}

class ConvertToPngTest : public ScratchFolderTest {
  protected:
    RewriteResult Convert(const char* name, const Bytes& bytes) {
        const fs::path source = folder_ / name;
        WriteFile(source, bytes);
        RewriteJob job;
        job.Path = source.string();
        job.Target = fs::path(source).replace_extension(".png").string();
        job.Plan = SmallestFilesPlan({});
        return RewriteFile(job);
    }
};

// Entry i of the builder's tables is (i, 2i, 3i).
Pixel Entry(uint8_t i) {
    return {i, uint8_t(2 * i), uint8_t(3 * i), 255};
}
const Pixel kNothing{0, 0, 0, 0};

TEST_F(ConvertToPngTest, GifKeepsItsLogicalScreen) {
    // A banner drawn at an offset of a larger screen.
    GifBuilder banner;
    banner.Screen("89a", 4, 2, 2).ImageAt(1, 1, 2, 1, LiteralData({1, 2})).Raw({';'});
    // The tiles of a "high-colour" GIF, images without delays side by side.
    GifBuilder tiles;
    tiles.Screen("89a", 4, 1, 2);
    tiles.GraphicControl(0, 0, 0).ImageAt(0, 0, 2, 1, LiteralData({1, 2}));
    tiles.GraphicControl(0, 0, 0).ImageAt(2, 0, 2, 1, LiteralData({3, 3}), 2);
    tiles.Raw({';'});
    struct Case {
        const char* name;
        const GifBuilder& gif;
        RawPicture want;
    };
    const Case cases[] = {
        {"banner.gif", banner,
         Rgba(4, 2,
              {kNothing, kNothing, kNothing, kNothing, kNothing, Entry(1), Entry(2), kNothing})},
        {"tiles.gif", tiles, Rgba(4, 1, {Entry(1), Entry(2), Entry(3), Entry(3)})},
    };
    for (const Case& c : cases) {
        const RewriteResult result = Convert(c.name, Padded(c.gif.Bytes()));
        ASSERT_EQ(result.Outcome, RewriteOutcome::Rewritten) << c.name;
        EXPECT_TRUE(ShowsPicture(result.TargetPath, c.want)) << c.name;
    }
}

TEST_F(ConvertToPngTest, AnimatedGifBecomesAnAnimatedPngOfItsComposedFrames) {
    GifBuilder gif;
    gif.Screen("89a", 2, 1, 2).Looping(0);
    gif.GraphicControl(0, 20, 0).Image(2, 1, LiteralData({1, 2}));
    gif.GraphicControl(0, 30, 0).Image(2, 1, LiteralData({2, 1}));
    const Bytes bytes = Padded(gif.Raw({';'}).Bytes());
    const RewriteResult result = Convert("moving.gif", bytes);
    ASSERT_EQ(result.Outcome, RewriteOutcome::Rewritten);
    EXPECT_EQ(ReadFile(folder_ / "moving.gif"), bytes);

    const Bytes png = ReadFile(folder_ / "moving.png");
    MemoryReadStream stream(png);
    PngErrorCode error = NoError;
    const std::optional<Animation> animation = ReadAnimation(stream, error);
    ASSERT_TRUE(animation) << ErrorText(error);
    EXPECT_EQ(animation->Plays, 0u);
    EXPECT_FALSE(animation->HiddenDefault);
    const std::vector<Pixel> frames[] = {{Entry(1), Entry(2)}, {Entry(2), Entry(1)}};
    const uint16_t delays[] = {20, 30};
    ASSERT_EQ(animation->Frames.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const AnimationFrame& frame = animation->Frames[i];
        EXPECT_EQ(frame.DelayNumerator * 100u, delays[i] * frame.DelayDenominator) << i;
        MemoryStream made, wanted;
        WriteRawPicture(frame.Picture, RawEncoding{}, made);
        WriteRawPicture(Rgba(2, 1, frames[i]), RawEncoding{}, wanted);
        made.SetPosition(0);
        wanted.SetPosition(0);
        EXPECT_EQ(ComparePictureFiles(made, wanted), PictureMatch::Same) << i;
    }
}

// A frame that keeps only what its image changed is proven like any other:
// the file is written, and holds the change alone.
TEST_F(ConvertToPngTest, AnimatedGifFramesHoldWhatChanged) {
    GifBuilder gif;
    gif.Screen("89a", 3, 2, 2).Looping(0);
    gif.GraphicControl(0, 20, 0).Image(3, 2, LiteralData({1, 1, 1, 1, 1, 1}));
    gif.GraphicControl(0, 20, 0).Image(3, 2, LiteralData({1, 1, 1, 1, 1, 2}));
    const RewriteResult result = Convert("moving.gif", Padded(gif.Raw({';'}).Bytes()));
    ASSERT_EQ(result.Outcome, RewriteOutcome::Rewritten);
    const Bytes png = ReadFile(folder_ / "moving.png");
    MemoryReadStream stream(png);
    PngErrorCode error = NoError;
    const std::optional<Animation> animation = ReadAnimation(stream, error);
    ASSERT_TRUE(animation) << ErrorText(error);
    ASSERT_EQ(animation->Frames.size(), 2u);
    const AnimationFrame& second = animation->Frames[1];
    EXPECT_EQ(second.X, 2u);
    EXPECT_EQ(second.Y, 1u);
    EXPECT_EQ(second.Picture.Format.Width, 1u);
    EXPECT_EQ(second.Picture.Format.Height, 1u);
}

TEST_F(ConvertToPngTest, GifWithABrokenCodeIsRefusedAsDamaged) {
    // Clear, 1, then 7 where 6 is the next free code.
    CodePacker codes;
    for (uint32_t code : {4, 1, 7, 5}) codes.Add(code, 3);
    GifBuilder gif;
    gif.Screen("89a", 3, 1, 2).Image(3, 1, ImageData(2, codes.Bytes())).Raw({';'});
    const RewriteResult result = Convert("broken.gif", Padded(gif.Bytes()));
    EXPECT_EQ(result.Outcome, RewriteOutcome::Damaged);
    EXPECT_EQ(ExitStatusOf(result.Outcome), 1);
    EXPECT_EQ(RewriteMessage(result, "broken.gif", Wording::Report), "damaged GIF file");
    EXPECT_FALSE(fs::exists(folder_ / "broken.png"));
}

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitfields = 3;
constexpr uint32_t kAlphaBitfields = 6;

// A 2 x 1 BMP file of 16- or 32-bit pixels, with an information header of
// headerSize bytes naming the masks (red, green, blue, alpha) as far as it
// holds them; a 40-byte header with bit fields has three masks after it,
// with alpha bit fields four.
Bytes PackedBmp(uint32_t headerSize, uint32_t compression, uint16_t bits,
                std::array<uint32_t, 4> masks, std::array<uint32_t, 2> pixels) {
    const size_t masksAfter = headerSize != 40                 ? 0
                              : compression == kBitfields      ? 3
                              : compression == kAlphaBitfields ? 4
                                                               : 0;
    const uint32_t offset = 14 + headerSize + uint32_t(4 * masksAfter);
    const uint32_t stride = (2 * bits / 8 + 3) / 4 * 4;
    Bytes bmp{'B', 'M'};
    const auto le = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp.push_back(uint8_t(value >> (8 * i)));
    };
    le(offset + stride, 4), le(0, 4), le(offset, 4);
    le(headerSize, 4), le(2, 4), le(1, 4), le(1, 2), le(bits, 2), le(compression, 4);
    le(stride, 4), le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
    const size_t maskCount = masksAfter         ? masksAfter
                             : headerSize >= 56 ? 4
                             : headerSize >= 52 ? 3
                                                : 0;
    for (size_t i = 0; i < maskCount; ++i) le(masks[i], 4);
    bmp.resize(offset);
    for (uint32_t pixel : pixels) le(pixel, bits / 8);
    bmp.resize(offset + stride);
    return bmp;
}

TEST_F(ConvertToPngTest, BmpKeepsTheAlphaItsHeaderNames) {
    const std::array<uint32_t, 4> argb{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    const std::array<uint32_t, 2> pixels{0x80102030, 0x00405060};
    const RawPicture translucent = Rgba(2, 1, {{0x10, 0x20, 0x30, 0x80}, {0x40, 0x50, 0x60, 0}});
    const RawPicture opaque = Rgba(2, 1, {{0x10, 0x20, 0x30, 255}, {0x40, 0x50, 0x60, 255}});
    struct Case {
        const char* name;
        Bytes bmp;
        RawPicture want;
    };
    const Case cases[] = {
        {"v5_bitfields", PackedBmp(124, kBitfields, 32, argb, pixels), translucent},
        {"v4_rgb_with_alpha_mask", PackedBmp(108, kRgb, 32, {0, 0, 0, 0xFF000000}, pixels),
         translucent},
        {"header56_rgba_order",
         PackedBmp(56, kBitfields, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
                   {0x80302010, 0x00605040}),
         translucent},
        // 1-bit alpha, 5-bit colours: 31 is 255, 16 is 132, 5 is 41.
        {"v5_a1r5g5b5",
         PackedBmp(124, kBitfields, 16, {0x7C00, 0x03E0, 0x001F, 0x8000},
                   {0x8000 | 31 << 10 | 16, 5 << 5}),
         Rgba(2, 1, {{255, 0, 132, 255}, {0, 41, 0, 0}})},
        // The fourth byte of the usual header's 32-bit pixels is padding.
        {"info_rgb32_padding", PackedBmp(40, kRgb, 32, {}, pixels), opaque},
        {"info_bitfields_three_masks", PackedBmp(40, kBitfields, 32, argb, pixels), opaque},
        // An alpha never used, all zeros, is no transparency.
        {"v5_alpha_all_zero", PackedBmp(124, kBitfields, 32, argb, {0x102030, 0x405060}), opaque},
        {"v5_alpha_mask_over_red",
         PackedBmp(124, kBitfields, 32, {0xFF0000, 0xFF00, 0xFF, 0xFFFF0000}, pixels), opaque},
        // Alpha bit fields name the alpha mask after the usual header or in
        // the 56-byte one, and follow the same rules.
        {"info_alpha_bitfields", PackedBmp(40, kAlphaBitfields, 32, argb, pixels), translucent},
        {"header56_alpha_bitfields", PackedBmp(56, kAlphaBitfields, 32, argb, pixels), translucent},
        {"info_alpha_bitfields_a1r5g5b5",
         PackedBmp(40, kAlphaBitfields, 16, {0x7C00, 0x03E0, 0x001F, 0x8000},
                   {0x8000 | 31 << 10 | 16, 5 << 5}),
         Rgba(2, 1, {{255, 0, 132, 255}, {0, 41, 0, 0}})},
        {"info_alpha_bitfields_all_zero",
         PackedBmp(40, kAlphaBitfields, 32, argb, {0x102030, 0x405060}), opaque},
        {"info_alpha_bitfields_over_green",
         PackedBmp(40, kAlphaBitfields, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF00FF00}, pixels), opaque},
        {"info_alpha_bitfields_past_the_pixel",
         PackedBmp(40, kAlphaBitfields, 16, {0x7C00, 0x03E0, 0x001F, 0x10000},
                   {31 << 10 | 16, 5 << 5}),
         Rgba(2, 1, {{255, 0, 132, 255}, {0, 41, 0, 255}})},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.name) + ".bmp";
        const RewriteResult result = Convert(name.c_str(), Padded(c.bmp));
        ASSERT_EQ(result.Outcome, RewriteOutcome::Rewritten) << c.name;
        EXPECT_TRUE(ShowsPicture(result.TargetPath, c.want)) << c.name;
    }
}

// The header of an ICC profile of the colour space given ("RGB ",
// "GRAY"), with an empty tag table.
Bytes Profile(const char* colourSpace) {
    Bytes profile(132);
    profile[3] = 132;  // its size, big-endian
    std::memcpy(&profile[12], "mntr", 4);
    std::memcpy(&profile[16], colourSpace, 4);
    std::memcpy(&profile[20], "XYZ ", 4);
    std::memcpy(&profile[36], "acsp", 4);
    return profile;
}

// The BMP file with the profile after its pixels, as its V5 header names it.
Bytes WithProfile(Bytes bmp, const Bytes& profile) {
    const uint32_t fields[][2] = {{56, 0x4D424544},  // "MBED": the profile is embedded
                                  {112, uint32_t(bmp.size() - 14)},
                                  {116, uint32_t(profile.size())}};
    for (const auto& [at, value] : fields)
        for (uint32_t i = 0; i < 4; ++i) bmp[14 + at + i] = uint8_t(value >> (8 * i));
    bmp.insert(bmp.end(), profile.begin(), profile.end());
    return bmp;
}

// The profile of the PNG file's "iCCP" chunk; nothing without one.
std::optional<Bytes> ProfileOf(const fs::path& png) {
    const Bytes file = ReadFile(png);
    MemoryReadStream stream(file);
    PngErrorCode error = NoError;
    std::vector<FileChunk> chunks;
    EXPECT_TRUE(ReadRawPicture(stream, error, {}, &chunks)) << ErrorText(error);
    for (const FileChunk& chunk : chunks) {
        if (std::memcmp(chunk.Name.data(), "iCCP", 4) != 0) continue;
        const Bytes& data = chunk.Data;
        const auto nameEnd = std::find(data.begin(), data.end(), 0);
        EXPECT_LT(nameEnd - data.begin(), 80);
        EXPECT_EQ(nameEnd + 1 < data.end() ? nameEnd[1] : 1, 0);  // zlib
        if (nameEnd + 2 > data.end()) return Bytes{};
        Bytes profile(1 << 16);
        uLongf size = profile.size();
        const Bytes compressed(nameEnd + 2, data.end());
        EXPECT_EQ(uncompress(profile.data(), &size, compressed.data(), compressed.size()), Z_OK);
        profile.resize(size);
        return profile;
    }
    return std::nullopt;
}

TEST_F(ConvertToPngTest, BmpKeepsItsEmbeddedProfile) {
    const std::array<uint32_t, 4> argb{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    const Bytes bmp = PackedBmp(124, kBitfields, 32, argb, {0x80102030, 0x00405060});
    const Bytes rgb = Profile("RGB ");
    const RewriteResult result = Convert("profiled.bmp", Padded(WithProfile(bmp, rgb)));
    ASSERT_EQ(result.Outcome, RewriteOutcome::Rewritten);
    EXPECT_EQ(ProfileOf(result.TargetPath), rgb);
    // A profile of grey has no place beside RGB pixels in a PNG file.
    const RewriteResult grey = Convert("grey.bmp", Padded(WithProfile(bmp, Profile("GRAY"))));
    ASSERT_EQ(grey.Outcome, RewriteOutcome::Rewritten);
    EXPECT_EQ(ProfileOf(grey.TargetPath), std::nullopt);
}

}  // namespace
}  // namespace tavlo
