#include "png/shrink/shrink_animation.h"

#include <gtest/gtest.h>

#include <optional>

#include "png/codec/animation_fixtures.h"
#include "png/codec/animation_reader.h"
#include "png/codec/same_animation.h"
#include "shrink_test_support.h"

namespace tavlo {
namespace {

using testing::AnimatedPng;
using testing::Bytes;
using testing::MakePicture;
using testing::ThreeFrames;

// Where the header's colour type and interlace method sit in a file.
constexpr size_t kColourTypeAt = 8 + 8 + 9;
constexpr size_t kInterlaceAt = 8 + 8 + 12;

struct Shrunk {
    Bytes Original;
    std::optional<Animation> Read;
    Bytes File;
};

Shrunk ShrinkFile(bool hidden, uint8_t interlace, const ShrinkOptions& options) {
    Shrunk shrunk;
    shrunk.Original = AnimatedPng(ThreeFrames(hidden), interlace);
    MemoryReadStream stream(shrunk.Original);
    PngErrorCode error = NoError;
    std::vector<FileChunk> chunks;
    shrunk.Read = ReadAnimation(stream, error, {}, &chunks);
    if (shrunk.Read) shrunk.File = ShrinkAnimation(*shrunk.Read, chunks, options);
    return shrunk;
}

// Every policy, effort and interlace choice keeps every frame with its
// fields and the hidden default image, in one format that holds the last
// frame's colour too, interlaced only where the options keep it so.
TEST(ShrinkAnimationTest, KeepsEveryFrameInOneFormat) {
    for (const bool hidden : {false, true}) {
        for (const uint8_t interlace : {0, 1}) {
            for (const bool keep : {false, true}) {
                for (const MetadataPolicy policy :
                     {MetadataPolicy::Safe, MetadataPolicy::All, MetadataPolicy::None}) {
                    for (const int effort : {1, 2, 3}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "hidden " << hidden << " interlace " << int(interlace)
                                     << " keep " << keep << " policy " << int(policy) << " effort "
                                     << effort);
                        ShrinkOptions options;
                        options.Effort = effort;
                        options.Strip = policy;
                        options.KeepInterlace = keep;
                        const Shrunk shrunk = ShrinkFile(hidden, interlace, options);
                        ASSERT_TRUE(shrunk.Read);
                        ASSERT_FALSE(shrunk.File.empty());
                        MemoryReadStream back(shrunk.File);
                        EXPECT_EQ(CompareAnimationFile(*shrunk.Read, back), PictureMatch::Same);
                        EXPECT_LT(shrunk.File.size(), shrunk.Original.size());
                        EXPECT_EQ(shrunk.File[kInterlaceAt], keep ? interlace : 0);
                        // A handful of colours, one of them translucent red: a palette.
                        EXPECT_EQ(shrunk.File[kColourTypeAt], 3);
                    }
                }
            }
        }
    }
}

// An animation of frames that fill a canvas of the first one's size.
Animation FullFrames(std::vector<RawPicture> pictures) {
    Animation animation;
    animation.Width = pictures.front().Format.Width;
    animation.Height = pictures.front().Format.Height;
    for (RawPicture& picture : pictures) animation.Frames.push_back({std::move(picture)});
    return animation;
}

// Small animations whose frames different efforts put in different formats
// or filter differently; each once came out larger at a higher effort.
Animation GreyRamp() {
    return FullFrames({MakePicture(4, 6, 0, 8, [](uint32_t x, uint32_t y, uint32_t) {
        return ((x + y * 3) % 26 * 97) & 0xFF;
    })});
}

Animation TranslucentStripes() {
    std::vector<RawPicture> frames;
    for (uint32_t f = 0; f < 3; ++f) {
        frames.push_back(MakePicture(10, 4, 4, 8, [f](uint32_t x, uint32_t, uint32_t s) {
            const uint32_t v = x + f;
            if (s == 0) return (v * 97) & 0xFF;
            return v % 3 == 0 ? 255u : v % 2 * 128;
        }));
    }
    return FullFrames(std::move(frames));
}

Animation DeepNoise() {
    std::vector<RawPicture> frames;
    for (uint32_t f = 0; f < 2; ++f) {
        frames.push_back(MakePicture(11, 14, 6, 16, [f](uint32_t x, uint32_t y, uint32_t s) {
            const uint32_t v = ((x * 31 + y * 17 + f * 5 + 1) * 2654435761u >> 20) % 15;
            if (s < 3) return ((v * 97 + s * 41) & 0xFF) * 257;
            return v % 3 == 0 ? 0xFFFFu : v % 2 * 0x8080;
        }));
    }
    return FullFrames(std::move(frames));
}

struct EffortCase {
    const char* Name;
    Animation Moving;
    uint8_t Interlace = 0;
};

// The fixtures the other tests share, and a few animations made here.
std::vector<EffortCase> EffortCases() {
    return {{"three frames", ThreeFrames()},
            {"three frames, hidden default", ThreeFrames(true)},
            {"three frames, interlaced", ThreeFrames(), 1},
            {"grey ramp", GreyRamp()},
            {"translucent stripes", TranslucentStripes()},
            {"16-bit noise", DeepNoise()}};
}

// A higher effort searches what the lower ones would and more: its file is
// never the larger one, with Zopfli or without.
TEST(ShrinkAnimationTest, NoEffortWritesALargerFileThanTheOneBelow) {
    for (const EffortCase& c : EffortCases()) {
        const Bytes original = AnimatedPng(c.Moving, c.Interlace);
        MemoryReadStream stream(original);
        PngErrorCode error = NoError;
        std::vector<FileChunk> chunks;
        const std::optional<Animation> read = ReadAnimation(stream, error, {}, &chunks);
        ASSERT_TRUE(read) << c.Name;
        for (const bool zopfli : {false, true}) {
            size_t below = SIZE_MAX;
            for (const int effort : {1, 2, 3}) {
                SCOPED_TRACE(::testing::Message()
                             << c.Name << " zopfli " << zopfli << " effort " << effort);
                ShrinkOptions options;
                options.Effort = effort;
                options.Zopfli = zopfli;
                options.KeepInterlace = true;
                const Bytes file = ShrinkAnimation(*read, chunks, options);
                MemoryReadStream back(file);
                ASSERT_EQ(CompareAnimationFile(*read, back), PictureMatch::Same);
                EXPECT_LE(file.size(), below);
                below = file.size();
            }
        }
    }
}

}  // namespace
}  // namespace tavlo
